// Definition file reader: reads a definition file and every file it includes
// into one block of normalised lines per file, running top-level set lines.
//
// A text block is the file's stored lines, each NUL-terminated, one after the
// other, followed by four more NUL bytes (so the block ends with an empty
// line). Blocks are owned by this module and live until definition_files_reset.
#pragma once

#include <cstdint>

namespace shell {

constexpr int MAX_DEFINITION_FILES = 8;
constexpr int DEFINITION_PATH_SIZE = 260;

struct DefinitionFiles {
    std::int16_t count;                                    // files read; the next free slot
    char path[MAX_DEFINITION_FILES][DEFINITION_PATH_SIZE]; // name each file was opened under
    char* text[MAX_DEFINITION_FILES];                      // text block per slot, null when free
};

DefinitionFiles& definition_files();

// Reads the file named by path[count] into slot count. Gives the number of
// stored lines + 1, or 0 when it cannot be read (the slot stays free).
int load_definition_file();

// In place: inversion, comment removal, trimming, collapsing of white space.
void normalise_line(char* line);

// Frees every text block; count 0, paths cleared, default set-line runner.
void definition_files_reset();

// Runs the text after the word set of a top-level set line.
using SetLineRunner = const char* (*)(const char* statement);
// nullptr restores the default, values::set_statement.
void set_set_line_runner(SetLineRunner runner);

} // namespace shell
