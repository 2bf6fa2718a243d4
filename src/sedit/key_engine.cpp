// sedit key engine: reads the file line by line as its kind's readers class
// the lines (blank, comment, header, key, a key's further lines, other),
// keeps only what the request needs (the section's headers, its keys of the
// request's name with their lines, where a new key would go and in what
// form), and turns that into changes of the lines of the edit.
//
// Rules the kinds share:
// - A header is a line whose first non-blank character is '[' and which ends
//   in ']' before trailing blanks and a comment; configparser reads a
//   more-indented line as part of the value above it first.
// - A key is matched whole, with or without letter case as the kind's readers.
// - Repeated sections are one section, read in file order; of a repeated key
//   the readers use the last: --get prints it (--all: every one), --set
//   changes it (--all: one line stays), --del and --comment take every one.
// - A new key goes right after the last key of its section (the section's
//   last occurrence), in the form of the key above it; a new section gets one
//   blank line before it.
//
// Where a line's class never depends on the lines before it (INI files and
// desktop entries, after the first header), the lines of other sections are
// passed over by looking for the next '[' that begins a line; nothing in them
// can matter to the request but the last key of the file, which a look back
// from the end of each stretch passed over finds.
#include "sedit/key_engine.h"

#include <algorithm>
#include <cstring>

#include "text/scanner.h"

namespace sedit {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::size_t NONE = std::string_view::npos;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whether c is one of the few characters of set (never '\0'); asked for
// nearly every byte of a key, so without a call.
bool in_set(const char* set, char c) {
    for (; *set != '\0'; ++set)
        if (*set == c) return true;
    return false;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::size_t first_non_blank(std::string_view t) {
    std::size_t first = 0;
    while (first < t.size() && blank(t[first]))
        ++first;
    return first;
}

bool same_text(std::string_view a, std::string_view b, bool fold) {
    if (a.size() != b.size()) return false;
    if (!fold) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::upper_case(a[i]) != text::upper_case(b[i])) return false;
    return true;
}

// ---- lines ------------------------------------------------------------------

struct SourceLine {
    std::string_view text; // without its line end
    std::string_view end;  // "\n", "\r\n" or "" (the last line)
    std::size_t begin;     // where it starts in the file
    std::size_t next() const { return begin + text.size() + end.size(); }
};

// The line that starts at w[at]; base is where w starts in the file.
SourceLine line_at(std::string_view w, std::size_t at, std::size_t base) {
    const void* nl = std::memchr(w.data() + at, '\n', w.size() - at);
    std::size_t stop =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) : w.size();
    std::size_t text_end = nl && stop > at && w[stop - 1] == '\r' ? stop - 1 : stop;
    std::size_t next = nl ? stop + 1 : w.size();
    return {w.substr(at, text_end - at), w.substr(text_end, next - text_end), base + at};
}

// The lines of bytes held in memory, in order.
std::vector<SourceLine> lines_of(std::string_view bytes) {
    std::vector<SourceLine> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        lines.push_back(line_at(bytes, at, 0));
        at = lines.back().next();
    }
    return lines;
}

enum LineClass : unsigned char {
    LINE_BLANK,
    LINE_COMMENT,
    LINE_HEADER,
    LINE_KEY,
    LINE_MORE,
    LINE_OTHER
};

// Where the key and its value are in a key's first line.
struct KeyPos {
    std::size_t key_begin, key_end;
    std::size_t value_begin; // NONE: a key without a separator (git's boolean)
};

// The name of a header line, or false when the line is none.
bool header_name(const FileKindRecord& k, std::string_view t, std::size_t first,
                 std::string_view* name) {
    if (t[first] != '[') return false;
    for (std::size_t close = t.rfind(']'); close != NONE && close > first;
         close = close == 0 ? NONE : t.rfind(']', close - 1)) {
        std::size_t after = close + 1;
        while (after < t.size() && blank(t[after]))
            ++after;
        bool ends = after == t.size() || k.values == VALUES_CONFIGPARSER ||
                    in_set(k.comment_starts, t[after]) || in_set(k.inline_comments, t[after]);
        if (!ends) continue;
        if (close == first + 1) return false;
        *name = t.substr(first + 1, close - first - 1);
        return true;
    }
    return false;
}

bool git_key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The first of the kind's separators in t from first on, or NONE.
std::size_t separator_at(const FileKindRecord& k, std::string_view t, std::size_t first) {
    for (std::size_t i = first; i < t.size(); ++i)
        if (in_set(k.separators, t[i])) return i;
    return NONE;
}

