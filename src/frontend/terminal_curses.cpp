// The ncursesw calls of the terminal presenter.
#include "frontend/terminal_curses.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <termios.h>

#include <curses.h>
#include <term.h>

namespace frontend {

struct CursesScreen {
    SCREEN* screen;
};

CursesScreen* curses_start(FILE* terminal) {
    std::string old_ctype = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    SCREEN* screen = newterm(nullptr, terminal, terminal);
    std::setlocale(LC_CTYPE, old_ctype.c_str());
    if (!screen) return nullptr;
    // Raw mode in one step (ncurses' raw(), noecho() and nonl() would each
    // wait for the output to drain), then made ncurses' program mode so that
    // endwin and reset_prog_mode know it.
    termios modes{};
    int fd = fileno(terminal);
    if (tcgetattr(fd, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                ICRNL | IXON | IXOFF);
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        modes.c_cflag |= CS8;
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &modes);
    }
    def_prog_mode();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    refresh();
    return new CursesScreen{screen};
}

bool curses_usable(int fd) {
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(nullptr, fd, &error) != OK) {
        set_curterm(previous);
        return false;
    }
    const char* cup = curses_string("cup");
    bool ansi = cup && std::strncmp(cup, "\x1b[", 2) == 0;
    TERMINAL* checked = set_curterm(previous);
    del_curterm(checked);
    return ansi;
}

void curses_end(CursesScreen* screen) {
    if (!screen) return;
    set_term(screen->screen);
    endwin();
    delscreen(screen->screen);
    delete screen;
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
