// Program options, the exit codes and their messages, the usage text.
//
// options := { ( "-" | "/" ) letter { letter } | name } ; letters f and D take
// a value. Each letter toggles or sets a setting; -f loads a definition file.
#pragma once

namespace shell {

// Exit codes of the program.
enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_UNKNOWN_OPTION = 2,
    EXIT_NO_MENU_FILE = 3,
    EXIT_WINDOWS = 10,
};

// 0 go on, 2 unknown option, 3 definition file not found or unreadable, -1 help.
// *first_name_index receives the index of the first name argument (0: none).
int parse_options(int argc, char** argv, int* first_name_index);

// The message of an exit code (code > 0) to standard error, the usage text to
// standard output and the banner to standard error.
void print_exit_message(int code);
extern const char* const USAGE_TEXT;
extern const char* const BANNER_TEXT;

} // namespace shell
