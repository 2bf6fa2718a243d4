// Console device: the program's standard output and error.
//
// Before the first screen is presented, and whenever a stream is redirected
// to a file or pipe (or to another terminal), text goes to the real stream
// unchanged. When the stream is the terminal the program runs in and the
// screen is up, text is written through the BIOS teletype onto the virtual
// screen, as DOS's console device does: a line feed is CR LF, a tab goes on
// to the next multiple of eight columns.
#pragma once

#include <cstddef>

namespace pc {

constexpr int CONSOLE_STDOUT = 1;
constexpr int CONSOLE_STDERR = 2;

// Gives the number of bytes taken, or -1.
long console_write(int stream, const char* data, std::size_t len);
long console_printf(int stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The screen is now (or no longer) presented; decides where terminal-bound text goes.
void console_set_screen_active(bool active);
bool console_screen_active();
// Which terminal is "the terminal the program runs in": by default the
// controlling terminal; a descriptor of another terminal names that one
// instead (for tests); -1 goes back to the default. The descriptor is not kept.
void console_set_terminal(int fd);
void console_reset();

} // namespace pc
