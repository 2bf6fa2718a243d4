// The run state of one program run: the virtual PC (a pc::Machine) and the
// record of every layer above it (settings and definition texts, the graphics
// kit, the screen, the variable store, the menus, the script engine, the
// shell's own).
//
// Constructing a RunState builds fresh records and installs them, so a test
// can run the whole program (menu_main with any argument list) many times in
// one process, and can hold two runs and switch between them; destroying it
// gives the records that were installed before back. A reset is building
// fresh records. The presenter is not part of it: whoever installed one keeps
// it, and a fresh machine keeps the presenter, the mouse it attached and the
// clock it set.
#pragma once

#include <memory>

namespace shell {

struct RunRecords;
// Records are made in zero-filled storage, so the machine's memory costs no
// pages until it is used.
struct RunRecordsFree {
    void operator()(RunRecords* r) const;
};

class RunState {
  public:
    RunState();
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Fresh records in place of this run's.
    void reset();
    // Makes this run the current one (its records the installed ones).
    void install();
    RunRecords& records() { return *records_; }

  private:
    std::unique_ptr<RunRecords, RunRecordsFree> records_;
    RunState* before_; // the current run when this one was made
};

// The current run: the innermost RunState alive, or the process's own.
RunState& current_run();

// Resets the current run (what constructing a RunState does).
void reset_run_state();

} // namespace shell
