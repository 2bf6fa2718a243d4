// The default definition file: the portable file beside the program, then
// the search through MENU_FILE, the user's configuration directory and the
// system-wide file.
#include "shell/default_file.h"

#include <cstdlib>
#include <vector>

#include "base/definition_files.h"
#include "pc/dos.h"
#include "shell/file_directory.h"
#include "shell/shell_state.h"
#include "text/scanner.h"

namespace shell {

namespace {

constexpr const char* SYSTEM_FILE = "/etc/menu-shell/menu.dat";
// Under the user's configuration directory: the folder named after the
// package, then the one earlier versions used, still read.
constexpr const char* USER_FILES[] = {"/menu-shell/menu.dat", "/menu/menu.dat"};

// A host path (it starts with '/') as the DOS path of the drive that holds
// it; any other name is a DOS path already. Empty when it fits no path buffer
// or no drive holds it.
std::string as_dos_path(const std::string& name) {
    char dos[pc::PATH_SIZE];
    if (name.empty() || name[0] != '/') return name.size() < pc::PATH_SIZE ? name : "";
    return pc::dos_from_host(name.c_str(), dos, sizeof dos) == 0 ? dos : "";
}

std::string host_form(const char* dos_path) {
    char host[pc::HOST_PATH_SIZE];
    return pc::dos_to_host(dos_path, host, sizeof host) == 0 ? host : dos_path;
}

// The places searched after the portable file, in order: MENU_FILE, the
// user's files by the XDG rules (a relative XDG_CONFIG_HOME is ignored), the
// system-wide file.
std::vector<std::string> search_places() {
    std::vector<std::string> places;
    const char* named = std::getenv("MENU_FILE");
    if (named != nullptr && named[0] != '\0') places.emplace_back(named);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string config_dir;
    if (config != nullptr && config[0] == '/')
        config_dir = config;
    else if (home != nullptr && home[0] == '/')
        config_dir = std::string(home) + "/.config";
    if (!config_dir.empty())
        for (const char* user_file : USER_FILES)
            places.push_back(config_dir + user_file);
    const std::string& system_file = shell_state().system_file;
    places.push_back(system_file.empty() ? SYSTEM_FILE : system_file);
    return places;
}

} // namespace

void choose_default_file(const char* program_path) {
    char* slot = base::definition_files().path[0];
    shell_state().tried_places.clear();
    text::copy_text(slot, pc::PATH_SIZE, program_path);
    text::replace_extension(slot, ".dat", pc::PATH_SIZE);
    if (!is_dos_file(slot)) {
        const std::vector<std::string> places = search_places();
        for (const std::string& place : places) {
            const std::string dos = as_dos_path(place);
            if (!is_dos_file(dos.c_str())) continue;
            // Its directory is the program's own: the file is opened by its
            // own name from there.
            change_to_file_directory(dos.c_str());
            text::copy_text(slot, pc::PATH_SIZE, file_own_name(dos.c_str()));
            return;
        }
        shell_state().tried_places.push_back(host_form(slot));
        shell_state().tried_places.insert(shell_state().tried_places.end(), places.begin(),
                                          places.end());
    }
    change_to_file_directory(program_path);
}

std::span<const std::string> tried_places() {
    return shell_state().tried_places;
}

void set_system_definition_file(const char* host_path) {
    shell_state().system_file = host_path != nullptr ? host_path : "";
}

} // namespace shell
