// sedit key engine: the long-option front's edits of files with keys (every
// kind but batch files). It reads the file as the kind's own readers do:
// headers wherever they are indented, keys matched whole, repeated keys and
// sections, continuation lines, inline comments and a byte-order mark; and it
// edits only the lines it names.
//
// The file is read once from start to end, in blocks of any size, and the
// edit comes out as a few changes of byte ranges, which a second pass over
// the file applies (or edit_keys, on a text held in memory).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sedit/file_kind.h"

namespace sedit {

enum KeyVerb : int { VERB_GET, VERB_SET, VERB_DEL, VERB_COMMENT };

// One request of the long-option front.
struct KeyEdit {
    KeyVerb verb;
    bool all;            // --all: --get prints every value, --set leaves one line
    const char* section; // null for kinds without sections
    const char* key;     // null: --del of the whole section
    const char* value;   // --set
    const char* marker;  // --comment: the marker; null: the file's own, else the kind's
};

// What a pass met.
struct KeyReport {
    bool section_found = false;
    std::vector<std::string> values; // of every matching key, in file order (as readers see them)
    std::vector<std::size_t> changed_lines; // lines (from 1) of the source that changed or went
    std::size_t added_at = 0;               // line of the output where a key or section was added
    std::size_t error_line = 0;             // the line the kind cannot read (0: none)
    const char* error = nullptr;            // why
};

// Edits text (the whole file) for the request into out (VERB_GET leaves out
// empty: the text stays as it is). 0, or -1 when the
// kind cannot read the file (report.error_line and report.error say where and
// why; out is then empty).
int edit_keys(std::string_view text, const FileKindRecord& kind, const KeyEdit& edit,
              std::string& out, KeyReport& report);

// ---- the same edit on a file read in blocks -------------------------------------

// One change of a file: its bytes [begin, end), counted from its first byte (a
// byte-order mark included), become text (begin == end: text goes in there).
struct KeyChange {
    std::size_t begin, end;
    std::string text;
    bool same; // text is the bytes it replaces
};

// Hands out the next bytes of a file: a block of any size, an empty view at
// the end (or on a read error, which the caller tells apart).
using KeyBlockReader = std::string_view (*)(void* context);

// The edit of the file that read hands out, as changes in the order of the
// file. The report is edit_keys's but for changed_lines and added_at, which
// stay empty. 0, or -1 as edit_keys.
int plan_key_edit(KeyBlockReader read, void* context, const FileKindRecord& kind,
                  const KeyEdit& edit, std::vector<KeyChange>& changes, KeyReport& report);

// Takes a piece of the output.
using KeyOutput = void (*)(void* context, std::string_view bytes);

// Writes a file with changes: every block of the file, in order, through
// write_changed_block, then finish_changes.
struct ChangeWriter {
    const std::vector<KeyChange>& changes; // in the order of the file
    KeyOutput put;
    void* context;
    std::size_t next = 0; // the next change to make
    std::size_t at = 0;   // bytes of the file passed in so far
    std::size_t from = 0; // the next byte of the file still to copy
};
void write_changed_block(ChangeWriter& w, std::string_view block);
void finish_changes(ChangeWriter& w);

// Whether a key, a section name or a value can be written into a file of the
// kind so that its readers read back the same: a key that its readers end
// where it ends and that does not begin as a comment or a header; a section
// name of one line without ']'; a value that a --get after the --set gives
// back (blanks around it, and an inline comment marker where the kind has
// them, are lost outside git's quotes).
bool writable_key(const FileKindRecord& kind, std::string_view key);
bool writable_section(std::string_view section);
bool value_reads_back(const FileKindRecord& kind, std::string_view value);

// The text a value of the kind is written as so that its readers give it back
// (git: quoted where needed).
std::string encode_value(const FileKindRecord& kind, std::string_view value);

} // namespace sedit
