// What the terminal presenter knows of the terminal it runs on.
#include "frontend/terminal_capabilities.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace frontend {

bool append_sequence(char (&buf)[SEQUENCE_SIZE], std::size_t& len, const char* s) {
    if (!s) return true;
    std::size_t n = std::strlen(s);
    if (len + n >= SEQUENCE_SIZE) return false;
    std::memcpy(buf + len, s, n);
    len += n;
    return true;
}

// Sequences that take the terminal and give it back. Taking it also resets
// what a program before may have left: the character sets (enacs, and SI in
// sgr0), insert mode (rmir) and the keypad's application mode (rmkx).
bool build_sequences(bool cursor_styles, bool mouse) {
    bool ok = true;
    signal_state.enter_len = signal_state.leave_len = 0;
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, curses_string("enacs"));
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, curses_string("smcup"));
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, curses_string("sgr0"));
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, curses_string("rmir"));
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, curses_string("rmkx"));
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, MARGINS_OFF);
    // The terminal's title is pushed and popped (XTWINOPS 22/23), so one a
    // sequence of ours or a child's changes comes back as it was.
    ok &= append_sequence(signal_state.enter, signal_state.enter_len, TITLE_SAVE);
    // Mouse reporting is switched on only once the program uses the mouse
    // (report_mouse_when_used), but always off when the terminal goes back.
    if (mouse) ok &= append_sequence(signal_state.leave, signal_state.leave_len, MOUSE_OFF);
    if (cursor_styles) {
        const char* reset_style = curses_string("Se");
        ok &= append_sequence(signal_state.leave, signal_state.leave_len,
                              reset_style ? reset_style : "\x1b[0 q");
    }
    ok &= append_sequence(signal_state.leave, signal_state.leave_len, "\x1b[0m\x1b[?25h");
    ok &= append_sequence(signal_state.leave, signal_state.leave_len, MARGINS_ON);
    ok &= append_sequence(signal_state.leave, signal_state.leave_len, TITLE_RESTORE);
    ok &= append_sequence(signal_state.leave, signal_state.leave_len, curses_string("rmkx"));
    // Without an alternate screen the menu would stay on the terminal: clear it.
    const char* rmcup = curses_string("rmcup");
    ok &= append_sequence(signal_state.leave, signal_state.leave_len, rmcup ? rmcup : CLEAR_SCREEN);
    return ok;
}

// What tells the terminal's colours.
ColourHints colour_hints() {
    ColourHints hints;
    hints.terminfo_colours = curses_number("colors");
    hints.terminfo_rgb = curses_flag("RGB") || curses_flag("Tc");
    hints.colorterm = std::getenv("COLORTERM");
    hints.setting = std::getenv("MENU_COLOURS");
    hints.no_color = std::getenv("NO_COLOR");
    hints.xterm_version = std::getenv("XTERM_VERSION");
    return hints;
}

// tmux erases in the current background and repeats characters, though its
// terminfo entries say neither.
bool inside_tmux() {
    const char* term = std::getenv("TERM");
    return std::getenv("TMUX") != nullptr || (term && std::strncmp(term, "tmux", 4) == 0);
}

// The Linux console has 16 colours and would print a colour query as text.
bool linux_console() {
    const char* term = std::getenv("TERM");
    return term && std::strncmp(term, "linux", 5) == 0;
}

TerminalFeatures terminal_features() {
    TerminalFeatures f;
    f.erase_in_background = curses_flag("bce") || inside_tmux();
    const char* term = std::getenv("TERM");
    const bool tmux = inside_tmux();
    const bool screen = !tmux && (std::getenv("STY") != nullptr ||
                                  (term != nullptr && std::strncmp(term, "screen", 6) == 0));
    decide_repeat({curses_string("rep") != nullptr, tmux, screen}, &f);
    return f;
}

bool supports_cursor_styles() {
    if (curses_string("Ss")) return true;
    const char* term = std::getenv("TERM");
    return term && (std::strncmp(term, "xterm", 5) == 0 || std::strncmp(term, "tmux", 4) == 0);
}

// Raw mode in one step: no echo, no signals from Ctrl-C, Ctrl-Z or Ctrl-\,
// no flow control, no CR mapping; output processing kept, but a line feed is
// sent as it is (no ONLCR), so the renderer can move the cursor with it.
termios raw_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONOCR | ONLRET);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

std::string terminal_type_trouble(TerminalType type, const char* term) {
    const std::string named = std::string("TERM=") + (term ? term : "");
    switch (type) {
    case TerminalType::UNSET:
        return "TERM is not set, so the terminal's type is unknown: set TERM to it";
    case TerminalType::UNKNOWN:
        return named + " is a terminal type terminfo does not know: set TERM to the terminal's";
    case TerminalType::NO_CURSOR_ADDRESSING:
        return named + " cannot place the cursor, and the menu needs a full-screen terminal";
    case TerminalType::USABLE: break;
    }
    return {};
}

long long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace frontend
