// Program start of the virtual PC: runs a host program as DOS would run a
// child, with its output on the text screen and the keyboard lent to it.
//
// Each child runs on an 80x25 pseudo-terminal. A VT emulator, seeded with
// text page 0 and the cursor of page 0, turns what the child writes into
// cells of page 0 from where the cursor stood, so output appears where a DOS
// program's would and the rest of the screen stays. Keys taken from the BIOS
// keyboard buffer meanwhile go to the child. The child's working directory is
// the host directory of the current DOS directory; nothing the child does
// moves this program's drives or directories.
//
// Exit status: the child's exit code; 128 + the signal number when a signal
// ended it; -1 when it could not be started (not found, not executable,
// no pseudo-terminal).
#pragma once

#include <cstddef>

namespace pc {

// Where a child's standard output (fd 1) or standard error (fd 2) goes.
enum ChildStream : int {
    CHILD_CONSOLE = 0, // the virtual screen (the default)
    CHILD_NUL = 1,     // discarded: the device "nul"
    CHILD_INHERIT = 2, // this program's own stream, as it is (a file, a pipe, the terminal)
};
// Sets the destination of fd 1 or 2 for the children started from now on;
// other descriptors are ignored.
void set_child_stream(int fd, ChildStream stream);
ChildStream child_stream(int fd);

// Starts argv[0] with the argument list argv (ended by nullptr) and waits.
// A name with a DOS drive or a backslash is a DOS path; a name with '/' a
// host path taken from the current DOS directory; any other name is looked
// for along PATH.
int exec_program(const char* const* argv);
// Runs a command line through the command interpreter: COMSPEC with /c when
// COMSPEC is set, otherwise /bin/sh -c.
int exec_command_line(const char* command);
// The interpreter exec_command_line uses: COMSPEC when it is set and not
// empty, else nullptr for /bin/sh.
const char* comspec_interpreter();
// Lends the terminal to an interactive command interpreter (COMSPEC, else
// $SHELL, else /bin/sh) on the real standard streams: the presenter is
// suspended meanwhile and resumed after.
int exec_interactive_shell();

// What a session does with a child's output, without a child: the bytes go
// through the emulator, seeded with page 0 and its cursor, onto text page 0.
// Replies the emulator would send to the child are dropped; output that
// ends on the alternate screen gives the page back, as a child's end does.
void write_child_output(const char* data, std::size_t length);

// Child streams back to the console.
void exec_reset();

} // namespace pc
