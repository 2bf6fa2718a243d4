// Changing to the directory of a definition file.
#pragma once

namespace shell {

// Selects the drive and directory of a DOS file path; '/' separates names
// as '\\' does.
void change_to_file_directory(const char* path);

// The file's own name: the part of path after its last separator or colon.
const char* file_own_name(const char* path);

// Whether a DOS path names a regular file (an empty path names none).
bool is_dos_file(const char* path);

} // namespace shell