// Fills e's key and value positions from the line; false when it holds no key.
bool parse_key(const FileKindRecord& k, std::string_view t, std::size_t first, KeyPos& e) {
    e.key_begin = first;
    e.value_begin = NONE;
    if (k.values == VALUES_GIT) {
        std::size_t p = first;
        while (p < t.size() && git_key_char(t[p]))
            ++p;
        if (p == first || !text::is_alpha(t[first])) return false;
        e.key_end = p;
        while (p < t.size() && blank(t[p]))
            ++p;
        if (p == t.size() || in_set(k.inline_comments, t[p])) return true;
        if (t[p] != '=') return false;
        e.value_begin = p + 1;
    } else if (k.key_rule == KEYS_FIRST_WORD) {
        std::size_t p = first;
        while (p < t.size() && !blank(t[p]) && t[p] != '=')
            ++p;
        if (p == first) return false;
        e.key_end = p;
        while (p < t.size() && blank(t[p]))
            ++p;
        if (p < t.size() && t[p] == '=') ++p;
        e.value_begin = p;
    } else {
        std::size_t sep = separator_at(k, t, first);
        if (sep == NONE) return false;
        std::size_t end = sep;
        while (end > first && blank(t[end - 1]))
            --end;
        if (end == first) return false;
        e.key_end = end;
        e.value_begin = sep + 1;
    }
    while (e.value_begin < t.size() && blank(t[e.value_begin]))
        ++e.value_begin;
    return true;
}

// Git: whether a value's text leaves a quote open (an error) and whether it
// ends in a '\' that joins the next line.
struct GitScan {
    bool open_quote = false;
    bool joins = false;
};

GitScan scan_git(std::string_view v, bool in_quote) {
    GitScan s;
    s.open_quote = in_quote;
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '\\') {
            if (i + 1 == v.size()) {
                s.joins = true;
                return s;
            }
            ++i;
        } else if (c == '"') {
            s.open_quote = !s.open_quote;
        } else if (!s.open_quote && (c == '#' || c == ';')) {
            break;
        }
    }
    return s;
}

bool ends_in_backslash(std::string_view v) {
    v = trim(v);
    return !v.empty() && v.back() == '\\';
}

// Whether the first word of t is "rem", as text::word_is finds it in a
// NUL-terminated copy of t (so a NUL ends the word, and the line).
bool is_rem(std::string_view t) {
    auto word_end = [&t](std::size_t i) {
        return i == t.size() || t[i] == '\0' || text::is_space(t[i]);
    };
    std::size_t i = 0;
    while (i < t.size() && text::is_space(t[i]))
        ++i;
    for (char c : std::string_view("rem")) {
        if (word_end(i) || text::keyword_fold(t[i]) != c) return false;
        ++i;
    }
    return word_end(i);
}

bool is_comment(const FileKindRecord& k, std::string_view t, std::size_t first) {
    if (in_set(k.comment_starts, t[first])) return true;
    return k.key_rule == KEYS_FIRST_WORD && is_rem(t.substr(first));
}

// ---- the reading ------------------------------------------------------------

// What a new key copies from a key line: the indentation, and the blanks
// and separator between key and value.
struct KeyForm {
    bool present = false;
    std::string indent;
    std::string form;      // when has_form
    bool has_form = false; // a separator with blanks that are not all there is
};

void take_form(KeyForm& f, std::string_view t, const KeyPos& e) {
    f.present = true;
    f.indent.assign(t.substr(0, e.key_begin));
    f.has_form = false;
    if (e.value_begin != NONE && e.value_begin > e.key_end) {
        std::string_view between =
            t.substr(e.key_end, std::min(e.value_begin, t.size()) - e.key_end);
        if (!trim(between).empty()) {
            f.form.assign(between);
            f.has_form = true;
        }
    }
}

// A key of the request's name in its section, with the bytes of its lines.
struct FoundKey {
    std::size_t begin = 0, end = 0; // its lines in the file, line ends included
    std::string bytes;              // those lines
    std::vector<LineClass> classes; // of each of them
    KeyPos pos{};                   // in its first line
};

// A line after which text can go: where it starts and where the next begins.
struct Spot {
    bool present = false;
    std::size_t begin = 0, next = 0;
    bool has_end = false; // the line has a line end (only the file's last has none)
};

Spot spot_of(const SourceLine& line) {
    return {true, line.begin, line.next(), !line.end.empty()};
}

// One occurrence of the request's section: its header line, up to the next header.
struct Occurrence {
    Spot header;
    std::size_t end = NONE;
    // configparser: the indentation of the key above the header, whose value
    // a more-indented line would continue (NONE: a header or nothing is above),
    // and that of the header that ends the occurrence (0: the file ends it).
    std::size_t key_above = NONE;
    std::size_t next_header_indent = 0;
};

// The reading of one file, line by line.
struct Reading {
    const FileKindRecord& k;
    const KeyEdit& edit;
    bool sectioned;
    bool want_forms; // --set may add a key: it needs their forms

    // The state of the lines.
    std::size_t lines = 0;   // lines read one by one (all, until lines are passed over)
    bool any_header = false; // a header came
    bool in_section;         // the lines are in the request's section (or the kind has none)
    bool joining = false;    // the last line ended in a joining '\'
    bool in_quote = false;   // git: a quote runs on into the next line
    bool open = false;       // a key whose further lines may follow
    std::size_t open_key_begin = 0;
    std::size_t open_found = NONE; // it is found[open_found]
    bool open_is_last = false;     // it is the last key of the section's last occurrence
    std::string pending{};         // configparser: lines after the open key's last one
    std::vector<LineClass> pending_classes{};

