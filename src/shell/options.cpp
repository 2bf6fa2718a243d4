// Program options: the option letters, the definition file option, the exit
// messages and the usage text.
#include "shell/options.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/definition_files.h"
#include "base/settings.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "shell/checker.h"
#include "shell/default_file.h"
#include "shell/file_directory.h"
#include "text/scanner.h"
#include "values/variables.h"
#include "version.h"

namespace shell {

// Follows the message of every error code in print_exit_message, and lists only some of the
// letters parse_options takes; HELP_TEXT has them all.
const char* const USAGE_TEXT =
    "Syntax\n\tmenu [-d] [-f menufile] [-m] [-v] [-o] [-D#]\n\nOptions\n\t-d\tdebug "
    "mode\n\t-f menufile\tfile containing menu instructions (default: menu.dat)\n\t-m\tmouse "
    "enable\n\t-v\tuse int 10h only, no screen memory copies\n\t-o\tuse text-page-one, for faster "
    "screen updates\n\t-D#\t#= delay in timer ticks before screen memory copyies\n";

// Nothing ties this text to the switch in parse_options, so a letter added there needs its line
// here by hand. It is printed through a "%s" format, so it may hold percent signs.
const char* const HELP_TEXT =
    "Usage: menu [options] [name]\n"
    "       menu --check FILE...\n"
    "       menu -c COMMAND [ARG...]\n"
    "\n"
    "Shows the menus of a definition file on the 80x25 screen; name is the menu\n"
    "to open (default: the first menu of the file). Options are introduced by '-'\n"
    "or '/' and may share one argument (-dm); each letter toggles its setting.\n"
    "\n"
    "Options\n"
    "  -d           debug mode: unknown definition words are reported, script\n"
    "               lines are echoed\n"
    "  -f FILE      definition file to read (more than one -f reads them all);\n"
    "               its directory becomes current\n"
    "  -m           use the mouse\n"
    "  -v           page copies through the video BIOS only\n"
    "  -o           open windows behind text page one\n"
    "  -D#          timer ticks to wait before screen copies (decimal, or hex with h)\n"
    "  -g           graphics mode (640x480)\n"
    "  -k           do not read the keyboard in menus\n"
    "  -q           poll the event queue in menus\n"
    "  -w           refuse to run inside a Windows DOS box (never the case here)\n"
    "  -h           the short usage text\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "  --check FILE...\n"
    "               check definition files (and their includes) without a screen:\n"
    "               one line 'file:line: message' per fault; exit 1 when any\n"
    "  -c COMMAND   (first argument only, as a login shell gets it) run COMMAND\n"
    "               with /bin/sh -c; refused under lock-down (exit 1)\n"
    "\n"
    "Definition file, when no -f names one (the first that exists):\n"
    "  1. menu.dat beside the program (a portable folder)\n"
    "  2. the file named by MENU_FILE\n"
    "  3. $XDG_CONFIG_HOME/menu-shell/menu.dat (default ~/.config/menu-shell/menu.dat),\n"
    "     then $XDG_CONFIG_HOME/menu/menu.dat (the folder of earlier versions)\n"
    "  4. /etc/menu-shell/menu.dat\n"
    "The directory of the file found becomes current: commands run there.\n"
    "\n"
    "Environment\n"
    "  MENU_FILE               definition file to read (see above)\n"
    "  MENU_ENCODING           utf8 or cp437: how definition files are read\n"
    "                          (default: UTF-8 when the file is UTF-8 that code\n"
    "                          page 437 can show, else code page 437)\n"
    "  MENU_DRIVE_A..Z         host directory of a drive letter (C: is / by default)\n"
    "  MENU_COLOURS            truecolor, 256, 16, 8 or mono instead of what the\n"
    "                          terminal reports\n"
    "  NO_COLOR                not empty: no colours (MENU_COLOURS still wins)\n"
    "  MENU_ALIGN              centre or top-left: where the screen goes in a\n"
    "                          larger terminal (a smaller one, down to 40x12,\n"
    "                          shows the part that holds the current item)\n"
    "  MENU_MOUSE              0: no mouse at all (without -m the terminal keeps\n"
    "                          its own text selection anyway)\n"
    "  MENU_LOCKDOWN           1 (not empty, not 0; or set MENU_LOCKDOWN 1 in the\n"
    "                          definition file): no way to a shell but items\n"
    "                          (! does nothing, Ctrl-C and Ctrl-D act as Esc);\n"
    "                          once on, it stays on for the run\n"
    "  MENU_IDLE_TIMEOUT       seconds without input that end the run (exit 120)\n"
    "  MENU_AUDIT              syslog or a file: one audit line per event\n"
    "                          (syslog by default under lock-down)\n"
    "  MENU_ESC_DELAY_MS       how long a lone Esc waits (0-1000, default 25)\n"
    "  MENU_PRESENTER          window, terminal or headless: where the screen is\n"
    "                          shown (default: a window for -g when a display is\n"
    "                          there, else the terminal); the window comes in\n"
    "                          the package menu-shell-window\n"
    "  MENU_TERMINAL_PIXELS    kitty, off or auto: graphics mode in the terminal\n"
    "  MENU_HEADLESS_KEYS      run without a terminal, keys from this script\n"
    "                          (and MENU_HEADLESS_KEYS_FILE, _DUMP, _ATTRS, _PNG,\n"
    "                          _TRACE, _ESC_LIMIT)\n"
    "  COMSPEC                 command interpreter for items (default /bin/sh -c)\n"
    "  Every environment variable is also a script variable.\n"
    "\n"
    "Exit codes: the result of the first menu; 1 audit log not writable under\n"
    "lock-down, 2 unknown option, 3 definition file not found or unreadable, 5 to 9\n"
    "graphics set-up failures, 120 idle time-out, 255 for -h.\n";

// MENU_VERSION is joined in by literal concatenation, so it has to be a string literal, not a
// variable or a number.
const char* const BANNER_TEXT = "menu " MENU_VERSION " - definition-driven menu shell\n";
// Carries its own line end, because main writes it with fputs, which adds none.
const char* const VERSION_TEXT = "menu " MENU_VERSION "\n";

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

// Any non-zero flag counts as on, so 2 becomes 0, and the result is always 0 or 1.
std::int16_t toggled(std::int16_t flag) {
    return flag == 0 ? 1 : 0;
}

// name with its extension replaced by ".dat" into out (PATH_SIZE bytes);
// empty when that does not fit, so that no cut name is ever tried.
void with_dat_extension(char* out, const char* name) {
    // Room for a name of PATH_SIZE - 1 characters plus the four of ".dat", so that the length test
    // below sees the whole result and not one already cut to PATH_SIZE.
    char wide[pc::PATH_SIZE + 8];
    text::copy_text(wide, sizeof wide, name);
    text::replace_extension(wide, ".dat", sizeof wide);
    // The terminator needs a byte too, so a result of exactly PATH_SIZE characters is already too
    // long.
    if (std::strlen(wide) >= pc::PATH_SIZE)
        out[0] = '\0';
    else
        text::copy_text(out, pc::PATH_SIZE, wide);
}

} // namespace

