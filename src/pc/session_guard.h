// The guard of a run's session, kept by the virtual PC: how long the program
// may wait for input that does not come (the idle time-out), and whether the
// programs it starts get the locked-down environment.
//
// Idle time counts only while the program itself waits for input (the
// keyboard services' waits and polls), not while a child program runs; any
// key or mouse event the presenters hand in starts it again. When it reaches
// the limit, the installed handler runs; it is expected to end the run (if it
// returns, the count starts again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

using IdleHandler = void (*)(void* context);

struct SessionGuard {
    std::int64_t idle_limit_ms; // 0: no idle time-out
    std::int64_t idle_ms;       // waited without input since the last event
    IdleHandler on_idle;
    void* on_idle_context;
    bool children_locked; // children get LESSSECURE, a refusing SHELL, MENU_LOCKDOWN
};

SessionGuard& session_guard();

// The limit in milliseconds (0: none) and what runs when it is reached.
void set_idle_limit(std::int64_t limit_ms);
void set_idle_handler(IdleHandler handler, void* context);
// A key or mouse event arrived: the idle count starts again.
void note_input_event();
// A wait for input that spent ms without an event; runs the handler when
// the limit is reached.
void note_idle_wait(std::int64_t ms);
// Milliseconds left before the limit, or -1 without one.
std::int64_t idle_remaining_ms();

// From now on every child program gets the locked-down environment.
void lock_children();
bool children_locked();
// The program a child gets as SHELL under lock-down: one that refuses to run
// anything (/usr/sbin/nologin, else /bin/false).
const char* refusing_shell();
// The entries a locked-down child gets ("LESSSECURE=1", "SHELL=...",
// "MENU_LOCKDOWN=1", and "MENU_IDLE_TIMEOUT=SECONDS" while a time-out is in
// force, so that a nested menu logs out as well), and whether an inherited
// entry is one they replace.
std::vector<std::string> locked_environment();
bool replaced_when_locked(const char* entry);

// No limit, no handler, children not locked.
void session_guard_reset();

} // namespace pc
