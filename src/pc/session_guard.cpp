// The session guard: idle counting and the children's lock-down flag.
#include "pc/session_guard.h"

#include <unistd.h>

#include <cstring>

#include "pc/reset_registry.h"

namespace pc {

namespace {

SessionGuard guard{};

} // namespace

SessionGuard& session_guard() {
    return guard;
}

void set_idle_limit(std::int64_t limit_ms) {
    guard.idle_limit_ms = limit_ms > 0 ? limit_ms : 0;
    guard.idle_ms = 0;
}

void set_idle_handler(IdleHandler handler, void* context) {
    guard.on_idle = handler;
    guard.on_idle_context = context;
}

void note_input_event() {
    guard.idle_ms = 0;
}

void note_idle_wait(std::int64_t ms) {
    if (guard.idle_limit_ms <= 0) return;
    if (ms > 0) guard.idle_ms += ms;
    if (guard.idle_ms < guard.idle_limit_ms) return;
    guard.idle_ms = 0;
    if (guard.on_idle != nullptr) guard.on_idle(guard.on_idle_context);
}

std::int64_t idle_remaining_ms() {
    if (guard.idle_limit_ms <= 0) return -1;
    const std::int64_t left = guard.idle_limit_ms - guard.idle_ms;
    return left > 0 ? left : 0;
}

void lock_children() {
    guard.children_locked = true;
}

bool children_locked() {
    return guard.children_locked;
}

const char* refusing_shell() {
    static constexpr const char* CANDIDATES[] = {"/usr/sbin/nologin", "/sbin/nologin", "/bin/false",
                                                 "/usr/bin/false"};
    for (const char* path : CANDIDATES)
        if (access(path, X_OK) == 0) return path;
    return "/bin/false";
}

std::vector<std::string> locked_environment() {
    std::vector<std::string> entries{"LESSSECURE=1", std::string("SHELL=") + refusing_shell(),
                                     "MENU_LOCKDOWN=1"};
    if (guard.idle_limit_ms > 0)
        entries.push_back("MENU_IDLE_TIMEOUT=" + std::to_string(guard.idle_limit_ms / 1000));
    return entries;
}

bool replaced_when_locked(const char* entry) {
    for (const char* prefix : {"LESSSECURE=", "SHELL=", "MENU_LOCKDOWN="})
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    constexpr const char* IDLE = "MENU_IDLE_TIMEOUT=";
    return guard.idle_limit_ms > 0 && std::strncmp(entry, IDLE, std::strlen(IDLE)) == 0;
}

void session_guard_reset() {
    guard = SessionGuard{};
}

namespace {

[[maybe_unused]] const bool reset_registered =
    register_reset(RESET_MODULES, 35, "session guard", session_guard_reset);

} // namespace

} // namespace pc
