// Hooks: the current record and the defaults.
#include "base/hooks.h"

#include <cstdio>

#include "base/base_state.h"

namespace base {

namespace {

void print_to_stderr(void*, const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

int refuse_nested(void*, const char*, const char*) {
    return -1;
}

// Value-initialising the record leaves the other hooks and every context null, so set_line and
// display_variable have nothing to call.
constexpr Hooks make_default_hooks() {
    Hooks h{};
    h.message_box = print_to_stderr;
    h.invoke_nested = refuse_nested;
    return h;
}

} // namespace

Hooks default_hooks() {
    return make_default_hooks();
}

void install_hooks(Hooks* record) {
    BaseState& state = base_state();
    state.hooks = record;
    // Rebuilding the fallback drops whatever set_message_box_presenter wrote into it while no
    // record was installed.
    if (record == nullptr) state.fallback_hooks = default_hooks();
}

Hooks& hooks() {
    BaseState& state = base_state();
    return state.hooks != nullptr ? *state.hooks : state.fallback_hooks;
}

int invoke_nested(const char* mode_word, const char* name) {
    Hooks& h = hooks();
    // An installed record may leave this hook null; the result is then -1, the same answer
    // refuse_nested gives.
    return h.invoke_nested != nullptr ? h.invoke_nested(h.invoke_nested_context, mode_word, name)
                                      : -1;
}

void display_variable(const char* words) {
    Hooks& h = hooks();
    if (h.display_variable != nullptr) h.display_variable(h.display_variable_context, words);
}

} // namespace base
