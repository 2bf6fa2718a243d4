// The run state: one reset for every module of the program.
#include "shell/run_state.h"

#include "base/definition_files.h"
#include "base/hooks.h"
#include "base/messages.h"
#include "base/settings.h"
#include "menus/display_decoration.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "pc/console.h"
#include "pc/exec.h"
#include "pc/pc.h"
#include "programs/programs.h"
#include "screen/pages.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "shell/main.h"
#include "shell/message_box.h"
#include "text/pattern.h"
#include "values/variables.h"

namespace shell {

namespace {

// The hook record of the run: what the lower layers call up into.
base::Hooks run_hooks{};

int nested_invocation(void*, const char* mode_word, const char* name) {
    return invoke_nested(mode_word, name);
}

const char* top_level_set_line(void*, const char* statement) {
    return values::set_statement(statement);
}

void display_decoration(void*, const char* words) {
    menus::display_variable_line(words);
}

void trace_to_console(void*, const char* line) {
    pc::console_printf(pc::CONSOLE_STDOUT, "%s", line);
}

void install_run_hooks() {
    run_hooks = base::default_hooks();
    run_hooks.invoke_nested = nested_invocation;
    run_hooks.set_line = top_level_set_line;
    run_hooks.display_variable = display_decoration;
    run_hooks.pattern_trace = trace_to_console;
    base::install_hooks(&run_hooks);
    text::set_pattern_trace(run_hooks.pattern_trace, run_hooks.pattern_trace_context);
    install_message_box();
}

// What lives in the virtual PC's heap goes first, while the heap holds it.
void release_modules() {
    menus::menu_draw_reset();
    menus::menus_reset();
    script::script_reset();
    values::values_reset();
    base::definition_files_reset();
    screen::pages_reset();
    screen::text_screen_reset();
}

} // namespace

void reset_run_state() {
    release_modules();
    pc::pc_reset();
    pc::exec_reset();
    text::pattern_reset();
    base::settings_reset();
    main_reset();
    programs::execute_reset();
    install_run_hooks();
}

RunState::RunState() {
    reset_run_state();
}

RunState::~RunState() {
    release_modules();
    base::install_hooks(nullptr);
}

} // namespace shell
