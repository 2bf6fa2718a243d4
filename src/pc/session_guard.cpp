// The session guard: idle counting and the children's lock-down flag.
#include "pc/session_guard.h"

#include <unistd.h>

#include <cstring>

#include "pc/machine.h"

namespace pc {

SessionGuard& session_guard() {
    return machine().session_guard;
}

void set_idle_limit(std::int64_t limit_ms) {
    // Zero and negative limits both turn the idle time-out off; setting any limit restarts the
    // count.
    session_guard().idle_limit_ms = limit_ms > 0 ? limit_ms : 0;
    session_guard().idle_ms = 0;
}

void set_idle_handler(IdleHandler handler, void* context) {
    session_guard().on_idle = handler;
    session_guard().on_idle_context = context;
}

void note_input_event() {
    session_guard().idle_ms = 0;
}

// Adds up waits until the limit is reached. With a limit of 1000, waits of 600 and 500 make 1100
// and call the handler; the 100 over is dropped.
void note_idle_wait(std::int64_t ms) {
    if (session_guard().idle_limit_ms <= 0) return;
    if (ms > 0) session_guard().idle_ms += ms;
    if (session_guard().idle_ms < session_guard().idle_limit_ms) return;
    // Cleared before the handler runs, so waits made inside it count from zero.
    session_guard().idle_ms = 0;
    if (session_guard().on_idle != nullptr)
        session_guard().on_idle(session_guard().on_idle_context);
}

// Gives -1 for no limit, which differs from 0, the limit already reached.
std::int64_t idle_remaining_ms() {
    if (session_guard().idle_limit_ms <= 0) return -1;
    const std::int64_t left = session_guard().idle_limit_ms - session_guard().idle_ms;
    return left > 0 ? left : 0;
}

void lock_children() {
    session_guard().children_locked = true;
}

bool children_locked() {
    return session_guard().children_locked;
}

const char* refusing_shell() {
    static constexpr const char* CANDIDATES[] = {"/usr/sbin/nologin", "/sbin/nologin", "/bin/false",
                                                 "/usr/bin/false"};
    for (const char* path : CANDIDATES)
        if (access(path, X_OK) == 0) return path;
    // Returned even though the check above failed for it, so callers always get a path.
    return "/bin/false";
}

std::vector<std::string> locked_environment() {
    std::vector<std::string> entries{"LESSSECURE=1", std::string("SHELL=") + refusing_shell(),
                                     "MENU_LOCKDOWN=1"};
    // Whole seconds, rounded down: 90500 ms is passed as 90.
    if (session_guard().idle_limit_ms > 0)
        entries.push_back("MENU_IDLE_TIMEOUT=" + std::to_string(session_guard().idle_limit_ms / 1000));
    return entries;
}

// The names must match those locked_environment adds. The '=' is part of each prefix, so
// SHELLOPTS= is not taken for SHELL=.
bool replaced_when_locked(const char* entry) {
    for (const char* prefix : {"LESSSECURE=", "SHELL=", "MENU_LOCKDOWN="})
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    constexpr const char* IDLE = "MENU_IDLE_TIMEOUT=";
    // Without a limit no replacement is added, so an inherited entry is not reported as replaced.
    return session_guard().idle_limit_ms > 0 && std::strncmp(entry, IDLE, std::strlen(IDLE)) == 0;
}

void session_guard_reset() {
    // Drops the limit, count, handler with its context, and lock together.
    session_guard() = SessionGuard{};
}

} // namespace pc