    // What the request needs.
    std::size_t start = 0; // where the text starts in the file (after a byte-order mark)
    std::vector<Occurrence> occurrences{};
    std::vector<FoundKey> found{};
    Spot last_key{};             // the last key's last line in the section's last occurrence
    bool last_key_joins = false; // ... and it is the file's last and ends in a joining '\'
    KeyForm section_form{};      // the last key in any occurrence of the section
    KeyForm file_form{};         // the last key of the file
    std::string_view file_key{}; // its line while the block read holds it (the form is
    KeyPos file_key_pos{};       // taken once the block is done)
    Spot last_line{};            // the file's last line
    bool last_line_blank = false;
    std::string_view eol{}; // the file's line end ("" until a line has one; a literal)
    char marker = '\0';     // the first character of the first comment line
    // configparser: the indentation of the first line after where a new key
    // would go that is no blank or comment line (a new key less indented
    // than it would take it in as a further line of its value).
    bool indent_wanted = false;
    std::string next_indent{};
    std::size_t error_line = 0;
    const char* error = nullptr;
};

void fail(Reading& r, std::size_t line, const char* why) {
    if (r.error) return;
    r.error_line = line + 1;
    r.error = why;
}

// A line of the open key after its first.
void extend_open_key(Reading& r, const SourceLine& line, LineClass cls) {
    if (r.open_found != NONE) {
        FoundKey& f = r.found[r.open_found];
        f.bytes += r.pending;
        f.classes.insert(f.classes.end(), r.pending_classes.begin(), r.pending_classes.end());
        f.bytes.append(line.text);
        f.bytes.append(line.end);
        f.classes.push_back(cls);
        f.end = line.next();
    }
    r.pending.clear();
    r.pending_classes.clear();
    if (r.open_is_last) r.last_key = spot_of(line);
}

// configparser: a blank or comment line that a further line of the open key
// would make part of it.
void hold_line(Reading& r, const SourceLine& line, LineClass cls) {
    if (r.k.values != VALUES_CONFIGPARSER || !r.open || r.open_found == NONE) return;
    r.pending.append(line.text);
    r.pending.append(line.end);
    r.pending_classes.push_back(cls);
}

void close_key(Reading& r) {
    r.open = false;
    r.open_found = NONE;
    r.open_is_last = false;
    r.pending.clear();
    r.pending_classes.clear();
}

// Whether the rest of a line (a key's value, or a line joined to it) joins the next.
void note_joining(Reading& r, std::string_view rest, bool in_quote) {
    if (r.k.values == VALUES_GIT) {
        GitScan s = scan_git(rest, in_quote);
        r.joining = s.joins;
        r.in_quote = s.open_quote;
        if (!r.joining && r.in_quote) fail(r, r.lines - 1, "a quote is not closed");
    } else {
        r.joining = r.k.values == VALUES_SYSTEMD && ends_in_backslash(rest);
    }
}

bool key_wanted(const Reading& r, std::string_view key) {
    return r.edit.key && same_text(key, r.edit.key, r.k.keys_fold_case);
}

// A new key would go after the line just read: its indentation must not be
// less than that of the next line that counts.
void want_next_indent(Reading& r) {
    if (r.k.values != VALUES_CONFIGPARSER || !r.want_forms) return;
    r.indent_wanted = true;
    r.next_indent.clear();
}

// A key line of the request's section.
void read_section_key(Reading& r, const SourceLine& line, const KeyPos& e) {
    r.last_key = spot_of(line);
    want_next_indent(r);
    r.last_key_joins = false;
    r.open_is_last = true;
    if (r.want_forms) take_form(r.section_form, line.text, e);
    if (!key_wanted(r, line.text.substr(e.key_begin, e.key_end - e.key_begin))) return;
    FoundKey& f = r.found.emplace_back();
    f.begin = line.begin;
    f.end = line.next();
    f.bytes.append(line.text);
    f.bytes.append(line.end);
    f.classes.push_back(LINE_KEY);
    f.pos = e;
    r.open_found = r.found.size() - 1;
}

// A line that is a key, or no key at all.
void read_key_line(Reading& r, const SourceLine& line, std::size_t first) {
    std::string_view t = line.text;
    KeyPos e{};
    if (!parse_key(r.k, t, first, e)) {
        close_key(r);
        if (r.k.values == VALUES_GIT || r.k.values == VALUES_CONFIGPARSER)
            fail(r, r.lines - 1, "not a key, a section header or a comment");
        return;
    }
    if (r.sectioned && !r.any_header && r.k.keys_need_header) {
        fail(r, r.lines - 1, "a key before the first section header");
        return;
    }
    close_key(r);
    r.open = true;
    r.open_key_begin = e.key_begin;
    if (r.want_forms) {
        r.file_key = t;
        r.file_key_pos = e;
    }
    if (r.in_section) read_section_key(r, line, e);
    if (e.value_begin < t.size()) note_joining(r, t.substr(e.value_begin), false);
}

