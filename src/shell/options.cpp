// Program options: the option letters, the definition file option, the exit
// messages and the usage text.
#include "shell/options.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/definition_files.h"
#include "base/settings.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "shell/file_directory.h"
#include "text/scanner.h"
#include "values/variables.h"
#include "version.h"

namespace shell {

const char* const USAGE_TEXT =
    "Syntax\n\tmenu [-d] [-f menufile] [-m] [-v] [-o] [-D#]\n\nOptions\n\t-d\tdebug "
    "mode\n\t-f menufile\tfile containing menu instructions (default: menu.dat)\n\t-m\tmouse "
    "enable\n\t-v\tuse int 10h only, no screen memory copies\n\t-o\tuse text-page-one, for faster "
    "screen updates\n\t-D#\t#= delay in timer ticks before screen memory copyies\n";

const char* const BANNER_TEXT = "menu " MENU_VERSION " - definition-driven menu shell\n";

namespace {

// Messages of the exit codes, by code; 11 and above share the last text.
constexpr std::array<const char*, 11> EXIT_MESSAGES = {
    "Error Check, A-OK",
    "error: unknown exetype",
    "unknown option",
    "error: can not open menu file",
    "error: failed reading file",
    "error: no memory for text page 0",
    "error: no memory for text page 1",
    "error: no memory for virtual buffer 0",
    "error: no memory for virtual buffer 1",
    "error: failure installing disk manager",
    "This program should not be run from within a Windows DOS Box.\nPlease exit Windows "
    "completely, and run this program again.\nThank you... press any key to continue: ",
};
constexpr const char* UNKNOWN_ERROR = "unknown error";

std::int16_t toggled(std::int16_t flag) {
    return flag == 0 ? 1 : 0;
}

// name with its extension replaced by ".dat" into out (PATH_SIZE bytes);
// empty when that does not fit, so that no cut name is ever tried.
void with_dat_extension(char* out, const char* name) {
    char wide[pc::PATH_SIZE + 8];
    text::copy_text(wide, sizeof wide, name);
    text::replace_extension(wide, ".dat", sizeof wide);
    if (std::strlen(wide) >= pc::PATH_SIZE)
        out[0] = '\0';
    else
        text::copy_text(out, pc::PATH_SIZE, wide);
}

// file := "f" ( rest-of-argument | next-argument ) ; resolves the name into the next
// path slot and loads the file.
// 0, or 3 when the file cannot be found or read.
int take_file_option(const char* name, bool separate) {
    base::Settings& s = base::settings();
    s.file_option_given = 1;
    base::DefinitionFiles& files = base::definition_files();
    // A name that does not fit a path buffer is refused rather than cut to
    // another name.
    if (name == nullptr || name[0] == '\0' || files.count >= base::MAX_DEFINITION_FILES ||
        std::strlen(name) >= pc::PATH_SIZE)
        return EXIT_NO_MENU_FILE;
    char* path = files.path[files.count];
    if (separate && name[0] == '.') {
        with_dat_extension(path, name);
        if (path[0] == '\0') return EXIT_NO_MENU_FILE;
    } else {
        char candidates[4][pc::PATH_SIZE];
        text::copy_text(candidates[0], pc::PATH_SIZE, name);
        with_dat_extension(candidates[1], name);
        char joined[2 * pc::PATH_SIZE + 2];
        int n = std::snprintf(joined, sizeof joined, "%s\\%s", s.start_directory, name);
        candidates[2][0] = '\0';
        if (n > 0 && static_cast<std::size_t>(n) < pc::PATH_SIZE)
            text::copy_text(candidates[2], pc::PATH_SIZE, joined);
        candidates[3][0] = '\0';
        if (candidates[2][0] != '\0') with_dat_extension(candidates[3], candidates[2]);
        int found = -1;
        for (int i = 0; i < 4 && found < 0; ++i) {
            pc::DosStat st{};
            if (candidates[i][0] != '\0' && pc::dos_stat(candidates[i], &st) == 0 &&
                st.kind == pc::DOS_FILE)
                found = i;
        }
        if (found < 0) return EXIT_NO_MENU_FILE;
        text::copy_text(path, pc::PATH_SIZE, candidates[found]);
    }
    change_to_file_directory(path);
    return base::load_definition_file() == 0 ? EXIT_NO_MENU_FILE : 0;
}

// delay := "D" [ number ] ; the number as parse_number reads it (decimal, or
// hexadecimal with a trailing h, an optional '-'); gives the position after it.
const char* take_delay_option(const char* p) {
    std::int32_t n = 0;
    const char* q = values::parse_number(p, &n);
    base::settings().copy_delay = static_cast<std::int16_t>(n);
    return q;
}

} // namespace

// options := { ( "-" | "/" ) letter { letter } | name } ; letters f and D take a value
int parse_options(int argc, char** argv, int* first_name_index) {
    base::Settings& s = base::settings();
    *first_name_index = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' && arg[0] != '/') {
            if (*first_name_index == 0) *first_name_index = i;
            continue;
        }
        const char* p = arg + 1;
        while (*p != '\0') {
            char letter = *p++;
            switch (letter) {
            case 'd': s.DEBUG = toggled(s.DEBUG); break;
            case 'k': s.USEKEYBD = toggled(s.USEKEYBD); break;
            case 'm': s.USEMOUSE = toggled(s.USEMOUSE); break;
            case 'q': s.USEQUEUE = toggled(s.USEQUEUE); break;
            case 'w': s.WINDOWOK = toggled(s.WINDOWOK); break;
            case 'o':
                s.USEPAGE1 = toggled(s.USEPAGE1);
                s.copy_delay = 0;
                break;
            case 'v':
                s.USEINT10 = toggled(s.USEINT10);
                s.copy_delay = 0;
                break;
            case 'g':
                s.GRAPHICS = toggled(s.GRAPHICS);
                s.USEMOUSE = s.GRAPHICS;
                s.USEPAGE1 = toggled(s.GRAPHICS);
                s.copy_delay = 0;
                break;
            case 'D': p = take_delay_option(p); break;
            case 'h': return -1;
            case 'f': {
                int r;
                if (*p != '\0') {
                    r = take_file_option(p, false);
                    p += std::strlen(p);
                } else if (i + 1 < argc) {
                    r = take_file_option(argv[++i], true);
                } else {
                    r = take_file_option(nullptr, true);
                }
                if (r != 0) return r;
                break;
            }
            default:
                pc::console_printf(pc::CONSOLE_STDERR, "%c in %s: ", letter, arg);
                return EXIT_UNKNOWN_OPTION;
            }
        }
    }
    if (base::definition_files().count == 0 && base::load_definition_file() == 0)
        return EXIT_NO_MENU_FILE;
    return 0;
}

void print_exit_message(int code) {
    if (code > 0) {
        const char* message =
            code < static_cast<int>(EXIT_MESSAGES.size()) ? EXIT_MESSAGES[code] : UNKNOWN_ERROR;
        pc::console_printf(pc::CONSOLE_STDERR, "%s.\n", message);
    }
    pc::console_printf(pc::CONSOLE_STDOUT, "%s", USAGE_TEXT);
    pc::console_printf(pc::CONSOLE_STDERR, "%s", BANNER_TEXT);
}

} // namespace shell
