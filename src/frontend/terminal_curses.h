// The few ncursesw calls of the terminal presenter, kept in one file so that
// the curses macros (lines, columns, buttons, ...) stay out of the rest.
#pragma once

#include <cstdio>

namespace frontend {

struct CursesScreen; // ncurses' SCREEN

// newterm on the terminal file with a UTF-8 character type (the program's
// own locale is left as it was), then raw mode (no echo, no signals from
// Ctrl-C, Ctrl-Z or Ctrl-\, no flow control, no CR mapping; output processing
// kept), no keypad translation, and ncurses' own set-up output flushed (the
// alternate screen, cleared). Null for an unknown terminal type.
CursesScreen* curses_start(FILE* terminal);
// True when terminfo knows the terminal type and it is an ANSI terminal
// (cursor addressing by ESC [): checked without touching the terminal.
bool curses_usable(int fd);
// Gives the terminal back as ncurses found it (endwin) and frees the screen.
void curses_end(CursesScreen* screen);

// Terminfo of the started screen: a string (null when absent), a number (-1
// when absent), a flag (false when absent).
const char* curses_string(const char* name);
int curses_number(const char* name);
bool curses_flag(const char* name);

} // namespace frontend
