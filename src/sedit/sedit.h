// sedit: the configuration-file editor. Finds a section, keyword or command in
// an INI file, a batch file or a CONFIG-style keyword file and adds, changes,
// comments out, removes, shows or reports it, keeping numbered backups.
//
// The script command `sedit` calls sedit_command with its whole line; the
// standalone `sedit` tool calls sedit_main with its argument vector. Both give
// the result code below; progress goes to standard output, errors to standard
// error (through the console device).
#pragma once

#include <cstddef>
#include <string>

namespace sedit {

class LineReader;
class LineWriter;
struct KeyEdit;

// The first four are the DOS-style grammar's (-I, -B, -C); the others are
// kinds of the long-option front (file_kind.h holds what each means).
enum FileKind : int {
    KIND_NONE = 0,
    KIND_INI = 1,
    KIND_BATCH = 2,
    KIND_CONFIG = 3,
    KIND_GIT = 4,
    KIND_SYSTEMD = 5,
    KIND_DESKTOP = 6,
    KIND_CONFIGPARSER = 7,
    KIND_COUNT = 8,
};

// Result codes of sedit_main and sedit_command (besides -1, 0 and 1 as success).
enum SeditCode : int {
    SEDIT_BAD_ARGUMENT = 1,
    SEDIT_NO_KIND = 2,
    SEDIT_NO_PATH = 3,
    SEDIT_NO_FILE = 4,
    SEDIT_NO_SECTION = 5,
    SEDIT_NO_KEYWORD = 6,
    SEDIT_NO_VALUE = 7,
    SEDIT_BAD_DRIVE = 8,
    SEDIT_BAD_DIRECTORY = 9,
    SEDIT_NO_BACKUP_NAME = 10,
    SEDIT_CANNOT_READ = 11,
    SEDIT_CANNOT_BACKUP = 12,
    SEDIT_NO_OUTPUT_NAME = 13,
    SEDIT_CANNOT_WRITE = 14,
    SEDIT_BACKUP_FAILED = 15,
    // Long-option front: the file is not one its kind's readers can read.
    SEDIT_BAD_CONTENT = 16,
    // The file was replaced or changed by another program during the edit.
    SEDIT_FILE_CHANGED = 17,
};

// Most words a command text is split into, "sedit" included.
constexpr int SEDIT_MAX_WORDS = 20;

// One run's request. Text fields point into the words handed to
// sedit_parse_arguments; nothing is copied.
struct SeditRequest {
    const char* path;
    const char* file;
    const char* section;         // KIND_INI only
    const char* keyword;         // key[=[+]name], or a batch command pattern
    const char* value;           // text to add or set
    const char* action;          // "display" when not given
    const char* receive_address; // hex [segment:]offset for action 'p'
    FileKind kind;
    bool show_progress; // -d
    bool check_changes; // -n
    bool no_backup;     // -q
    bool write_back;    // -w
    bool edit_mark;     // -a
    // Long-option front, files with keys: the edit the key engine makes
    // instead of the DOS-style engine (null: the DOS-style engine).
    const KeyEdit* key_edit;
};

SeditRequest& request();

// Clears the request and the split command text, and puts the receive mode
// back to RECEIVE_MEMORY and the path mode to PATHS_DOS: done before every
// run. The seams (set_output_sink, set_file_ops) stay as they are.
void sedit_reset();

// Where action 'p' puts the found line.
enum ReceiveMode : int {
    RECEIVE_MEMORY = 0, // at receive_address in the virtual PC's memory (script command)
    RECEIVE_STDOUT = 1, // written to standard output (standalone tool; no address needed)
    RECEIVE_NONE = 2,   // kept in the engine's report only (long-option front)
};
void set_receive_mode(ReceiveMode mode);

// What the file name means: a DOS name (device names included) in the menu
// program, a host file in the standalone tool. sedit_reset gives PATHS_DOS.
enum PathMode : int { PATHS_DOS = 0, PATHS_HOST = 1 };
void set_path_mode(PathMode mode);

// Receives everything sedit writes to standard output (stream 1) and standard
// error (stream 2) instead of the console device.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(int stream, const char* data, std::size_t len) = 0;
};
// Installs sink in the editor's state (the caller keeps it alive); nullptr
// restores the console, as the run state's reset does.
void set_output_sink(OutputSink* sink);

// The run state's reset of the editor: a fresh state, the receive and path
// modes as sedit_reset gives them, the system calls and the console.
void editor_state_reset();

// The script command: splits "sedit ..." into words (double quotes group a
// word), resets the request and runs sedit_main. Gives the result code.
int sedit_command(const char* command_text);

// Checks the arguments of a script line "sedit ARGUMENTS" (either front) as
// a run would read them, without running the editor: 0 when they are good,
// else non-zero with reason set to what is wrong ("sedit: ..."). Words that
// a run substitutes ($..., %...%) are taken as good positional words.
int check_command(const char* arguments, std::string& reason);

// Word 0 is the program name; the rest are flags and positional words.
int sedit_main(int word_count, char** words);

// Fills request() from the words; 0 or a code 1 to 7.
int sedit_parse_arguments(int word_count, char** words);

// Reports a code on standard error and gives it back.
int sedit_fail(int code);

// NAME.nnn from file (up to 8 characters before its first '.', then a three-digit
// number): the first name that does not exist in the current DOS directory.
// 1 with the name in buffer, 0 when NAME.000 to NAME.999 all exist.
int make_numbered_name(const char* file, char* buffer, std::size_t buffer_size);
// The same name for a given number (0 to 999), without the existence check.
void numbered_name(const char* file, int number, char* buffer, std::size_t buffer_size);

// Copies what is left of source to destination; 0, or -1 when a read or write fails.
int copy_lines(LineReader& source, LineWriter& destination);
// 1 when both hold the same sequence of lines (byte for byte), else 0.
int same_lines(LineReader& first, LineReader& second);

// The engine: one pass from source to output for the request. 0; 1 for the
// found report of 'l' and 'p' and for a missing batch command with 'm'; -1
// when reading the source or writing the output fails. A KIND_INI request
// without a keyword removes the whole section (its header up to the next
// header in column 1).
int edit_file(LineReader& source, LineWriter& output, FileKind kind);

// Stores the found line (or an empty text when not found) where the receive
// mode says; gives 1 when found, else 0.
int store_found_line(const char* line, int found);
// The comment line "<marker> added (mm/dd/yy) by NAME".
void write_edit_mark(LineWriter& output);
// 1 when text is not empty and ends with '\n'.
int ends_with_newline(const char* text);

} // namespace sedit
