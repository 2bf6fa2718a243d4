// The menu as a login shell: `menu -c COMMAND`, as sshd, scp and su start a
// user's shell for one command.
#pragma once

namespace shell {

// The one line refused commands get.
extern const char* const COMMANDS_REFUSED_TEXT;

// When argv[1] is exactly "-c" (anywhere else -c stays an unknown option):
// gives true with *result set. Under lock-down (the environment, or a set
// line of the definition files the program reads without -f) the command is
// refused with COMMANDS_REFUSED_TEXT on standard error and result 1;
// otherwise it runs as /bin/sh -c COMMAND [ARG...] in the directory the
// program was started in, with the standard streams as they are, and the
// result is its exit status (128 + the signal when a signal ended it).
// Called by the outermost invocation after its preparation.
bool run_login_command(int argc, char** argv, int* result);

} // namespace shell
