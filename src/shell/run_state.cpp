// The run state: the records of a run, their installation and the hook
// record of the run.
#include "shell/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/audit.h"
#include "base/hooks.h"
#include "base/lockdown.h"
#include "gx/kit.h"
#include "menus/display_decoration.h"
#include "menus/menu_draw.h"
#include "pc/console.h"
#include "screen/graphics_mode.h"
#include "sedit/sedit.h"
#include "shell/main.h"
#include "shell/message_box.h"
#include "shell/run_records.h"
#include "values/variables.h"

namespace shell {

namespace {

// The innermost RunState alive; nullptr: none (the process's own is made at
// the first reset that finds none).
RunState* current = nullptr;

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
    base::Hooks& hooks = shell_state().hooks;
    hooks = base::default_hooks();
    hooks.invoke_nested = nested_invocation;
    hooks.set_line = top_level_set_line;
    hooks.display_variable = display_decoration;
    hooks.pattern_trace = trace_to_console;
    base::install_hooks(&hooks);
    text::set_pattern_trace(hooks.pattern_trace, hooks.pattern_trace_context);
    install_message_box();
}

template <class Record> void install_record(Record* r) {
    text::RecordSlot<Record>::install(r);
}

void install_records(RunRecords* r) {
    install_record(r ? &r->text : nullptr);
    pc::install_machine(r ? &r->machine : nullptr);
    install_record(r ? &r->base : nullptr);
    install_record(r ? &r->kit : nullptr);
    install_record(r ? &r->screen : nullptr);
    install_record(r ? &r->values : nullptr);
    install_record(r ? &r->menus : nullptr);
    install_record(r ? &r->script : nullptr);
    install_record(r ? &r->shell : nullptr);
}

// What the installed records hold outside themselves goes back: the audit
// log, the status box's items, the graphics mode's resources, the editor's
// buffers.
void release_installed() {
    base::audit_reset();
    menus::menu_draw_reset();
    screen::graphics_mode_reset();
    sedit::editor_state_reset();
}

// What the presenter connected to a machine: a fresh machine keeps it.
// And the variable store's generation, which a fresh store goes on from.
struct Connection {
    pc::Presenter* presenter;
    int mouse_buttons;
    pc::Clock clock;
    std::uint32_t store_generation;
};

Connection connection_of(const pc::Machine& m, const values::ValuesState& v) {
    return Connection{m.frame.presenter, m.mouse.attached_buttons, m.timer.clock,
                      v.store.generation};
}

// Installs r (fresh records) and starts them: the machine powers on keeping
// the connection, the kit starts, the hooks go in.
void start_records(RunRecords& r, const Connection& c) {
    r.machine.frame.presenter = c.presenter;
    r.machine.mouse.attached_buttons = c.mouse_buttons;
    r.machine.timer.clock = c.clock;
    r.values.store.generation = c.store_generation;
    install_records(&r);
    pc::power_on(r.machine);
    base::lockdown_reset(); // lock-down off, the idle handler installed in the machine
    gx::kit_reset();
    install_run_hooks();
}

// Fresh records in zero-filled storage (the memory arrays are left as the
// storage gives them; see pc::Heap).
RunRecords* make_records() {
    void* storage = std::calloc(1, sizeof(RunRecords));
    if (storage == nullptr) {
        std::fputs("menu: no memory for the run state\n", stderr);
        std::abort();
    }
    return ::new (storage) RunRecords;
}

} // namespace

void RunRecordsFree::operator()(RunRecords* r) const {
    std::destroy_at(r);
    std::free(r);
}

RunState::RunState() : records_(make_records()), before_(current) {
    start_records(*records_, connection_of(pc::machine(), values::values_state()));
    current = this;
}

RunState::~RunState() {
    install();
    release_installed();
    if (current == this) current = before_;
    install_records(current ? &current->records() : nullptr);
}

// The fresh records are built where the old ones were, so what a caller
// holds of them (the settings, the definition texts) stays valid.
void RunState::reset() {
    install();
    release_installed();
    const Connection c = connection_of(records_->machine, records_->values);
    const bool memory_used = records_->machine.memory.ready;
    std::destroy_at(records_.get());
    ::new (static_cast<void*>(records_.get())) RunRecords;
    // The memory arrays keep what the run left: power-on clears them.
    records_->machine.memory.ready = memory_used;
    start_records(*records_, c);
}

void RunState::install() {
    install_records(records_.get());
}

RunState& current_run() {
    if (current == nullptr) {
        // The process's own, for callers that hold none; kept to the end, so
        // nothing of it is taken apart while the program exits.
        static RunState* const own = new RunState;
        return *own;
    }
    return *current;
}

void reset_run_state() {
    current_run().reset();
}

} // namespace shell
