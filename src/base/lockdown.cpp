// Lock-down and the idle time-out of the run.
#include "base/lockdown.h"

#include "base/base_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/audit.h"
#include "base/messages.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"

namespace base {

namespace {

Lockdown& state() {
    return base_state().lockdown;
}

// Seconds of a MENU_IDLE_TIMEOUT text: a positive decimal number, else 0.
std::int32_t idle_seconds_of(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // strtol stops at the first character that is no digit, so "90s" gives 90; "abc" leaves end at
    // text and gives 0, as does "-5".
    if (end == text || n <= 0) return 0;
    // The cap is 86400 * 365 = 31536000 seconds, which fits std::int32_t, so the cast keeps the
    // value.
    return n > 86400 * 365 ? 86400 * 365 : static_cast<std::int32_t>(n);
}

void set_idle(std::int32_t seconds) {
    state().idle_seconds = seconds;
    // The product is formed in 64 bits, since the largest limit, 31536000000 ms, does not fit in
    // 32.
    pc::set_idle_limit(static_cast<std::int64_t>(seconds) * 1000);
}

void refuse(const char* name, const char* text, const char* message) {
    audit_event(std::string("refused variable=") + name +
                " value=" + audit_quote(text != nullptr ? text : "(unset)"));
    show_message_box(message);
}

void idle_timed_out(void*) {
    end_run_idle();
}

} // namespace

Lockdown& lockdown() {
    return state();
}

bool locked_down() {
    return state().on;
}

void lock_down() {
    // Storing an "on" value again ends here, so the children and the syslog default are not set up
    // a second time.
    if (state().on) return;
    state().on = true;
    pc::lock_children();
    audit_default_syslog();
}

bool reads_on(const char* text) {
    // Only the exact text "0" is the off value among non-empty texts; "00" and "no" read as on.
    return text != nullptr && text[0] != '\0' && !(text[0] == '0' && text[1] == '\0');
}

void guarded_variable_changed(GuardedVariable which, const char* text) {
    if (which == GUARD_LOCKDOWN) {
        if (reads_on(text))
            lock_down();
        else if (state().on)
            refuse(GUARDED_NAMES[which], text, "error: lock-down cannot be switched off");
        return;
    }
    const std::int32_t seconds = idle_seconds_of(text);
    // Under lock-down a limit in force can only shrink: with 300 set, 600 or an unreadable text
    // (0) is refused and 120 is taken. With no limit in force, a first one is still accepted.
    if (state().on && state().idle_seconds > 0 &&
        (seconds == 0 || seconds > state().idle_seconds)) {
        refuse(GUARDED_NAMES[which], text,
               "error: the idle time-out cannot be raised or removed under lock-down");
        return;
    }
    if (seconds != state().idle_seconds) set_idle(seconds);
}

void lockdown_from_environment() {
    if (reads_on(std::getenv(GUARDED_NAMES[GUARD_LOCKDOWN]))) lock_down();
    // Zero stands for unset or unreadable here, so it leaves the current time-out alone.
    if (const std::int32_t s = idle_seconds_of(std::getenv(GUARDED_NAMES[GUARD_IDLE_TIMEOUT])))
        set_idle(s);
}

// The idle time-out ran out: the run ends here, the terminal given back first.
void end_run_idle(int exit_code) {
    audit_event("idle-timeout seconds=" + std::to_string(state().idle_seconds));
    audit_end(exit_code);
    // The presenter is suspended before the line is printed, so that the text reaches the terminal
    // after it has been given back.
    if (pc::Presenter* p = pc::presenter()) p->suspend();
    std::fprintf(stderr, "menu: no input for %d seconds: the run ends\n",
                 static_cast<int>(state().idle_seconds));
    std::exit(exit_code);
}

void lockdown_reset() {
    state() = Lockdown{};
    pc::set_idle_handler(idle_timed_out, nullptr);
}

} // namespace base
