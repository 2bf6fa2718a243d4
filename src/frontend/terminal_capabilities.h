// What the terminal presenter knows of the terminal it runs on, from
// terminfo (terminal_curses.h) and the environment: the sequences that take
// the terminal and give it back, its colours, what makes frames shorter, and
// the tty modes the program runs it in. The answers the terminal gives to
// queries are terminal_probe.h's.
#pragma once

#include <cstddef>
#include <string>
#include <termios.h>

#include "frontend/terminal_curses.h"
#include "frontend/terminal_palette.h"
#include "frontend/terminal_render.h"
#include "frontend/terminal_signals.h"

namespace frontend {

inline constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
inline constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
inline constexpr const char* MARGINS_OFF = "\x1b[?7l";
inline constexpr const char* MARGINS_ON = "\x1b[?7h";
inline constexpr const char* CLEAR_SCREEN = "\x1b[H\x1b[2J";
inline constexpr const char* TITLE_SAVE = "\x1b[22;0t";
inline constexpr const char* TITLE_RESTORE = "\x1b[23;0t";

// Appends s (nothing when null) to a sequence buffer; false when it does not fit.
bool append_sequence(char (&buf)[SEQUENCE_SIZE], std::size_t& len, const char* s);

// Fills signal_state's enter and leave sequences for the loaded terminfo
// entry; false when one did not fit.
bool build_sequences(bool cursor_styles, bool mouse);

// What terminfo and the environment tell of the terminal's colours.
ColourHints colour_hints();
// Inside tmux (TMUX set, or a tmux terminal type).
bool inside_tmux();
// The Linux console (TERM=linux...).
bool linux_console();
TerminalFeatures terminal_features();
bool supports_cursor_styles();

// The program's tty modes made from the shell's.
termios raw_modes(termios modes);

// The one line that says why a terminal of this type cannot be used.
std::string terminal_type_trouble(TerminalType type, const char* term);

// The monotonic clock in milliseconds.
long long now_ms();

} // namespace frontend
