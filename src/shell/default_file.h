// The default definition file: beside the program when it is there (a
// portable folder), else the first that exists of the file MENU_FILE names,
// the user's one ($XDG_CONFIG_HOME/menu-shell/menu.dat, by default
// ~/.config/menu-shell/menu.dat, then the same under the older folder name
// menu/) and the system-wide one (/etc/menu-shell/menu.dat). The directory
// of the file found becomes the program's own directory.
#pragma once

#include <span>
#include <string>

namespace shell {

// Puts the default definition file of the program at program_path (a DOS
// path) into path slot 0 and makes its directory current. When no file is
// found, slot 0 holds the file beside the program, the program's directory
// is current and tried_places lists where the search looked.
void choose_default_file(const char* program_path);

// The host paths looked at, in order, when no default file was found;
// empty otherwise.
std::span<const std::string> tried_places();

// The system-wide file of the current run; tests point it elsewhere (nullptr:
// /etc/menu-shell/menu.dat again). A run state reset returns it to the default.
void set_system_definition_file(const char* host_path);

} // namespace shell
