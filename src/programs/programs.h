// Starting programs and keeping their exit codes: shared by the execute
// action of menu items, the script command execute and the sedit command.
#pragma once

namespace programs {

// Which standard streams silence_streams and restore_streams act on.
enum : int {
    STREAM_STDOUT = 0x01,
    STREAM_STDERR = 0x02,
};

// Starts the program named by argv[0] directly (PATH search), with the
// null-terminated argument list, and waits. The exit code, 128 + the signal
// for a child killed by one, or -1 when it cannot be started.
int start_program(const char* const* argv);

// Runs one command line through the command interpreter (COMSPEC /c, or the
// host shell) and waits. The exit code, or -1 when it cannot be started.
int run_command_line(const char* line);

// Lends the terminal to an interactive command interpreter (the shell key).
// Its exit code, or -1 when it cannot be started.
int run_interactive_shell();

// Reopens the streams asked for on "nul" / on "con" again.
void silence_streams(int streams);
void restore_streams(int streams);

// errorlevel becomes an int holding code ("errorlevel type int %d").
void store_errorlevel(int code);

// Every stream back on "con".
void execute_reset();

} // namespace programs
