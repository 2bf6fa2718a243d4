// Hooks: the current record and the defaults.
#include "base/hooks.h"

#include <cstdio>

namespace base {

namespace {

void print_to_stderr(void*, const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

int refuse_nested(void*, const char*, const char*) {
    return -1;
}

constexpr Hooks make_default_hooks() {
    Hooks h{};
    // The hooks not set here stay null, so callers test them first; show_message_box does not, so
    // message_box must be filled in.
    h.message_box = print_to_stderr;
    h.invoke_nested = refuse_nested;
    return h;
}

// Constant-initialised, so a message shown during static initialisation
// still finds the defaults.
struct HookSlot {
    // Writable: with no record installed, set_message_box_presenter changes this copy.
    Hooks fallback;
    Hooks* current;
};

constinit HookSlot slot{make_default_hooks(), nullptr};

} // namespace

Hooks default_hooks() {
    return make_default_hooks();
}

void install_hooks(Hooks* record) {
    slot.current = record;
    // Rebuilt to drop changes made through hooks(); installing a real record leaves them in place.
    if (record == nullptr) slot.fallback = default_hooks();
}

Hooks& hooks() {
    // Chosen anew on each call, so a reference kept across install_hooks may name the wrong
    // record.
    return slot.current != nullptr ? *slot.current : slot.fallback;
}

int invoke_nested(const char* mode_word, const char* name) {
    Hooks& h = hooks();
    // A record that leaves this hook null refuses as the default does.
    return h.invoke_nested != nullptr ? h.invoke_nested(h.invoke_nested_context, mode_word, name)
                                      : -1;
}

void display_variable(const char* words) {
    Hooks& h = hooks();
    if (h.display_variable != nullptr) h.display_variable(h.display_variable_context, words);
}

} // namespace base
