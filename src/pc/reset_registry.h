// The registry of resets: every module that keeps state between calls
// registers how to return it to its fresh state, from the same file as the
// state, so a module linked into a program cannot be left out of a reset.
//
// Registration happens in static initialisation:
//
//   [[maybe_unused]] const bool registered =
//       pc::register_reset(pc::RESET_MODULES, 40, "settings", settings_reset);
//
// run_resets(stage) calls the stage's functions by ascending order key (equal
// keys in registration order). The run state runs the three stages in turn;
// pc_reset runs RESET_MACHINE alone. The text layer, below this one, has a
// single module with state (the pattern matcher's last call); the registry
// lists it itself.
#pragma once

namespace pc {

enum ResetStage : int {
    RESET_RELEASE = 0, // give back what lives in the virtual PC's heap, upper layers first
    RESET_MACHINE = 1, // unused: the virtual PC powers on through pc_reset
    RESET_MODULES = 2, // everything else
    RESET_STAGES = 3,
};

using ResetFunction = void (*)();

constexpr int MAX_RESETS = 64;

// Adds fn; gives true. More than MAX_RESETS registrations stop the program
// with a message (a silently missing reset would be worse).
bool register_reset(ResetStage stage, int order, const char* name, ResetFunction fn);

// Calls every function registered for stage.
void run_resets(ResetStage stage);

// The registered resets, for tests: how many, and the name of the i-th in
// the order they run (stage by stage).
int reset_count();
const char* reset_name(int i);

} // namespace pc
