// The few ncursesw (terminfo) calls of the terminal presenter, kept in one
// file so that the curses macros (lines, columns, buttons, ...) stay out of
// the rest.
#pragma once

namespace frontend {

// Reads the terminfo entry of the terminal on fd (setupterm, which neither
// writes to the terminal nor changes its modes) and keeps it for the lookups
// below. True when terminfo knows the type and it is an ANSI terminal (cursor
// addressing by ESC [); otherwise nothing is kept.
bool curses_load(int fd);
// Frees the entry curses_load kept.
void curses_unload();

// The kept entry's string (null when absent), number (-1 when absent) or
// flag (false when absent).
const char* curses_string(const char* name);
int curses_number(const char* name);
bool curses_flag(const char* name);

} // namespace frontend
