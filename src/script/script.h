// Script engine: the Script record, the store that finds scripts in the
// definition text, and the run loop that executes their lines.
//
// A script is not copied: its record is a window onto the lines of a loaded
// definition text block. find_script prepares the record, run_script runs it
// (substituting each line into a 2048-byte buffer and dispatching its command
// words through SCRIPT_COMMANDS), release_script_lines ends its life.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/scanner.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace script {

constexpr std::size_t RESULT_NAME_SIZE = 80;
constexpr std::size_t LINE_BUFFER_SIZE = 2048;

struct RunContext; // per-run bookkeeping of the engine (label index), see run.cpp

// One running script. Owns nothing: the lines belong to the definition text and
// the result variable to the variable store.
struct Script {
    char result_name[RESULT_NAME_SIZE]; // variable that return stores into; empty for none
    values::Value* result_value;        // the caller's result variable; its tag decides return
    const char* first_line;             // first body line in the definition text
    std::int16_t line_count;            // number of body lines
    std::int16_t current_line;          // line being run, from 0

    // Engine bookkeeping, invisible to the language.
    char result_source[RESULT_NAME_SIZE]; // the caller's result variable name, looked up again by
                                          // return
    std::uint16_t result_type;            // its tag when the script was found
    const char* cached_line;              // last line given by line_at, and its number
    std::int16_t cached_number;
    std::int16_t base_line; // number of first_line within the whole script (blocks)
    RunContext* context;    // shared by a run and the blocks it runs
    // The :q words of the line in the run's buffer (for execute's splitting).
    const values::QuotedWords* quoted_words;
    const char* line_buffer; // the start of that buffer
    // Every line through substitution and the command table, none as planned
    // (line_plan.h): the reference the planned runs are checked against.
    bool text_path;
};

// A command handler: takes the running script and the position after the
// command word in the line buffer; gives where the line goes on, or nullptr to
// end the run (of the script, or of the block being run).
using CommandHandler = char* (*)(Script& script, char* text);

// A position the scanner walked to (it walks const text) in the line buffer a
// handler was given, as the handler gives it back.
inline char* mutable_position(const char* p) {
    return const_cast<char*>(p);
}

// The script commands, each named once: its enum name and its word; the
// handler of a command is cmd_<word>. The enum and the command table
// (SCRIPT_COMMANDS, SCRIPT_HANDLERS, in run.cpp) are both made from this list,
// so they stand in the same order.
// clang-format off
#define MENU_SCRIPT_COMMANDS(X) \
    X(GETCHAR, getchar) \
    X(GETSTRING, getstring) \
    X(IF, if) \
    X(RETURN, return) \
    X(GOTO, goto) \
    X(RUNMENU, runmenu) \
    X(RUNSCRIPT, runscript) \
    X(SET, set) \
    X(MKDIR, mkdir) \
    X(EXECUTE, execute) \
    X(SEDIT, sedit) \
    X(INTERRUPT, interrupt) \
    X(BREAKPOINT, breakpoint) \
    X(DISPLAY, display) \
    X(INP, inp) \
    X(OUTP, outp) \
    X(TRIM, trim) \
    X(UNSET, unset) \
    X(ELSE, else) \
    X(ENDIF, endif)
// clang-format on

enum ScriptCommand : std::int16_t {
#define MENU_COMMAND_ID(id, word) CMD_##id,
    MENU_SCRIPT_COMMANDS(MENU_COMMAND_ID)
#undef MENU_COMMAND_ID
        CMD_COUNT
};
constexpr std::size_t SCRIPT_COMMAND_COUNT = CMD_COUNT;
extern const std::array<const char*, SCRIPT_COMMAND_COUNT + 1> SCRIPT_COMMANDS;
extern const std::array<CommandHandler, SCRIPT_COMMAND_COUNT> SCRIPT_HANDLERS;

// --- store -----------------------------------------------------------------

// Finds the script named by the first word of wanted (nullptr: the first
// script) in the first count blocks, ties it to the result variable named by
// wanted's second word, reads its header words and indexes its body.
// 0 found and prepared; -1 (reported) otherwise.
int find_script(int count, const char* wanted, Script& script, const char* const* blocks);
// The same over the loaded definition files.
int find_script(const char* wanted, Script& script);
// The header words after NAME: "name" redirects the result, others are reported.
void read_header_words(Script& script, const char* p);
// Sets first_line and counts the body lines, reporting unknown commands. 0.
int index_script_lines(Script& script, const char* first);
// The line numbered current_line, or nullptr past the last line.
const char* line_at(Script& script);
void release_script_lines(Script& script);

// --- run -------------------------------------------------------------------

// Runs a prepared script. 0 when the run ends; -1 when no line buffer.
int run_script(Script& script);
// Runs the block after the if or else line at current_line on a copy of the
// record; gives the end of the block's endif line, or nullptr.
char* run_block(Script& script, char* text);

char* cmd_if(Script& script, char* text);
char* cmd_else(Script& script, char* text);
char* cmd_endif(Script& script, char* text);
char* cmd_goto(Script& script, char* text);
char* cmd_return(Script& script, char* text);
char* cmd_runscript(Script& script, char* text);
char* cmd_runmenu(Script& script, char* text);
char* cmd_set(Script& script, char* text);

// Script mode of an invocation: allocates a Script, finds, runs and releases
// it. Gives the run's result, or -1 when the script cannot be found or built.
int run_named_script(const char* name);

// A guard asked before each statement with its command (an index in
// SCRIPT_COMMANDS); false ends the run there. For tools that run untrusted
// scripts (the fuzzer bounds the run and keeps it off the host). nullptr: none.
using RunGuard = bool (*)(std::int16_t command);
void set_run_guard(RunGuard guard);

// Back to the fresh state.
void script_reset();

// The end of the line that text lies in (its NUL): "the rest is dropped".
inline char* end_of_line(char* text) {
    while (*text != '\0')
        ++text;
    return text;
}

} // namespace script