void read_header(Reading& r, const SourceLine& line, std::string_view name);

// Classes a line that no '\' joins to the line before it.
void read_line(Reading& r, const SourceLine& line) {
    std::string_view t = line.text;
    std::size_t first = first_non_blank(t);
    if (first == t.size()) {
        hold_line(r, line, LINE_BLANK);
        if (r.k.values != VALUES_CONFIGPARSER) close_key(r);
        return;
    }
    if (is_comment(r.k, t, first)) {
        if (r.marker == '\0') r.marker = t[first];
        hold_line(r, line, LINE_COMMENT);
        return;
    }
    if (r.k.values == VALUES_CONFIGPARSER && r.open && first > r.open_key_begin) {
        extend_open_key(r, line, LINE_MORE);
        return;
    }
    if (r.indent_wanted) {
        r.next_indent.assign(t.substr(0, first));
        r.indent_wanted = false;
    }
    std::string_view name;
    if (r.sectioned && header_name(r.k, t, first, &name)) {
        read_header(r, line, name);
        return;
    }
    read_key_line(r, line, first);
}

// Git folds the section's name but not a subsection's ("remote \"Origin\"").
bool section_matches(const FileKindRecord& k, std::string_view name, std::string_view wanted) {
    if (k.values != VALUES_GIT) return same_text(name, wanted, k.sections_fold_case);
    std::size_t sub = name.find_first_of(" \t\"");
    std::size_t wanted_sub = wanted.find_first_of(" \t\"");
    if (!same_text(name.substr(0, sub), wanted.substr(0, wanted_sub), true)) return false;
    if (sub == NONE || wanted_sub == NONE) return sub == wanted_sub;
    return same_text(name.substr(sub), wanted.substr(wanted_sub), false);
}

void read_header(Reading& r, const SourceLine& line, std::string_view name) {
    if (r.in_section && !r.occurrences.empty()) {
        r.occurrences.back().end = line.begin;
        r.occurrences.back().next_header_indent = first_non_blank(line.text);
    }
    r.any_header = true;
    std::size_t key_above = r.k.values == VALUES_CONFIGPARSER && r.open ? r.open_key_begin : NONE;
    close_key(r);
    r.in_section = r.edit.section && section_matches(r.k, name, r.edit.section);
    if (!r.in_section) return;
    r.occurrences.push_back({spot_of(line), NONE, key_above, 0});
    want_next_indent(r);
    r.last_key = Spot{};
    r.last_key_joins = false;
}

// One line, as the reader of the kind takes it.
void read_one(Reading& r, const SourceLine& line) {
    ++r.lines;
    if (r.eol.empty() && !line.end.empty()) r.eol = line.end.size() == 2 ? "\r\n" : "\n";
    if (r.joining && r.open) {
        extend_open_key(r, line, LINE_MORE);
        note_joining(r, line.text, r.in_quote);
    } else {
        read_line(r, line);
    }
}

// ---- passing over other sections --------------------------------------------

// Whether the lines from here to the next header can be passed over: their
// class never depends on the lines before them, none of them can be read
// wrong (an error), and none is of the request's section. --comment needs
// the file's first comment line first.
bool may_pass_over(const Reading& r) {
    return r.sectioned && r.k.values == VALUES_PLAIN && r.any_header && !r.in_section &&
           (r.edit.verb != VERB_COMMENT || r.edit.marker || r.marker != '\0');
}

// The last key line among whole lines passed over, found from their end.
void note_last_key(Reading& r, std::string_view stretch, std::size_t base) {
    std::size_t end = stretch.size();
    while (end > 0) {
        const void* nl = end > 1 ? memrchr(stretch.data(), '\n', end - 1) : nullptr;
        std::size_t start =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - stretch.data()) + 1 : 0;
        SourceLine line = line_at(stretch.substr(0, end), start, base);
        end = start;
        std::size_t first = first_non_blank(line.text);
        KeyPos e{};
        if (first == line.text.size() || is_comment(r.k, line.text, first) ||
            !parse_key(r.k, line.text, first, e))
            continue;
        r.file_key = line.text;
        r.file_key_pos = e;
        return;
    }
}

// From w[at], a line start, to the start of the next line whose first
// non-blank character is '[' (or the end of w).
std::size_t pass_over(Reading& r, std::string_view w, std::size_t base, std::size_t at) {
    std::size_t line_start = at, from = at, stop = w.size();
    while (const void* hit = std::memchr(w.data() + from, '[', w.size() - from)) {
        std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - w.data());
        if (const void* nl = memrchr(w.data() + from, '\n', bracket - from))
            line_start = static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) + 1;
        if (first_non_blank(w.substr(line_start, bracket - line_start)) == bracket - line_start) {
            stop = line_start;
            break;
        }
        from = bracket + 1;
    }
    if (r.want_forms && stop > at) note_last_key(r, w.substr(at, stop - at), base + at);
    return stop;
}

