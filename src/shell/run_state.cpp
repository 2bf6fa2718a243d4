// The run state: the resets every module registered, and the hook record of the run.
#include "shell/run_state.h"

#include "base/hooks.h"
#include "menus/display_decoration.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "pc/reset_registry.h"
#include "shell/main.h"
#include "shell/message_box.h"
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

} // namespace

// Every module registered its reset with the registry (pc/reset_registry.h):
// first what lives in the virtual PC's heap is given back while the heap still
// holds it, then the machine powers on, then the other modules start fresh.
void reset_run_state() {
    pc::run_resets(pc::RESET_RELEASE);
    pc::pc_reset();
    pc::run_resets(pc::RESET_MODULES);
    install_run_hooks();
}

RunState::RunState() {
    reset_run_state();
}

RunState::~RunState() {
    pc::run_resets(pc::RESET_RELEASE);
    base::install_hooks(nullptr);
}

} // namespace shell
