// Definition file reader: reads a definition file and every file it includes
// into one block of normalised lines per file, running top-level set lines.
//
// A file is read as UTF-8 (each character mapped to its CP437 byte) when its
// bytes are valid UTF-8 with at least one character above ASCII and every
// such character has a CP437 form; otherwise as CP437 bytes. MENU_ENCODING
// (utf8 or cp437) forces either reading. Lines of a file read as UTF-8 are
// never inverted.
//
// A text block is the file's stored lines, each NUL-terminated, one after the
// other, followed by four more NUL bytes (so the block ends with an empty
// line). Blocks are owned by this module and live until definition_files_reset.
#pragma once

#include <cstdint>
#include <span>

#include "text/cp437.h"

namespace base {

enum RunMode : int { RUN_MODE_UNKNOWN = 0, RUN_MODE_MENU = 1, RUN_MODE_SCRIPT = 2 };

// "unknown", "menu", "script", "": the run modes by index, and the words that
// open and end a menu or script block.
extern const char* const RUN_MODE_WORDS[4];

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

// While a file is being read: the slot and the source line (from 1) of the
// line being handled, for reports that a line raises (an include that cannot
// be read, a set line the set statement rejects). false outside loading.
bool load_position(int* slot, std::int32_t* line);

// With recording on, every file read keeps the source line number of each of
// its stored lines (for the definition checker); off by default and after a
// reset.
void set_line_recording(bool on);
// The source line numbers of slot's stored lines, in order; empty unless the
// file was read with recording on.
std::span<const std::int32_t> stored_line_numbers(int slot);

// Whether a file of this fit is read as UTF-8: MENU_ENCODING ("utf8" or
// "cp437") forces a reading; otherwise a file is read as UTF-8 when it fits
// (valid, with a character above ASCII, every one of which CP437 has).
bool read_as_utf8(text::Utf8Fit fit);

// In place: inversion, comment removal, trimming, collapsing of white space.
void normalise_line(char* line);

// Frees every text block; count 0, paths cleared.
void definition_files_reset();

// Top-level set lines run through the set_line hook (base/hooks.h), which the
// run state fills with the set statement; a test installs its own the same way.

} // namespace base
