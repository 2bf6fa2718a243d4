// The run state of one program run: settings, definition texts, the variable
// store, the menus' and scripts' module state and the virtual PC.
//
// Constructing a RunState returns every module to its fresh state, so a test
// can run the whole program (menu_main with any argument list) many times in
// one process; destroying it releases what the run still holds. The
// presenter is not part of it: whoever installed one keeps it.
#pragma once

namespace shell {

class RunState {
  public:
    RunState();
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
};

// Resets every module (what the constructor does).
void reset_run_state();

} // namespace shell