int load_file_option(const char* name, bool separate) {
    base::Settings& s = base::settings();
    // Set before any check, so a failed -f counts as given too and print_exit_message leaves out
    // the list of default places.
    s.file_option_given = 1;
    base::DefinitionFiles& files = base::definition_files();
    // A name that does not fit a path buffer is refused rather than cut to
    // another name.
    if (name == nullptr || name[0] == '\0' || files.count >= base::MAX_DEFINITION_FILES ||
        std::strlen(name) >= pc::PATH_SIZE)
        return EXIT_NO_MENU_FILE;
    // The path is built directly in the next free slot, the one at index count; the test above
    // keeps that index below MAX_DEFINITION_FILES.
    char* path = files.path[files.count];
    // A name in its own argument that starts with a dot skips the search: "-f .\site.txt" tries
    // ".\site.dat" and nothing else, and a missing file shows only when loading fails. The
    // attached form "-f.\site.txt" goes through the search below.
    if (separate && name[0] == '.') {
        with_dat_extension(path, name);
        if (path[0] == '\0') return EXIT_NO_MENU_FILE;
    } else {
        // The order is the precedence. With start_directory "C:\app", the name "site.txt" is tried
        // as "site.txt", "site.dat", "C:\app\site.txt" and "C:\app\site.dat", and the first that
        // exists wins.
        char candidates[4][pc::PATH_SIZE];
        text::copy_text(candidates[0], pc::PATH_SIZE, name);
        with_dat_extension(candidates[1], name);
        char joined[2 * pc::PATH_SIZE + 2];
        int n = std::snprintf(joined, sizeof joined, "%s\\%s", s.start_directory, name);
        candidates[2][0] = '\0';
        // snprintf gives the length it wanted even when it had to cut, so this test also catches a
        // joined path that is too long; candidates 2 and 3 then both stay empty.
        if (n > 0 && static_cast<std::size_t>(n) < pc::PATH_SIZE)
            text::copy_text(candidates[2], pc::PATH_SIZE, joined);
        candidates[3][0] = '\0';
        if (candidates[2][0] != '\0') with_dat_extension(candidates[3], candidates[2]);
        int found = -1;
        for (int i = 0; i < 4 && found < 0; ++i)
            if (is_dos_file(candidates[i])) found = i;
        if (found < 0) return EXIT_NO_MENU_FILE;
        text::copy_text(path, pc::PATH_SIZE, candidates[found]);
    }
    // The file's directory becomes current, so the file is opened by its own
    // name from there (a relative directory part would otherwise count twice).
    change_to_file_directory(path);
    // The directory is current by now, so the slot keeps the bare name: "C:\app\site.dat" becomes
    // "site.dat". A relative name in a later -f is therefore looked up from this file's directory
    // first.
    const char* own = file_own_name(path);
    // Source and target overlap in the same buffer, which memcpy does not allow; the extra 1 moves
    // the terminator along.
    if (own != path) std::memmove(path, own, std::strlen(own) + 1);
    return base::load_definition_file() == 0 ? EXIT_NO_MENU_FILE : 0;
}

