// sedit's long-option front: `sedit --get FILE SECTION KEY` and its kin, for
// shell scripts on Linux, beside the DOS-style grammar. The same engine and
// file job do the work, with the same locking, atomic replace and fsync.
#pragma once

namespace sedit {

// Exit statuses of the long-option front.
enum LongOptionStatus : int {
    STATUS_OK = 0,
    STATUS_MISSING = 1, // --get or --comment: no such section, key or line
    STATUS_USAGE = 2,   // a bad option, a missing argument, a kind that cannot be told
    STATUS_FAILED = 3,  // the file cannot be read, locked, backed up or replaced
};

// True when the words are for this front: any word beginning with "--", or
// "-h" alone as the first.
bool is_long_options(int word_count, char** words);

// Runs the front on the words (word 0 is the program name). FILE is a host
// path. Gives a LongOptionStatus.
int long_options_main(int word_count, char** words);

// The same front for the script command: FILE is a DOS path, and the editor
// state is the caller's (already reset). Gives a LongOptionStatus.
int long_options_command(int word_count, char** words);

// Checks the words as the front would read them, without running anything:
// a LongOptionStatus, with the messages a run would print.
int check_long_options(int word_count, char** words);

} // namespace sedit
