// Program entry: the re-entrant invocation, options, start-up and teardown.
//
// Invocation states (menu_main):
//
//   outermost start --prepare_outermost--> options --parse_options--> [depth 0: start_up]
//        --> depth+1 --> build --> run (menu_loop / script runner) --> depth-1
//        --> [depth 0: teardown] --> result
//
// A nested invocation (argv[0] is "menu" or "script") skips the preparation,
// the start-up and, unless it is the last to end, the teardown.
#include "shell/main.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/messages.h"
#include "base/settings.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_loop.h"
#include "menus/menu_parser.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "screen/input.h"
#include "screen/graphics_mode.h"
#include "screen/text_screen.h"
#include "shell/definition_files.h"
#include "shell/disk_errors.h"
#include "text/scanner.h"
#include "values/variables.h"
#include "version.h"

namespace shell {

const char* const RUN_MODE_WORDS[4] = {"unknown", "menu", "script", ""};

// Not const: the block stays in the writable initialised data of the
// executable, where a patch tool can change the stored defaults.
DefaultsRecord DEFAULTS_BLOCK[8] = {
    {{'D', 'E', 'B', 'U', 'G', ' ', ' ', ' '}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'K', 'E', 'Y', 'B', 'D'}, {0x01, 0x00}},
    {{'U', 'S', 'E', 'M', 'O', 'U', 'S', 'E'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'Q', 'U', 'E', 'U', 'E'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'I', 'N', 'T', '1', '0'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'P', 'A', 'G', 'E', '1'}, {0x00, 0x00}},
    {{'G', 'R', 'A', 'P', 'H', 'I', 'C', 'S'}, {0x00, 0x00}},
    {{'W', 'I', 'N', 'D', 'O', 'W', 'O', 'K'}, {0x00, 0x01}},
};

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

ScriptRunner script_runner = nullptr;

std::int16_t toggled(std::int16_t flag) {
    return flag == 0 ? 1 : 0;
}

std::int16_t defaults_value(int index) {
    const DefaultsRecord& r = DEFAULTS_BLOCK[index];
    return static_cast<std::int16_t>(r.value[0] | (r.value[1] << 8));
}

// The one-time preparation of the outermost invocation.
void prepare_outermost(const char* program_path) {
    base::Settings& s = base::settings();
    DefinitionFiles& files = definition_files();
    text::copy_text(files.path[0], pc::PATH_SIZE, program_path);
    text::replace_extension(files.path[0], ".dat", pc::PATH_SIZE);
    compose_edit_mark_format(program_path);
    s.colour_display = static_cast<std::int16_t>(detect_display());
    install_disk_error_handler();
    s.USEMOUSE = 0;
    s.USEQUEUE = 0;
    s.USEKEYBD = 1;
    s.copy_delay = 1;
    if (pc::dos_getcwd(s.start_directory, sizeof s.start_directory) != 0)
        s.start_directory[0] = '\0';
    std::size_t len = std::strlen(s.start_directory);
    if (len > 0 && s.start_directory[len - 1] == '\\') s.start_directory[len - 1] = '\0';
    change_to_file_directory(program_path);
    std::int16_t* flags[8] = {&s.DEBUG,    &s.USEKEYBD, &s.USEMOUSE, &s.USEQUEUE,
                              &s.USEINT10, &s.USEPAGE1, &s.GRAPHICS, &s.WINDOWOK};
    for (int i = 0; i < 8; ++i)
        *flags[i] = defaults_value(i);
}

// Once per program run, before the first invocation counts: the Windows
// test, graphics, the mouse and the status box. 0, or the invocation's result.
int start_up(bool* failed) {
    base::Settings& s = base::settings();
    *failed = true;
    if (s.WINDOWOK == 0 && windows_running() == 1) {
        print_exit_message(EXIT_WINDOWS);
        screen::read_key();
        return -1;
    }
    if (s.GRAPHICS != 0 && !screen::graphics_available()) {
        // Say so rather than show an empty screen; the menus work in text mode.
        pc::console_printf(pc::CONSOLE_STDERR,
                           "warning: graphics mode is not available; using text mode\n");
        s.GRAPHICS = 0;
    }
    if (s.GRAPHICS != 0) {
        int code = screen::graphics_setup();
        if (code != 0) {
            print_exit_message(code);
            return code;
        }
    }
    if (s.USEMOUSE != 0) {
        if ((screen::mouse_init() & 0xFF) == 0xFF)
            screen::mouse_show();
        else
            s.USEMOUSE = 0;
    }
    menus::show_status_box("Loading...");
    *failed = false;
    return 0;
}

void teardown() {
    base::Settings& s = base::settings();
    menus::close_status_box("Unloading.");
    if (s.USEMOUSE != 0) screen::mouse_hide();
    values::free_all_variables();
    if (s.file_option_given != 0) {
        char path[pc::PATH_SIZE + 4];
        std::snprintf(path, sizeof path, "%s\\x", s.start_directory);
        change_to_file_directory(path);
    }
    if (s.GRAPHICS != 0) screen::graphics_teardown();
}

