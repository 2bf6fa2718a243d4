// sedit file kinds: one record per kind of configuration file, holding what
// the engines, the file job and the long-option front need to know of it:
// its comment markers, how a key is told and compared, its separators and
// headers, and the file names it is the default kind for.
//
// The DOS-style grammar knows the first three kinds (its flags -I, -B, -C);
// the long-option front knows them all (--kind WORD).
#pragma once

#include <array>
#include <string_view>

#include "sedit/sedit.h"

namespace sedit {

// How the DOS-style engine finds a line of the kind.
enum KeyRule : int {
    KEYS_SECTIONED,       // [section] headers, key=value lines (KIND_INI)
    KEYS_FIRST_WORD,      // no sections; the key begins the line's first word (KIND_CONFIG)
    KEYS_COMMAND_PATTERN, // no sections; a command pattern anywhere in a line (KIND_BATCH)
};

// How the long-option front reads a value after its separator.
enum ValueRule : int {
    VALUES_PLAIN,        // the text, blanks around it dropped
    VALUES_GIT,          // double quotes, backslash escapes, a trailing '\' joins lines
    VALUES_SYSTEMD,      // a trailing '\' joins lines with a blank
    VALUES_CONFIGPARSER, // more-indented lines continue the value, joined with line ends
};

struct FileKindRecord {
    FileKind kind;
    const char* word; // the --kind word
    char flag;        // the DOS-style grammar's kind flag letter; '\0' none
    KeyRule key_rule;
    // The DOS-style grammar's marker for commented-out lines and edit marks.
    const char* comment_marker;
    // Long-option front:
    const char* comment_starts;  // characters that begin a comment line
    const char* default_marker;  // --comment's marker where the file has no comment line
    const char* inline_comments; // characters that begin a comment after a blank; "" none
    const char* separators;      // what ends a key ("" for the first word, blanks or '=')
    bool keys_fold_case;         // keys compare without the letter case of ASCII letters
    bool sections_fold_case;     // so do section names (git: the part before a subsection)
    bool keys_need_header;       // a key line before the first header cannot be read
    ValueRule values;
    const char* new_key_form; // blanks and separator of an added key when no key shows one
    const char* new_key_indent;
    std::array<const char*, 8> names; // default kind for these names (see kind_from_name)
};

// The record of a kind (KIND_NONE gives the INI record).
const FileKindRecord& kind_record(FileKind kind);
// The kind named by a --kind word, or KIND_NONE.
FileKind kind_by_word(std::string_view word);
// The kind of a DOS-style kind flag letter (I, B, C), or KIND_NONE.
FileKind kind_by_flag(char letter);
// The kinds' words, for messages: "ini, config, batch, ...".
const char* kind_words();
// The default kind of a file name (KIND_NONE when no record claims it). A
// pattern "*.ext" matches the end of the base name, letter case ignored; a
// pattern with a '/' matches the end of the path at a '/'; any other the
// whole base name.
FileKind kind_from_name(std::string_view path);
// Whether the kind has [section] headers.
inline bool has_sections(FileKind kind) {
    return kind_record(kind).key_rule == KEYS_SECTIONED;
}

} // namespace sedit
