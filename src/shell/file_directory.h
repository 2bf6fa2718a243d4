// Changing to the directory of a definition file.
#pragma once

namespace shell {

// Selects the drive and directory of a DOS file path.
void change_to_file_directory(const char* path);

} // namespace shell