namespace {

// delay := "D" [ number ] ; the number as parse_number reads it (decimal, or
// hexadecimal with a trailing h, an optional '-'); gives the position after it.
const char* take_delay_option(const char* p) {
    std::int32_t n = 0;
    // Returning the position after the number lets more letters follow: "-D5m" sets a delay of 5
    // and then toggles the mouse. An h right after the digits belongs to the number, so "-D10h" is
    // a delay of 16 and not a call for help.
    const char* q = values::parse_number(p, &n);
    base::settings().copy_delay = static_cast<std::int16_t>(n);
    return q;
}

} // namespace

// options := { ( "-" | "/" ) letter { letter } | name } ; letters f and D take a value
int parse_options(int argc, char** argv, int* first_name_index) {
    base::Settings& s = base::settings();
    *first_name_index = 0;
    // Arguments are handled strictly from left to right and take effect at once; an early return
    // leaves the settings changed and the files loaded so far as they are.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A leading '/' marks options as well, so an absolute Unix path is read as letters and
        // never as a name. A lone "-" holds no letters and has no effect.
        if (arg[0] != '-' && arg[0] != '/') {
            // Index 0 is the program itself, so it can stand for "no name". Further names are
            // passed over, while options after a name still count.
            if (*first_name_index == 0) *first_name_index = i;
            continue;
        }
        const char* p = arg + 1;
        // The cases D and f move p past their value, so the loop goes on with whatever is left of
        // the argument.
        while (*p != '\0') {
            char letter = *p++;
            switch (letter) {
            // The letters flip the present value instead of setting it, so "-dd" leaves DEBUG on
            // or off as it was.
            case 'd': s.DEBUG = toggled(s.DEBUG); break;
            case 'k': s.USEKEYBD = toggled(s.USEKEYBD); break;
            case 'm': s.USEMOUSE = toggled(s.USEMOUSE); break;
            case 'q': s.USEQUEUE = toggled(s.USEQUEUE); break;
            case 'w': s.WINDOWOK = toggled(s.WINDOWOK); break;
            case 'o':
                s.USEPAGE1 = toggled(s.USEPAGE1);
                // Order matters here, as it does for v and g: "-oD3" ends with a delay of 3,
                // "-D3o" with 0.
                s.copy_delay = 0;
                break;
            case 'v':
                s.USEINT10 = toggled(s.USEINT10);
                s.copy_delay = 0;
                break;
            case 'g':
                s.GRAPHICS = toggled(s.GRAPHICS);
                // Both settings follow the new GRAPHICS value: switched on, it gives USEMOUSE 1
                // and USEPAGE1 0; switched off, 0 and 1. A later letter still flips them, so "-gm"
                // ends with the mouse off.
                s.USEMOUSE = s.GRAPHICS;
                s.USEPAGE1 = toggled(s.GRAPHICS);
                s.copy_delay = 0;
                break;
            case 'D': p = take_delay_option(p); break;
            case 'h': return -1;
            case 'f': {
                int r;
                // The rest of the argument is the file name, so f has to be the last letter of a
                // group: "-df site" toggles DEBUG and loads site, but "-fd" looks for a file named
                // "d".
                if (*p != '\0') {
                    r = load_file_option(p, false);
                    p += std::strlen(p);
                } else if (i + 1 < argc) {
                    // The next argument is taken whatever it starts with, so in "-f -d" the name
                    // is "-d". Advancing i keeps the outer loop from reading it again.
                    r = load_file_option(argv[++i], true);
                } else {
                    // The null name is refused with code 3, but only after the option has been
                    // marked as given.
                    r = load_file_option(nullptr, true);
                }
                if (r != 0) return r;
                break;
            }
            default:
                // The line is left open so that the text for code 2 from print_exit_message can
                // end it: "x in -dx: unknown option."
                pc::console_printf(pc::CONSOLE_STDERR, "%c in %s: ", letter, arg);
                return EXIT_UNKNOWN_OPTION;
            }
        }
    }
    // Runs after all the arguments, and only when no definition file is registered; a call made
    // with files already registered loads nothing unless it has an -f of its own.
    if (base::definition_files().count == 0 && base::load_definition_file() == 0)
        return EXIT_NO_MENU_FILE;
    return 0;
}

