// Starting programs and keeping their exit codes.
#include "programs/programs.h"

#include <cstdio>

#include "pc/exec.h"
#include "values/variables.h"

namespace programs {

int start_program(const char* const* argv) {
    if (argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0') return -1;
    return pc::exec_program(argv);
}

int run_command_line(const char* line) {
    if (line == nullptr) return -1;
    return pc::exec_command_line(line);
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
    std::snprintf(statement, sizeof statement, "errorlevel type int %d", code);
    values::set_statement(statement);
}

void execute_reset() {
    restore_streams(STREAM_STDOUT | STREAM_STDERR);
}

} // namespace programs
