// The few ncursesw (terminfo) calls of the terminal presenter, kept in one
// file so that the curses macros (lines, columns, buttons, ...) stay out of
// the rest.
#pragma once

namespace frontend {

// What terminfo says of the terminal type in TERM.
enum class TerminalType {
    USABLE,               // known, and it addresses the cursor by ESC [
    UNSET,                // TERM is not set
    UNKNOWN,              // terminfo has no such type
    NO_CURSOR_ADDRESSING, // known, but it cannot place the cursor (dumb, hardcopy)
};

// Reads the terminfo entry of the terminal on fd (setupterm, which neither
// writes to the terminal nor changes its modes) and keeps it for the lookups
// below when the type is usable; otherwise nothing is kept.
TerminalType curses_load(int fd);
// Frees the entry curses_load kept.
void curses_unload();

// The kept entry's string (null when absent), number (-1 when absent) or
// flag (false when absent).
const char* curses_string(const char* name);
int curses_number(const char* name);
bool curses_flag(const char* name);

} // namespace frontend