// Whole lines of the text (the last may have no line end only at the file's
// end); base: where w starts in the file.
void read_lines(Reading& r, std::string_view w, std::size_t base) {
    std::size_t at = 0;
    while (at < w.size() && !r.error) {
        if (may_pass_over(r)) {
            at = pass_over(r, w, base, at);
            if (at == w.size()) break;
        }
        SourceLine line = line_at(w, at, base);
        read_one(r, line);
        at = line.next() - base;
    }
    if (!r.file_key.empty()) take_form(r.file_form, r.file_key, r.file_key_pos);
    r.file_key = {};
    if (w.empty()) return;
    // The last line of w, for a section added at the end.
    std::size_t start = 0;
    if (w.size() > 1)
        if (const void* nl = memrchr(w.data(), '\n', w.size() - 1))
            start = static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) + 1;
    SourceLine last = line_at(w, start, base);
    r.last_line = spot_of(last);
    r.last_line_blank = trim(last.text).empty();
}

// The end of the file: a quote still open, a key that its last '\' joins to nothing.
void finish_reading(Reading& r, std::size_t size) {
    if (!r.error && r.joining && r.in_quote) fail(r, r.lines - 1, "a quote is not closed");
    if (r.joining && r.open && r.open_is_last) r.last_key_joins = true;
    if (r.in_section && !r.occurrences.empty()) r.occurrences.back().end = size;
    if (r.eol.empty()) r.eol = "\n";
}

// ---- values as the readers give them ---------------------------------------

// Where an inline comment begins in a value that begins at line[at], or
// NONE: a marker with a blank before it in the line, outside double quotes
// (git: any marker outside quotes).
std::size_t comment_at(const FileKindRecord& k, std::string_view line, std::size_t at) {
    if (k.inline_comments[0] == '\0') return NONE;
    bool quoted = false;
    for (std::size_t i = at; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && k.values == VALUES_GIT) {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && in_set(k.inline_comments, c) &&
            (k.values == VALUES_GIT || (i > 0 && blank(line[i - 1]))))
            return i;
    }
    return NONE;
}

std::string plain_value(const FileKindRecord& k, std::string_view line, std::size_t at) {
    at = std::min(at, line.size());
    std::size_t end = std::min(comment_at(k, line, at), line.size());
    return std::string(trim(line.substr(at, end - at)));
}

// Git's value: quotes removed, escapes made, runs of blanks outside quotes
// kept as spaces between words, a trailing '\' joining the next line.
std::string git_value(const std::vector<SourceLine>& lines, const KeyPos& e) {
    std::string out;
    bool quoted = false;
    std::size_t spaces = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view v = lines[n].text;
        if (n == 0) v = e.value_begin == NONE ? "" : v.substr(std::min(e.value_begin, v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) {
            char c = v[i];
            if (!quoted && blank(c)) {
                if (!out.empty()) ++spaces;
                continue;
            }
            if (!quoted && (c == '#' || c == ';')) return out;
            out.append(spaces, ' ');
            spaces = 0;
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\' && i + 1 < v.size()) {
                char x = v[++i];
                out += x == 'n' ? '\n' : x == 't' ? '\t' : x == 'b' ? '\b' : x;
            } else if (c != '\\') {
                out += c;
            }
        }
    }
    return out;
}

// systemd: a trailing '\' becomes a blank and joins the next line.
std::string systemd_value(const std::vector<SourceLine>& lines, const FoundKey& f) {
    std::string out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (f.classes[n] == LINE_COMMENT) continue;
        std::string_view v = lines[n].text;
        if (n == 0) v = v.substr(std::min(f.pos.value_begin, v.size()));
        if (n + 1 < lines.size()) {
            v = trim(v);
            if (!v.empty() && v.back() == '\\') v.remove_suffix(1);
            out.append(v);
            out += ' ';
        } else {
            out.append(v);
        }
    }
    return std::string(trim(out));
}

// configparser: each line stripped, comment lines left out, joined with line
// ends, the end stripped.
std::string configparser_value(const std::vector<SourceLine>& lines, const FoundKey& f) {
    std::string out(trim(lines[0].text.substr(std::min(f.pos.value_begin, lines[0].text.size()))));
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (f.classes[n] == LINE_COMMENT) continue;
        out += '\n';
        out.append(trim(lines[n].text));
    }
    while (!out.empty() && (blank(out.back()) || out.back() == '\n'))
        out.pop_back();
    return out;
}

std::string value_of(const FileKindRecord& k, const FoundKey& f) {
    std::vector<SourceLine> lines = lines_of(f.bytes);
    switch (k.values) {
    case VALUES_GIT: return git_value(lines, f.pos);
    case VALUES_SYSTEMD: return systemd_value(lines, f);
    case VALUES_CONFIGPARSER: return configparser_value(lines, f);
    default: break;
    }
    return plain_value(k, lines[0].text, f.pos.value_begin);
}

// ---- the edit ---------------------------------------------------------------

