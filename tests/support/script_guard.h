// A run guard for scripts of random or untrusted text: it refuses the commands
// that wait for keys, start programs, nest invocations or touch the host's
// files, and ends a run after a budget of statements. Shared by the fuzz
// targets and the tests that run random scripts.
#pragma once

#include <cstdint>

#include "script/script.h"

namespace script_guard {

// Statements the guarded run may still take.
inline long& statements_left() {
    static long left = 0;
    return left;
}

inline bool guard(std::int16_t command) {
    switch (command) {
    case script::CMD_GETCHAR:
    case script::CMD_GETSTRING:
    case script::CMD_RUNMENU:
    case script::CMD_RUNSCRIPT:
    case script::CMD_MKDIR:
    case script::CMD_EXECUTE:
    case script::CMD_SEDIT:
    case script::CMD_INTERRUPT: return false;
    default: return --statements_left() >= 0;
    }
}

// Installs the guard with a fresh budget.
inline void start(long budget) {
    script::set_run_guard(guard);
    statements_left() = budget;
}

} // namespace script_guard
