// Program entry: the re-entrant invocation, start-up and teardown.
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
#include <string>

#include "base/audit.h"
#include "base/definition_files.h"
#include "base/lockdown.h"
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
#include "screen/graphics_mode.h"
#include "screen/input.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "shell/default_file.h"
#include "shell/defaults_block.h"
#include "shell/disk_errors.h"
#include "shell/display.h"
#include "shell/file_directory.h"
#include "shell/login.h"
#include "shell/options.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace shell {

namespace {

// The one-time preparation of the outermost invocation.
void prepare_outermost(const char* program_path) {
    base::Settings& s = base::settings();
    compose_edit_mark_format(program_path);
    s.colour_display = static_cast<std::int16_t>(detect_display());
    install_disk_error_handler();
    s.USEMOUSE = 0;
    s.USEQUEUE = 0;
    s.USEKEYBD = 1;
    s.copy_delay = 1;
    base::lockdown_from_environment();
    if (pc::dos_getcwd(s.start_directory, sizeof s.start_directory) != 0)
        s.start_directory[0] = '\0';
    std::size_t len = std::strlen(s.start_directory);
    if (len > 0 && s.start_directory[len - 1] == '\\') s.start_directory[len - 1] = '\0';
    // The default definition file, and with it the program's own directory.
    choose_default_file(program_path);
    apply_defaults_block();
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
    if (s.GRAPHICS != 0) {
        int code = screen::graphics_setup();
        if (code != 0) {
            print_exit_message(code);
            return code;
        }
    }
    if (s.USEMOUSE != 0) {
        // Only the low byte of the result counts, and 0xFF means a mouse is there. Otherwise the
        // flag is cleared, which also keeps teardown from hiding and stopping a mouse that was
        // never started.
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
    if (s.USEMOUSE != 0) {
        screen::mouse_hide();
        screen::mouse_stop();
    }
    values::free_all_variables();
    if (s.file_option_given != 0) {
        char path[pc::PATH_SIZE + 4];
        // change_to_file_directory drops the last part of a path, so a dummy name x is appended:
        // "C:\MENU" becomes "C:\MENU\x" and selects \MENU, while "C:" becomes "C:\x" and selects
        // the root.
        std::snprintf(path, sizeof path, "%s\\x", s.start_directory);
        change_to_file_directory(path);
    }
    if (s.GRAPHICS != 0) screen::graphics_teardown();
}

int run_menu(const char* name) {
    // Value-initialised, because free_menu below also runs on a menu whose building failed.
    menus::Menu* menu = new (std::nothrow) menus::Menu{};
    if (menu == nullptr) {
        pc::console_printf(pc::CONSOLE_STDERR, "error: no memory for menu.\n");
        return -1;
    }
    // Stays -1 when building or drawing fails; the loop then never runs, but the menu is still
    // freed.
    int result = -1;
    if (menus::build_menu(name, *menu) == 0 && menus::draw_menu(*menu) == 0) {
        result = menus::menu_loop(*menu);
        // A negative result from the loop leaves the screen as it is; zero or more puts back the
        // saved region and cursor.
        if (result >= 0)
            screen::restore_saved_screen(menu->saved_region, menu->saved_cursor,
                                         (menu->style & menus::MENU_NOSAVE) != 0);
    }
    menus::free_menu(*menu);
    delete menu;
    return result;
}

int run_script_mode(const char* name) {
    if (base::audit_active())
        base::audit_event("script name=" + base::audit_quote(name ? name : ""));
    return script::run_named_script(name);
}

// The audit log of the run (MENU_AUDIT, from the environment or the
// definition file; syslog by default under lock-down), opened once the
// definition files are read. A log that cannot be written is a warning, and
// under lock-down a refusal to start (-1).
int open_audit_log() {
    const values::Value* v = values::lookup_variable("MENU_AUDIT");
    std::string setting = v != nullptr ? values::value_text(*v) : "";
    if (setting.empty() && base::locked_down()) setting = "syslog";
    std::string why;
    if (base::audit_begin(setting.c_str(), base::definition_files().path[0], &why) == 0) return 0;
    if (base::locked_down()) {
        pc::console_printf(pc::CONSOLE_STDERR,
                           "menu: error: audit log %s: %s: not starting under lock-down\n",
                           setting.c_str(), why.c_str());
        return -1;
    }
    pc::console_printf(pc::CONSOLE_STDERR, "menu: warning: audit log %s: %s\n", setting.c_str(),
                       why.c_str());
    return 0;
}

} // namespace

void compose_edit_mark_format(const char* program_path) {
    char* out = base::settings().edit_mark_format;
    std::size_t size = sizeof base::settings().edit_mark_format;
    // The doubled percent sign leaves a literal %s in the stored text, to be filled in when the
    // format is used. For "C:\MENU\EDIT.EXE" the result is "added (%s) by EDIT".
    int n = std::snprintf(out, size, "added (%%s) by ");
    const char* base = program_path;
    for (const char* q = program_path; *q != '\0'; ++q)
        if (*q == '\\' || *q == ':') base = q + 1;
    // Searched from base, not from the whole path, so a dot in a directory name does not cut the
    // name short.
    const char* dot = std::strrchr(base, '.');
    std::size_t base_len =
        dot != nullptr ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    // One byte is kept for the terminator; a longer program name is cut to what is left.
    std::size_t room = size - 1 - static_cast<std::size_t>(n);
    if (base_len > room) base_len = room;
    std::memcpy(out + n, base, base_len);
    out[static_cast<std::size_t>(n) + base_len] = '\0';
}

int menu_main(int argc, char** argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return -1;
    base::Settings& s = base::settings();
    int mode = text::find_keyword(argv[0], base::RUN_MODE_WORDS);
    if (mode < 0) {
        mode = base::RUN_MODE_MENU;
        prepare_outermost(argv[0]);
        int long_result = 0;
        if (run_long_option(argc, argv, &long_result)) return long_result;
        if (run_login_command(argc, argv, &long_result)) return long_result;
    }
    int first_name = 0;
    int r = parse_options(argc, argv, &first_name);
    if (r != 0) {
        print_exit_message(r);
        return r;
    }
    if (s.nesting_depth == 0) {
        if (open_audit_log() != 0) return EXIT_AUDIT_REFUSED;
        bool failed = false;
        int code = start_up(&failed);
        if (failed) {
            base::audit_end(code & 0xFF);
            return code;
        }
    }
    ++s.nesting_depth;
    const char* name = first_name > 0 ? argv[first_name] : nullptr;
    int result = mode == base::RUN_MODE_SCRIPT ? run_script_mode(name) : run_menu(name);
    result = static_cast<std::int16_t>(result);
    --s.nesting_depth;
    if (s.nesting_depth > 0) return result;
    teardown();
    base::audit_end(result & 0xFF);
    return result;
}

int invoke_nested(const char* mode_word, const char* name) {
    // Checked before menu_main is entered, so a refused call changes neither the depth nor the
    // options.
    if (base::settings().nesting_depth >= MAX_NESTING_DEPTH) {
        base::show_message("error: nesting too deep: %s", name != nullptr ? name : "");
        return -1;
    }
    char mode[8];
    // mode_word has to be one of RUN_MODE_WORDS; with any other text menu_main would run the
    // outermost preparation again. "script" with its terminator takes 7 of the 8 bytes.
    text::copy_text(mode, sizeof mode, mode_word);
    char name_buffer[pc::PATH_SIZE];
    // argv needs writable strings, hence the local copies, which last until menu_main returns. The
    // final entry stays null, ending the list even when a name is given.
    char* argv[3] = {mode, nullptr, nullptr};
    int argc = 1;
    if (name != nullptr) {
        text::copy_text(name_buffer, sizeof name_buffer, name);
        argv[1] = name_buffer;
        argc = 2;
    }
    return menu_main(argc, argv);
}

} // namespace shell