// Lines that changed or went: those that start in [first, last).
struct Mark {
    std::size_t first, last;
};

struct Plan {
    const Reading& r;
    std::vector<KeyChange> changes;
    std::vector<Mark> marks;
    std::size_t added_at = NONE; // where a key or section went in
};

void replace_bytes(Plan& p, std::size_t begin, std::size_t end, std::string text,
                   bool same = false) {
    p.marks.push_back({begin, end});
    p.changes.push_back({begin, end, std::move(text), same});
}

// A line of the request's key in the form of model, or the kind's own,
// indented at least as deep as min_indent.
std::string key_line(const Reading& r, const KeyForm* model, std::string_view min_indent) {
    std::string_view indent = r.k.new_key_indent, form = r.k.new_key_form;
    if (model) {
        indent = model->indent;
        if (model->has_form) form = model->form;
    }
    if (min_indent.size() > indent.size()) indent = min_indent;
    std::string line(indent);
    line += r.edit.key;
    line += form;
    line += encode_value(r.k, r.edit.value);
    return line;
}

// The text that replaces a key's lines: its line up to the value, the new value.
std::string replaced_key(const Reading& r, const FoundKey& f) {
    std::vector<SourceLine> lines = lines_of(f.bytes);
    std::string_view t = lines[0].text;
    const KeyPos& e = f.pos;
    std::string head;
    // A key with no separator, or only blanks where the value would begin with '='.
    bool bare = e.value_begin == NONE || e.value_begin <= e.key_end ||
                (r.edit.value[0] == '=' &&
                 trim(t.substr(e.key_end, std::min(e.value_begin, t.size()) - e.key_end)).empty());
    if (bare) {
        head = std::string(t.substr(0, e.key_end)) + r.k.new_key_form;
    } else {
        std::size_t at = std::min(e.value_begin, t.size());
        head = std::string(t.substr(0, at));
        // "key =" with nothing after it: a blank as before the separator.
        if (at == t.size() && at >= 2 && blank(t[at - 2]) && !blank(t[at - 1])) head += ' ';
    }
    // An inline comment stays, with the blanks before it.
    std::string tail;
    std::size_t comment = e.value_begin == NONE ? NONE : comment_at(r.k, t, e.value_begin);
    if (comment != NONE && lines.size() == 1) {
        std::size_t from = comment;
        while (from > e.value_begin && blank(t[from - 1]))
            --from;
        tail = std::string(t.substr(from == comment ? comment : from));
        if (from == comment) tail = " " + tail;
    }
    return head + encode_value(r.k, r.edit.value) + tail + std::string(lines.back().end);
}

// Text that starts on a line of its own after the line at `after` (none: the top).
void insert_after(Plan& p, const Spot* after, std::string body) {
    const Reading& r = p.r;
    bool open_end = after && !after->has_end;
    std::size_t at = after ? after->next : r.start;
    p.added_at = at;
    p.changes.push_back(
        {at, at, open_end ? std::string(r.eol) + body : body + std::string(r.eol), false});
    if (open_end) p.marks.push_back({after->begin, after->begin + 1});
}

void add_section(Plan& p, std::size_t size) {
    const Reading& r = p.r;
    std::string text;
    if (r.last_line.present) {
        if (!r.last_line.has_end) text += r.eol;
        if (!r.last_line_blank) text += r.eol;
        if (!r.last_line.has_end) p.marks.push_back({r.last_line.begin, r.last_line.begin + 1});
    }
    text += "[" + std::string(r.edit.section) + "]";
    text += r.eol;
    text += key_line(r, r.file_form.present ? &r.file_form : nullptr, "");
    text += r.eol;
    p.added_at = size;
    p.changes.push_back({size, size, std::move(text), false});
}

void add_key(Plan& p, std::size_t size) {
    const Reading& r = p.r;
    if (r.sectioned && r.occurrences.empty()) {
        add_section(p, size);
        return;
    }
    const Spot* after = r.last_key.present    ? &r.last_key
                        : r.sectioned         ? &r.occurrences.back().header
                        : r.last_line.present ? &r.last_line
                                              : nullptr;
    const KeyForm* model = r.section_form.present ? &r.section_form
                           : r.file_form.present  ? &r.file_form
                                                  : nullptr;
    // A blank line ends a value that the last line would join to the new key.
    std::string body = r.last_key.present && r.last_key_joins ? std::string(r.eol) : "";
    // configparser: a line after it that is more indented (a header, as an
    // empty section's next one may be) would join the new key's value.
    insert_after(p, after, body + key_line(r, model, r.next_indent));
}

void do_set(Plan& p, std::size_t size) {
    const Reading& r = p.r;
    if (r.found.empty()) {
        add_key(p, size);
        return;
    }
    const FoundKey& target = r.found.back();
    std::string text = replaced_key(r, target);
    bool same = text == target.bytes;
    replace_bytes(p, target.begin, target.end, std::move(text), same);
    if (!r.edit.all) return;
    for (const FoundKey& f : r.found)
        if (&f != &target) replace_bytes(p, f.begin, f.end, "");
}

