// Lock-down and the idle time-out: flags of the run, not of its variables.
//
// Lock-down, once on, stays on for the rest of the run whatever happens to
// the variable MENU_LOCKDOWN: switched on by the environment or by any store
// of a value that reads as on (not empty, not 0), it can be switched off by
// nothing; a change that would read as off is reported ("error: lock-down
// cannot be switched off") and the run goes on. Children then get the
// locked-down environment (pc/session_guard.h), and the audit log defaults
// to syslog.
//
// MENU_IDLE_TIMEOUT (seconds, from the environment or a store) sets the idle
// time-out; under lock-down one in force cannot be raised or removed. When
// it runs out, the run ends with EXIT_IDLE_TIMEOUT and one line on standard
// error.
#pragma once

#include <cstdint>

namespace base {

// The exit code of a run ended by the idle time-out.
constexpr int EXIT_IDLE_TIMEOUT = 120;

struct Lockdown {
    bool on;
    std::int32_t idle_seconds; // the idle time-out in force; 0: none
};

Lockdown& lockdown();
bool locked_down();
// Switches lock-down on (for the rest of the run).
void lock_down();

// Whether a variable's text reads as on: not null, not empty, not "0".
bool reads_on(const char* text);

// The variables the run watches. values reports every change of them with
// the text the variable now reads as (nullptr: absent, also from the
// environment).
enum GuardedVariable : int { GUARD_LOCKDOWN = 0, GUARD_IDLE_TIMEOUT = 1 };
inline constexpr const char* GUARDED_NAMES[] = {"MENU_LOCKDOWN", "MENU_IDLE_TIMEOUT"};
void guarded_variable_changed(GuardedVariable which, const char* text);

// The outermost invocation's start: MENU_LOCKDOWN and MENU_IDLE_TIMEOUT
// from the environment.
void lockdown_from_environment();

// Ends the run for the idle time-out: the audit lines, the terminal given
// back, one line on standard error, exit code EXIT_IDLE_TIMEOUT (or the one
// given). The idle handler the reset installs in the virtual PC; a program
// that has more to do first (a headless run's dump files) installs its own
// and ends with this.
[[noreturn]] void end_run_idle(int exit_code = EXIT_IDLE_TIMEOUT);

// Off, no idle time-out; the idle handler installed in the virtual PC.
void lockdown_reset();

} // namespace base
