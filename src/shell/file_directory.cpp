// Changing to the drive and directory of a DOS file path.
#include "shell/file_directory.h"

#include <cstring>

#include "pc/dos.h"
#include "text/scanner.h"

namespace shell {

namespace {

// Both separators a path may use: the virtual PC reads '/' as '\\'.
bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

const char* file_own_name(const char* path) {
    const char* name = path;
    // The result points into path and lives no longer than it. "C:\MENU\MENU.DAT" gives
    // "MENU.DAT", a bare name gives itself, and a path ending in a separator gives an empty
    // string.
    for (const char* q = path; *q != '\0'; ++q)
        if (is_separator(*q) || *q == ':') name = q + 1;
    return name;
}

bool is_dos_file(const char* path) {
    pc::DosStat st{};
    return path[0] != '\0' && pc::dos_stat(path, &st) == 0 && st.kind == pc::DOS_FILE;
}

void change_to_file_directory(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    const char* p = path;
    // Reading p[1] is within bounds because path is not empty here.
    if (p[1] == ':') {
        char letter = p[0];
        // "C:" becomes 'c', then 'c' - 'a' + 1 = 3, so drive A counts as 1.
        if (text::is_upper(letter)) letter = static_cast<char>(letter + 32);
        pc::dos_set_drive(letter - 'a' + 1);
        p += 2;
        if (*p == '\0') return;
    }
    if (is_separator(p[0]) && p[1] == '\0') {
        pc::dos_chdir("\\");
        return;
    }
    const char* last = nullptr;
    for (const char* q = p; *q != '\0'; ++q)
        if (is_separator(*q) || *q == ':') last = q;
    // A bare name such as "X.DAT" leaves the directory as it is.
    if (last == nullptr || !is_separator(*last)) return;
    if (last == p) {
        pc::dos_chdir("\\");
        return;
    }
    char dir[pc::PATH_SIZE];
    // The length leaves out the last separator: "C:\MENU\X.DAT" changes to "\MENU".
    std::size_t len = static_cast<std::size_t>(last - p);
    if (len >= sizeof dir) return;
    std::memcpy(dir, p, len);
    dir[len] = '\0';
    pc::dos_chdir(dir);
}

} // namespace shell
