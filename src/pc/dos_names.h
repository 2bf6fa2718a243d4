// The DOS rules for path names, with no disk behind them: which drive a path
// names, and which components below the drive's root it names from the
// drive's current directory. Looking the names up on the host is
// host_drive's work.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The drive a DOS path names ("D:..." gives 4, A = 1), or current_drive when
// it names none; *rest: the path after the drive.
int dos_path_drive(const char* dos_path, int current_drive, const char** rest);

struct DosPathNames {
    std::vector<std::string> names; // below the drive's root, as written
    bool directory_only = false;    // written with a separator at the end ("X\")
};

// The components that rest (a path after its drive) names: from the root
// when it starts with a separator, else from directory (the drive's current
// directory). '\' and '/' separate, runs of them count once, "." stays and
// ".." goes up (never above the root).
DosPathNames dos_path_names(const char* rest, const std::vector<std::string>& directory);

// The host device of a DOS device name ("nul", "NUL.TXT", "com1"), or
// nullptr: DOS finds these names in every directory, with any extension.
const char* dos_device_of(const std::string& name);

} // namespace pc
