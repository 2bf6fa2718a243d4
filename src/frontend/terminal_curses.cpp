// The terminfo calls of the terminal presenter.
#include "frontend/terminal_curses.h"

#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

namespace frontend {

namespace {

TERMINAL* loaded = nullptr; // the entry curses_load kept
TERMINAL* before = nullptr; // cur_term as it was before

} // namespace

TerminalType curses_load(int fd) {
    curses_unload();
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return TerminalType::UNSET;
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(nullptr, fd, &error) != OK) {
        set_curterm(previous);
        // 1: a hardcopy terminal; 0: no such entry, or a generic one;
        // -1: no terminfo database.
        return error == 1 ? TerminalType::NO_CURSOR_ADDRESSING : TerminalType::UNKNOWN;
    }
    const char* cup = curses_string("cup");
    if (!cup || std::strncmp(cup, "\x1b[", 2) != 0) {
        del_curterm(set_curterm(previous));
        return TerminalType::NO_CURSOR_ADDRESSING;
    }
    loaded = cur_term;
    before = previous;
    return TerminalType::USABLE;
}

void curses_unload() {
    if (!loaded) return;
    if (cur_term == loaded) set_curterm(before);
    del_curterm(loaded);
    loaded = nullptr;
    before = nullptr;
}

const char* curses_string(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

int curses_number(const char* name) {
    int n = tigetnum(const_cast<char*>(name));
    return n < 0 ? -1 : n;
}

bool curses_flag(const char* name) {
    return tigetflag(const_cast<char*>(name)) > 0;
}

} // namespace frontend
