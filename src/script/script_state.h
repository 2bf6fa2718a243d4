// The script layer's run state: the blocks running at once, the guard a test
// puts on commands and the entry the sedit command calls.
#pragma once

#include "script/script.h"
#include "script/system_commands.h"
#include "text/run_record.h"

namespace script {

struct ScriptState {
    // Blocks running at once, over all invocations: each holds stack and a
    // line buffer, so a runaway nesting of if ... then lines is stopped.
    int block_depth = 0;
    RunGuard run_guard = nullptr;
    SeditEntry* sedit_entry = nullptr; // nullptr: the editor itself
};

inline ScriptState& script_state() {
    return text::RecordSlot<ScriptState>::get();
}

} // namespace script