// Only an exact match in argv[1] counts. For anything else *result stays untouched and the
// argument is left to parse_options, where the second '-' of an unknown long option is an unknown
// letter.
bool run_long_option(int argc, char** argv, int* result) {
    if (argc < 2 || argv[1] == nullptr) return false;
    const char* word = argv[1];
    if (std::strcmp(word, "--help") == 0) {
        pc::console_printf(pc::CONSOLE_STDOUT, "%s", HELP_TEXT);
        *result = EXIT_OK;
        return true;
    }
    // main answers --version itself, at any position and before a run state exists, so this branch
    // serves callers that do not come through main.
    if (std::strcmp(word, "--version") == 0) {
        pc::console_printf(pc::CONSOLE_STDOUT, "%s", VERSION_TEXT);
        *result = EXIT_OK;
        return true;
    }
    // The checker gets only the file arguments: for "menu --check a b" argc is 4, so it receives a
    // count of 2 starting at "a".
    if (std::strcmp(word, "--check") == 0) {
        *result = run_checker(argc - 2, argv + 2);
        return true;
    }
    return false;
}

void print_exit_message(int code) {
    // The help code -1 and code 0 have no message, so only the usage text and the banner appear.
    if (code > 0) {
        // The table ends at code 10, so 11 and above, such as 120, give UNKNOWN_ERROR instead of
        // reading past it.
        const char* message =
            code < static_cast<int>(EXIT_MESSAGES.size()) ? EXIT_MESSAGES[code] : UNKNOWN_ERROR;
        pc::console_printf(pc::CONSOLE_STDERR, "%s.\n", message);
        // Without -f: where the default definition file was looked for.
        if (code == EXIT_NO_MENU_FILE && base::settings().file_option_given == 0)
            for (const std::string& place : tried_places())
                pc::console_printf(pc::CONSOLE_STDERR, "  tried: %s\n", place.c_str());
    }
    // Usage and banner go to different streams, so redirected standard output holds the usage text
    // alone.
    pc::console_printf(pc::CONSOLE_STDOUT, "%s", USAGE_TEXT);
    pc::console_printf(pc::CONSOLE_STDERR, "%s", BANNER_TEXT);
}

} // namespace shell
