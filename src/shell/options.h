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

// file := "f" ( rest-of-argument | next-argument ) ; resolves the name into the
// next path slot (separate: the name was an argument of its own), makes the
// file's directory current and loads the file by its own name from there.
// 0, or 3 when the file cannot be found or read.
int load_file_option(const char* name, bool separate);

// The long options, taken only as the first argument of the outermost
// invocation: --help (HELP_TEXT to standard output), --version and
// --check FILE... (the definition checker). Neither uses the screen. Gives
// true with the exit code in *result when argv[1] is one of them.
bool run_long_option(int argc, char** argv, int* result);

// The message of an exit code (code > 0) to standard error, the usage text to
// standard output and the banner to standard error.
void print_exit_message(int code);
extern const char* const USAGE_TEXT;
// The long help of --help: every option, the environment, the file search.
extern const char* const HELP_TEXT;
extern const char* const BANNER_TEXT;
// What --version prints.
extern const char* const VERSION_TEXT;

} // namespace shell
