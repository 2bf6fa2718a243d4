// The session of a child on its pty: the child's output read into the
// emulator and shown, the keyboard passed on, until the child has ended and
// its output is drained.
#pragma once

#include <sys/types.h>

#include "pc/child_emulator.h"

namespace pc {

// Runs the child's session until it has ended and its output is read; the
// child's exit status (see exec.h).
int run_session(pid_t pid, int master, Emulator& emu);

// Waits for the child and takes its status.
void reap(pid_t pid, int* status);
// A wait status as an exit status: the code, or 128 + the signal number.
int exit_status(int status);

} // namespace pc