void do_del(Plan& p) {
    const Reading& r = p.r;
    if (r.edit.key) {
        for (const FoundKey& f : r.found)
            replace_bytes(p, f.begin, f.end, "");
        return;
    }
    // configparser: a header after the lines that go, more indented than the
    // key above them, would continue that key's value; it loses its indentation.
    std::size_t key_above = NONE;
    for (std::size_t i = 0; i < r.occurrences.size(); ++i) {
        const Occurrence& o = r.occurrences[i];
        if (i == 0 || r.occurrences[i - 1].end != o.header.begin) key_above = o.key_above;
        replace_bytes(p, o.header.begin, o.end, "");
        bool next_goes = i + 1 < r.occurrences.size() && r.occurrences[i + 1].header.begin == o.end;
        if (!next_goes && key_above != NONE && o.next_header_indent > key_above)
            replace_bytes(p, o.end, o.end + o.next_header_indent, "");
    }
}

// The marker of the file's first comment line, else the kind's.
std::string comment_marker(const Reading& r) {
    if (r.edit.marker) return r.edit.marker;
    if (r.k.key_rule != KEYS_FIRST_WORD && r.marker != '\0') return std::string(1, r.marker);
    return r.k.default_marker;
}

void do_comment(Plan& p) {
    const Reading& r = p.r;
    std::string marker = comment_marker(r);
    for (const FoundKey& f : r.found) {
        std::string text;
        for (const SourceLine& line : lines_of(f.bytes)) {
            text += marker;
            if (!line.text.empty() && !blank(line.text[0])) text += ' ';
            text.append(line.text);
            text.append(line.end);
        }
        replace_bytes(p, f.begin, f.end, std::move(text));
    }
}

// The request's changes, from a whole reading of a file of size bytes.
void make_plan(Plan& p, KeyReport& report, std::size_t size) {
    const Reading& r = p.r;
    report.section_found = !r.sectioned || !r.occurrences.empty();
    for (const FoundKey& f : r.found)
        report.values.push_back(value_of(r.k, f));
    switch (r.edit.verb) {
    case VERB_GET: break;
    case VERB_SET: do_set(p, size); break;
    case VERB_DEL: do_del(p); break;
    case VERB_COMMENT: do_comment(p); break;
    }
    std::stable_sort(p.changes.begin(), p.changes.end(),
                     [](const KeyChange& a, const KeyChange& b) { return a.begin < b.begin; });
}

// ---- feeding the reading ----------------------------------------------------

// Blocks of any size to the reading, as whole lines.
struct LineFeed {
    Reading& r;
    std::string carry;        // the start of a line that the next block goes on with
    std::size_t carry_at = 0; // where it starts in the file
    std::size_t size = 0;     // bytes of the file so far
    bool started = false;
};

void feed_lines(LineFeed& f, std::string_view w, std::size_t at) {
    if (!f.started) {
        f.started = true;
        // The first line is whole here, so a byte-order mark is too.
        if (w.starts_with(BOM)) {
            w.remove_prefix(BOM.size());
            at += BOM.size();
        }
        f.r.start = at;
    }
    read_lines(f.r, w, at);
}

void feed_block(LineFeed& f, std::string_view block) {
    std::size_t at = f.size;
    f.size += block.size();
    if (!f.carry.empty()) {
        const void* nl = std::memchr(block.data(), '\n', block.size());
        if (!nl) {
            f.carry.append(block);
            return;
        }
        std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - block.data()) + 1;
        f.carry.append(block.substr(0, n));
        feed_lines(f, f.carry, f.carry_at);
        f.carry.clear();
        block.remove_prefix(n);
        at += n;
    }
    const void* nl = memrchr(block.data(), '\n', block.size());
    std::size_t whole =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - block.data()) + 1 : 0;
    if (whole > 0) feed_lines(f, block.substr(0, whole), at);
    if (whole < block.size()) {
        f.carry.assign(block.substr(whole));
        f.carry_at = at + whole;
    }
}

// Reads the file that read hands out into r; the file's size.
std::size_t read_file(Reading& r, KeyBlockReader read, void* context) {
    LineFeed f{r, {}, 0, 0, false};
    for (std::string_view block = read(context); !block.empty() && !r.error; block = read(context))
        feed_block(f, block);
    if (!r.error && !f.carry.empty()) feed_lines(f, f.carry, f.carry_at);
    finish_reading(r, f.size);
    return f.size;
}

Reading reading_for(const FileKindRecord& kind, const KeyEdit& edit) {
    bool sectioned = kind.key_rule == KEYS_SECTIONED;
    return Reading{.k = kind,
                   .edit = edit,
                   .sectioned = sectioned,
                   .want_forms = edit.verb == VERB_SET,
                   .in_section = !sectioned};
}

// A text held in memory, handed out as one block.
std::string_view whole_text(void* context) {
    std::string_view* text = static_cast<std::string_view*>(context);
    std::string_view block = *text;
    *text = {};
    return block;
}

