// Starting programs and keeping their exit codes.
#include "programs/programs.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "base/audit.h"
#include "pc/exec.h"
#include "values/variables.h"

namespace programs {

namespace {

// The audit line of a program that ran: its command line, exit code and time.
template <typename Run> int audited(const std::string& command, Run run) {
    // Without an audit the program just runs: no timing and no text is built.
    if (!base::audit_active()) return run();
    // A steady clock keeps the measured time right when the host's time of day is changed during
    // the run.
    const auto start = std::chrono::steady_clock::now();
    const int code = run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    char tail[64];
    // Gives, for example, " exit=0 time=1.250", the time in seconds.
    std::snprintf(tail, sizeof tail, " exit=%d time=%.3f", code, took.count());
    base::audit_event("program command=" + base::audit_quote(command) + tail);
    return code;
}

} // namespace

int start_program(const char* const* argv) {
    // A missing or empty program name gives the same -1 as a failed start, and leaves no audit
    // line.
    if (argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0') return -1;
    std::string command;
    // The joined text serves the audit line alone: "ls" and "-l" become "ls -l", while the program
    // gets argv itself.
    if (base::audit_active())
        for (const char* const* a = argv; *a != nullptr; ++a)
            command += (a == argv ? "" : " ") + std::string(*a);
    return audited(command, [argv] { return pc::exec_program(argv); });
}

int run_command_line(const char* line) {
    // This test must come before audited, whose std::string parameter cannot be built from a null
    // pointer.
    if (line == nullptr) return -1;
    return audited(line, [line] { return pc::exec_command_line(line); });
}

int run_interactive_shell() {
    // There is no command line here, so a fixed label takes its place in the audit line.
    return audited("(interactive shell)", [] { return pc::exec_interactive_shell(); });
}

void silence_streams(int streams) {
    if (streams & STREAM_STDOUT) pc::set_child_stream(1, pc::CHILD_NUL);
    if (streams & STREAM_STDERR) pc::set_child_stream(2, pc::CHILD_NUL);
}

void restore_streams(int streams) {
    if (streams & STREAM_STDOUT) pc::set_child_stream(1, pc::CHILD_CONSOLE);
    if (streams & STREAM_STDERR) pc::set_child_stream(2, pc::CHILD_CONSOLE);
}

void store_errorlevel(int code) {
    char statement[40];
    // The longest text, with -2147483648, takes 31 characters and the terminator, so it fits in
    // the 40 bytes.
    std::snprintf(statement, sizeof statement, "errorlevel type int %d", code);
    values::set_statement(statement);
}

void execute_reset() {
    restore_streams(STREAM_STDOUT | STREAM_STDERR);
}

} // namespace programs