int run_menu(const char* name) {
    menus::Menu* menu = new (std::nothrow) menus::Menu{};
    if (menu == nullptr) {
        pc::console_printf(pc::CONSOLE_STDERR, "error: no memory for menu.\n");
        return -1;
    }
    int result = -1;
    if (menus::build_menu(name, *menu) == 0 && menus::draw_menu(*menu) == 0) {
        result = menus::menu_loop(*menu);
        if (result >= 0)
            screen::restore_saved_screen(menu->saved_region, menu->saved_cursor,
                                        (menu->style & menus::MENU_NOSAVE) != 0);
    }
    menus::free_menu(*menu);
    delete menu;
    return result;
}

int run_script_mode(const char* name) {
    if (script_runner == nullptr) {
        base::show_message("error: can not find script: %s", name != nullptr ? name : "");
        return -1;
    }
    return script_runner(name);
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
    DefinitionFiles& files = definition_files();
    // A name that does not fit a path buffer is refused rather than cut to
    // another name.
    if (name == nullptr || name[0] == '\0' || files.count >= MAX_DEFINITION_FILES ||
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
    return load_definition_file() == 0 ? EXIT_NO_MENU_FILE : 0;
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

void set_script_runner(ScriptRunner runner) {
    script_runner = runner;
}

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
    if (definition_files().count == 0 && load_definition_file() == 0) return EXIT_NO_MENU_FILE;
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

void change_to_file_directory(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    const char* p = path;
    if (p[1] == ':') {
        char letter = p[0];
        if (text::is_upper(letter)) letter = static_cast<char>(letter + 32);
        pc::dos_set_drive(letter - 'a' + 1);
        p += 2;
        if (*p == '\0') return;
    }
    if (std::strcmp(p, "\\") == 0) {
        pc::dos_chdir("\\");
        return;
    }
    const char* last = nullptr;
    for (const char* q = p; *q != '\0'; ++q)
        if (*q == '\\' || *q == ':') last = q;
    if (last == nullptr || *last != '\\') return;
    if (last == p) {
        pc::dos_chdir("\\");
        return;
    }
    char dir[pc::PATH_SIZE];
    std::size_t len = static_cast<std::size_t>(last - p);
    if (len >= sizeof dir) return;
    std::memcpy(dir, p, len);
    dir[len] = '\0';
    pc::dos_chdir(dir);
}

int detect_display() {
    std::uint8_t equipment = pc::peek8(pc::far_ptr(0x0040, 0x0010));
    int colour = (equipment >> 4) == 0x7 ? 0 : 1;
    screen::bios_set_mode(colour ? 3 : 2);
    screen::bios_set_page(0);
    return colour;
}

int windows_running() {
    pc::Registers r{};
    r.ax = 0x1600;
    pc::int86(0x2F, r);
    if (r.al() != 0x00 && r.al() != 0x80) return 1;
    r = pc::Registers{};
    r.ax = 0x4680;
    pc::int86(0x2F, r);
    return r.ax == 0x0000 ? 1 : 0;
}

void compose_edit_mark_format(const char* program_path) {
    char* out = base::settings().edit_mark_format;
    std::size_t size = sizeof base::settings().edit_mark_format;
    int n = std::snprintf(out, size, "added (%%s) by ");
    const char* base = program_path;
    for (const char* q = program_path; *q != '\0'; ++q)
        if (*q == '\\' || *q == ':') base = q + 1;
    const char* dot = std::strrchr(base, '.');
    std::size_t base_len =
        dot != nullptr ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    std::size_t room = size - 1 - static_cast<std::size_t>(n);
    if (base_len > room) base_len = room;
    std::memcpy(out + n, base, base_len);
    out[static_cast<std::size_t>(n) + base_len] = '\0';
}

int menu_main(int argc, char** argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return -1;
    base::Settings& s = base::settings();
    int mode = text::find_keyword(argv[0], RUN_MODE_WORDS);
    if (mode < 0) {
        mode = RUN_MODE_MENU;
        prepare_outermost(argv[0]);
    }
    int first_name = 0;
    int r = parse_options(argc, argv, &first_name);
    if (r != 0) {
        print_exit_message(r);
        return r;
    }
    if (s.nesting_depth == 0) {
        bool failed = false;
        int code = start_up(&failed);
        if (failed) return code;
    }
    ++s.nesting_depth;
    const char* name = first_name > 0 ? argv[first_name] : nullptr;
    int result = mode == RUN_MODE_SCRIPT ? run_script_mode(name) : run_menu(name);
    result = static_cast<std::int16_t>(result);
    --s.nesting_depth;
    if (s.nesting_depth > 0) return result;
    teardown();
    return result;
}

int invoke_nested(const char* mode_word, const char* name) {
    if (base::settings().nesting_depth >= MAX_NESTING_DEPTH) {
        base::show_message("error: nesting too deep: %s", name != nullptr ? name : "");
        return -1;
    }
    char mode[8];
    text::copy_text(mode, sizeof mode, mode_word);
    char name_buffer[pc::PATH_SIZE];
    char* argv[3] = {mode, nullptr, nullptr};
    int argc = 1;
    if (name != nullptr) {
        text::copy_text(name_buffer, sizeof name_buffer, name);
        argv[1] = name_buffer;
        argc = 2;
    }
    return menu_main(argc, argv);
}

void main_reset() {}

} // namespace shell