void append_to(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

// The report's line numbers of the changes, from the text they were made in.
void number_lines(std::string_view text, const Plan& p, KeyReport& report) {
    std::vector<std::size_t> starts;
    for (std::size_t at = p.r.start; at < text.size(); at = line_at(text, at, 0).next())
        starts.push_back(at);
    auto number = [&starts](std::size_t offset) {
        return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), offset) -
                                        starts.begin());
    };
    for (const Mark& m : p.marks)
        for (std::size_t n = number(m.first); n < number(m.last); ++n)
            report.changed_lines.push_back(n + 1);
    if (p.added_at != NONE) report.added_at = number(p.added_at) + 1;
}

} // namespace

bool writable_key(const FileKindRecord& kind, std::string_view key) {
    if (key.empty() || key.find_first_of("\r\n") != NONE || blank(key.front()) ||
        blank(key.back()) || key.starts_with(BOM))
        return false;
    if (kind.values == VALUES_GIT) {
        if (!text::is_alpha(key[0])) return false;
        for (char c : key)
            if (!git_key_char(c)) return false;
        return true;
    }
    if (kind.key_rule == KEYS_FIRST_WORD) {
        for (char c : key)
            if (c == '=' || blank(c)) return false;
        return !text::word_is(std::string(key).c_str(), "rem") &&
               !in_set(kind.comment_starts, key[0]);
    }
    return key.find_first_of(kind.separators) == NONE && !in_set(kind.comment_starts, key[0]) &&
           key[0] != '[';
}

bool writable_section(std::string_view section) {
    return !section.empty() && section.find_first_of("]\r\n") == NONE;
}

bool value_reads_back(const FileKindRecord& kind, std::string_view value) {
    if (value.find_first_of("\r\n") != NONE) return false;
    if (kind.values == VALUES_GIT) return true;
    if (trim(value) != value) return false;
    if (kind.values == VALUES_SYSTEMD && !value.empty() && value.back() == '\\') return false;
    // A marker would begin a comment, a quote would hide the one after the value.
    if (kind.inline_comments[0] != '\0' &&
        (value.find_first_of(kind.inline_comments) != NONE || value.find('"') != NONE))
        return false;
    return true;
}

std::string encode_value(const FileKindRecord& kind, std::string_view value) {
    if (kind.values != VALUES_GIT) return std::string(value);
    bool quote = !value.empty() && (blank(value.front()) || blank(value.back()));
    std::string body;
    for (char c : value) {
        // Outside quotes git makes any blank a space.
        if (c == '#' || c == ';' || (blank(c) && c != ' ')) quote = true;
        if (c == '"' || c == '\\') body += '\\';
        if (c == '\t') {
            body += "\\t";
            continue;
        }
        body += c;
    }
    return quote ? "\"" + body + "\"" : body;
}

int plan_key_edit(KeyBlockReader read, void* context, const FileKindRecord& kind,
                  const KeyEdit& edit, std::vector<KeyChange>& changes, KeyReport& report) {
    report = KeyReport{};
    changes.clear();
    Reading r = reading_for(kind, edit);
    std::size_t size = read_file(r, read, context);
    if (r.error) {
        report.error_line = r.error_line;
        report.error = r.error;
        return -1;
    }
    Plan p{r, {}, {}, NONE};
    make_plan(p, report, size);
    changes = std::move(p.changes);
    return 0;
}

void write_changed_block(ChangeWriter& w, std::string_view block) {
    std::size_t at = w.at, end = at + block.size();
    w.at = end;
    while (w.next < w.changes.size() && w.changes[w.next].begin < end) {
        const KeyChange& c = w.changes[w.next++];
        if (c.begin > w.from) w.put(w.context, block.substr(w.from - at, c.begin - w.from));
        if (!c.text.empty()) w.put(w.context, c.text);
        w.from = std::max(w.from, c.end);
    }
    if (end > w.from) {
        w.put(w.context, block.substr(w.from - at));
        w.from = end;
    }
}

void finish_changes(ChangeWriter& w) {
    for (; w.next < w.changes.size(); ++w.next) {
        const KeyChange& c = w.changes[w.next];
        if (!c.text.empty()) w.put(w.context, c.text);
        w.from = std::max(w.from, c.end);
    }
}

int edit_keys(std::string_view text, const FileKindRecord& kind, const KeyEdit& edit,
              std::string& out, KeyReport& report) {
    report = KeyReport{};
    out.clear();
    Reading r = reading_for(kind, edit);
    std::string_view rest = text;
    read_file(r, whole_text, &rest);
    if (r.error) {
        report.error_line = r.error_line;
        report.error = r.error;
        return -1;
    }
    Plan p{r, {}, {}, NONE};
    make_plan(p, report, text.size());
    if (edit.verb == VERB_GET) return 0; // the text stays as it is
    number_lines(text, p, report);
    out.reserve(text.size() + 256);
    ChangeWriter w{p.changes, append_to, &out};
    write_changed_block(w, text);
    finish_changes(w);
    return 0;
}

} // namespace sedit
