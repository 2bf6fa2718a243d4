// The DOS rules for path names.
#include "pc/dos_names.h"

#include "text/scanner.h"

namespace pc {

namespace {

// Character devices and the host files that stand for them.
constexpr text::KeywordEntry<const char*> DEVICE_ENTRIES[] = {
    {"nul", "/dev/null"},    {"con", "/dev/tty"},   {"prn", "/dev/null"},  {"aux", "/dev/null"},
    {"clock$", "/dev/null"}, {"com1", "/dev/null"}, {"com2", "/dev/null"}, {"com3", "/dev/null"},
    {"com4", "/dev/null"},   {"lpt1", "/dev/null"}, {"lpt2", "/dev/null"}, {"lpt3", "/dev/null"},
};
constexpr auto DEVICE_WORDS = text::keyword_words(DEVICE_ENTRIES);
constexpr auto DEVICE_PATHS = text::keyword_handlers(DEVICE_ENTRIES);

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

int dos_path_drive(const char* dos_path, int current_drive, const char** rest) {
    *rest = dos_path;
    // Letter case does not matter: "c:foo" and "C:foo" both give drive 3 and leave "foo", still
    // relative to that drive's own directory.
    if (!text::is_alpha(dos_path[0]) || dos_path[1] != ':') return current_drive;
    *rest = dos_path + 2;
    return text::keyword_fold(dos_path[0]) - 'a' + 1;
}

// Builds the path as a stack of names. With directory {TOOLS}, "..\BIN\" pops TOOLS, pushes BIN
// and sets directory_only; "\BIN" ignores directory.
DosPathNames dos_path_names(const char* rest, const std::vector<std::string>& directory) {
    DosPathNames out;
    const char* p = rest;
    if (!is_separator(*p)) out.names = directory;
    while (*p) {
        while (is_separator(*p))
            ++p;
        const char* start = p;
        while (*p && !is_separator(*p))
            ++p;
        const std::string part(start, p);
        // A separator at the end leaves an empty last part, which must not become a name.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!out.names.empty()) out.names.pop_back();
            continue;
        }
        out.names.push_back(part);
    }
    // The p != rest test keeps p[-1] inside the string when rest is empty. The root itself ("\")
    // has no names and so stays false.
    out.directory_only = !out.names.empty() && p != rest && is_separator(p[-1]);
    return out;
}

const char* dos_device_of(const std::string& name) {
    // Without a dot, find gives npos and the whole name is the base; ".TXT" has an empty base and
    // is no device.
    const std::string base = name.substr(0, name.find('.'));
    if (base.empty() || base.size() > 8) return nullptr;
    for (char c : base)
        if (text::is_space(c)) return nullptr;
    // Both tables are built from DEVICE_ENTRIES, so an index into the words also selects the path.
    const int found = text::find_keyword(base.c_str(), DEVICE_WORDS);
    return found >= 0 ? DEVICE_PATHS[found] : nullptr;
}

} // namespace pc
