// sedit key engine: reads the whole file into lines classed as its kind's
// readers class them (blank, comment, header, key, a key's further lines,
// other), finds the keys of the request, and writes the file back with only
// the lines of the edit changed.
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

bool in_set(const char* set, char c) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool same_text(std::string_view a, std::string_view b, bool fold) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold ? text::upper_case(a[i]) != text::upper_case(b[i]) : a[i] != b[i]) return false;
    return true;
}

struct SourceLine {
    std::string_view text; // without its line end
    std::string_view end;  // "\n", "\r\n" or "" (the last line)
};

std::vector<SourceLine> split_lines(std::string_view text) {
    std::vector<SourceLine> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::size_t stop = nl == NONE ? text.size() : nl;
        std::size_t end_at = stop > 0 && nl != NONE && text[stop - 1] == '\r' ? stop - 1 : stop;
        std::size_t next = nl == NONE ? text.size() : nl + 1;
        lines.push_back({text.substr(0, end_at), text.substr(end_at, next - end_at)});
        text.remove_prefix(next);
    }
    return lines;
}

enum LineClass : int { LINE_BLANK, LINE_COMMENT, LINE_HEADER, LINE_KEY, LINE_MORE, LINE_OTHER };

// A key and the lines that belong to it.
struct Entry {
    std::size_t first, last; // lines
    int section;             // index of its header, -1 before any
    std::size_t key_begin, key_end;
    std::size_t value_begin; // NONE: a key without a separator (git's boolean)
    bool joins_at_end;       // its last line is the file's and ends in a joining '\'
};

struct Header {
    std::size_t line;
    std::string_view name;
};

struct Parsed {
    std::vector<SourceLine> lines;
    std::vector<LineClass> classes;
    std::vector<Entry> entries;
    std::vector<Header> headers;
    std::size_t error_line = 0;
    const char* error = nullptr;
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

// Fills e's key and value positions from the line; false when it holds no key.
bool parse_key(const FileKindRecord& k, std::string_view t, std::size_t first, Entry& e) {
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
        std::size_t sep = t.find_first_of(k.separators, first);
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

bool is_comment(const FileKindRecord& k, std::string_view t, std::size_t first) {
    if (in_set(k.comment_starts, t[first])) return true;
    return k.key_rule == KEYS_FIRST_WORD &&
           text::word_is(std::string(t.substr(first)).c_str(), "rem");
}

void fail(Parsed& p, std::size_t line, const char* why) {
    if (p.error) return;
    p.error_line = line + 1;
    p.error = why;
}

// The reading of one file, line by line.
struct Reading {
    const FileKindRecord& k;
    Parsed& p;
    int section = -1;
    std::size_t open = NONE; // the key whose further lines may follow
    bool joining = false;    // the last line ended in a joining '\'
    bool in_quote = false;   // git: a quote runs on into the next line
};

// Whether the rest of line i (a key's value, or a line joined to it) joins the next.
void note_joining(Reading& r, std::size_t i, std::string_view rest, bool in_quote) {
    if (r.k.values == VALUES_GIT) {
        GitScan s = scan_git(rest, in_quote);
        r.joining = s.joins;
        r.in_quote = s.open_quote;
        if (!r.joining && r.in_quote) fail(r.p, i, "a quote is not closed");
    } else {
        r.joining = r.k.values == VALUES_SYSTEMD && ends_in_backslash(rest);
    }
}

// A line that is a key, or no key at all.
void read_key_line(Reading& r, std::size_t i, std::size_t first) {
    std::string_view t = r.p.lines[i].text;
    Entry e{i, i, r.section, 0, 0, NONE, false};
    if (!parse_key(r.k, t, first, e)) {
        r.open = NONE;
        if (r.k.values == VALUES_GIT || r.k.values == VALUES_CONFIGPARSER)
            fail(r.p, i, "not a key, a section header or a comment");
        return;
    }
    if (r.k.key_rule == KEYS_SECTIONED && r.section < 0 && r.k.keys_need_header) {
        fail(r.p, i, "a key before the first section header");
        return;
    }
    r.p.classes[i] = LINE_KEY;
    r.p.entries.push_back(e);
    r.open = r.p.entries.size() - 1;
    if (e.value_begin < t.size()) note_joining(r, i, t.substr(e.value_begin), false);
}

// Classes line i, which no '\' joins to the line before it.
void read_line(Reading& r, std::size_t i) {
    std::string_view t = r.p.lines[i].text;
    std::size_t first = 0;
    while (first < t.size() && blank(t[first]))
        ++first;
    LineClass& cls = r.p.classes[i];
    if (first == t.size()) {
        cls = LINE_BLANK;
        if (r.k.values != VALUES_CONFIGPARSER) r.open = NONE;
        return;
    }
    if (is_comment(r.k, t, first)) {
        cls = LINE_COMMENT;
        return;
    }
    if (r.k.values == VALUES_CONFIGPARSER && r.open != NONE &&
        first > r.p.entries[r.open].key_begin) {
        cls = LINE_MORE;
        r.p.entries[r.open].last = i;
        return;
    }
    std::string_view name;
    if (r.k.key_rule == KEYS_SECTIONED && header_name(r.k, t, first, &name)) {
        cls = LINE_HEADER;
        r.p.headers.push_back({i, name});
        r.section = static_cast<int>(r.p.headers.size()) - 1;
        r.open = NONE;
        return;
    }
    read_key_line(r, i, first);
}

Parsed parse(std::string_view text, const FileKindRecord& k) {
    Parsed p;
    p.lines = split_lines(text);
    p.classes.assign(p.lines.size(), LINE_OTHER);
    Reading r{k, p};
    for (std::size_t i = 0; i < p.lines.size() && !p.error; ++i) {
        if (r.joining && r.open != NONE) {
            p.classes[i] = LINE_MORE;
            p.entries[r.open].last = i;
            note_joining(r, i, p.lines[i].text, r.in_quote);
        } else {
            read_line(r, i);
        }
    }
    if (!p.error && r.joining && r.in_quote) fail(p, p.lines.size() - 1, "a quote is not closed");
    if (r.joining && r.open != NONE) p.entries[r.open].joins_at_end = true;
    return p;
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
std::string git_value(const Parsed& p, const Entry& e) {
    std::string out;
    bool quoted = false;
    std::size_t spaces = 0;
    for (std::size_t n = e.first; n <= e.last; ++n) {
        std::string_view v = p.lines[n].text;
        if (n == e.first)
            v = e.value_begin == NONE ? "" : v.substr(std::min(e.value_begin, v.size()));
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
std::string systemd_value(const Parsed& p, const Entry& e) {
    std::string out;
    for (std::size_t n = e.first; n <= e.last; ++n) {
        if (p.classes[n] == LINE_COMMENT) continue;
        std::string_view v = p.lines[n].text;
        if (n == e.first) v = v.substr(std::min(e.value_begin, v.size()));
        if (n < e.last) {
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
std::string configparser_value(const Parsed& p, const Entry& e) {
    std::string out(
        trim(p.lines[e.first].text.substr(std::min(e.value_begin, p.lines[e.first].text.size()))));
    for (std::size_t n = e.first + 1; n <= e.last; ++n) {
        if (p.classes[n] == LINE_COMMENT) continue;
        out += '\n';
        out.append(trim(p.lines[n].text));
    }
    while (!out.empty() && (blank(out.back()) || out.back() == '\n'))
        out.pop_back();
    return out;
}

std::string value_of(const Parsed& p, const FileKindRecord& k, const Entry& e) {
    switch (k.values) {
    case VALUES_GIT: return git_value(p, e);
    case VALUES_SYSTEMD: return systemd_value(p, e);
    case VALUES_CONFIGPARSER: return configparser_value(p, e);
    default: break;
    }
    return plain_value(k, p.lines[e.first].text, e.value_begin);
}

// ---- matching ---------------------------------------------------------------

// Git folds the section's name but not a subsection's ("remote \"Origin\"").
bool section_matches(const FileKindRecord& k, std::string_view name, std::string_view wanted) {
    if (k.values != VALUES_GIT) return same_text(name, wanted, k.sections_fold_case);
    std::size_t sub = name.find_first_of(" \t\"");
    std::size_t wanted_sub = wanted.find_first_of(" \t\"");
    if (!same_text(name.substr(0, sub), wanted.substr(0, wanted_sub), true)) return false;
    if (sub == NONE || wanted_sub == NONE) return sub == wanted_sub;
    return same_text(name.substr(sub), wanted.substr(wanted_sub), false);
}

// ---- the edit ---------------------------------------------------------------

// Lines first to last (last + 1 == first: an insertion before first) become text.
struct Change {
    std::size_t first, last_plus_one;
    std::string text;
};

struct Pass {
    const Parsed& p;
    const FileKindRecord& k;
    const KeyEdit& edit;
    KeyReport& report;
    std::vector<int> sections;       // headers of the section (sectioned kinds)
    std::vector<const Entry*> found; // its matching keys, in file order
    std::vector<Change> changes;
    std::string eol; // the file's line end
};

bool in_section(const Pass& s, int section) {
    if (s.k.key_rule != KEYS_SECTIONED) return true;
    return std::find(s.sections.begin(), s.sections.end(), section) != s.sections.end();
}

void mark_changed(Pass& s, std::size_t first, std::size_t last_plus_one) {
    for (std::size_t n = first; n < last_plus_one; ++n)
        s.report.changed_lines.push_back(n + 1);
}

void replace_lines(Pass& s, std::size_t first, std::size_t last_plus_one, std::string text) {
    mark_changed(s, first, last_plus_one);
    s.changes.push_back({first, last_plus_one, std::move(text)});
}

// The blanks and separator between key and value of a line of the kind:
// those of model, or the kind's own.
std::string key_line(const Pass& s, const Entry* model) {
    std::string indent = s.k.new_key_indent, form = s.k.new_key_form;
    if (model) {
        std::string_view t = s.p.lines[model->first].text;
        indent = std::string(t.substr(0, model->key_begin));
        if (model->value_begin != NONE && model->value_begin > model->key_end) {
            std::string_view between =
                t.substr(model->key_end, std::min(model->value_begin, t.size()) - model->key_end);
            if (!trim(between).empty()) form = std::string(between);
        }
    }
    return indent + s.edit.key + form + encode_value(s.k, s.edit.value);
}

// The text that replaces a key's lines: its line up to the value, the new value.
std::string replaced_key(const Pass& s, const Entry& e) {
    std::string_view t = s.p.lines[e.first].text;
    std::string head;
    // A key with no separator, or only blanks where the value would begin with '='.
    bool bare = e.value_begin == NONE || e.value_begin <= e.key_end ||
                (s.edit.value[0] == '=' &&
                 trim(t.substr(e.key_end, std::min(e.value_begin, t.size()) - e.key_end)).empty());
    if (bare) {
        head = std::string(t.substr(0, e.key_end)) + s.k.new_key_form;
    } else {
        std::size_t at = std::min(e.value_begin, t.size());
        head = std::string(t.substr(0, at));
        // "key =" with nothing after it: a blank as before the separator.
        if (at == t.size() && at >= 2 && blank(t[at - 2]) && !blank(t[at - 1])) head += ' ';
    }
    // An inline comment stays, with the blanks before it.
    std::string tail;
    std::size_t comment = e.value_begin == NONE ? NONE : comment_at(s.k, t, e.value_begin);
    if (comment != NONE && e.first == e.last) {
        std::size_t from = comment;
        while (from > e.value_begin && blank(t[from - 1]))
            --from;
        tail = std::string(t.substr(from == comment ? comment : from));
        if (from == comment) tail = " " + tail;
    }
    return head + encode_value(s.k, s.edit.value) + tail + std::string(s.p.lines[e.last].end);
}

// Text that starts on a line of its own after line `after` (NONE: the top).
std::string after_line(const Pass& s, std::size_t after, std::string body) {
    bool open_end = after != NONE && s.p.lines[after].end.empty();
    return open_end ? s.eol + body : body + s.eol;
}

void insert_after(Pass& s, std::size_t after, std::string body) {
    std::size_t at = after == NONE ? 0 : after + 1;
    s.report.added_at = at + 1;
    s.changes.push_back({at, at, after_line(s, after, std::move(body))});
    if (after != NONE && s.p.lines[after].end.empty()) s.report.changed_lines.push_back(after + 1);
}

const Entry* last_entry_of(const Pass& s, int section) {
    const Entry* last = nullptr;
    for (const Entry& e : s.p.entries)
        if (s.k.key_rule != KEYS_SECTIONED || e.section == section) last = &e;
    return last;
}

void add_section(Pass& s) {
    const std::vector<SourceLine>& lines = s.p.lines;
    std::string text;
    if (!lines.empty()) {
        if (lines.back().end.empty()) text += s.eol;
        if (!trim(lines.back().text).empty()) text += s.eol;
        s.report.changed_lines.push_back(lines.back().end.empty() ? lines.size() : 0);
        if (s.report.changed_lines.back() == 0) s.report.changed_lines.pop_back();
    }
    const Entry* model = s.p.entries.empty() ? nullptr : &s.p.entries.back();
    text += "[" + std::string(s.edit.section) + "]" + s.eol + key_line(s, model) + s.eol;
    s.report.added_at = lines.size() + 1;
    s.changes.push_back({lines.size(), lines.size(), text});
}

void add_key(Pass& s) {
    if (s.k.key_rule == KEYS_SECTIONED && s.sections.empty()) {
        add_section(s);
        return;
    }
    int section = s.k.key_rule == KEYS_SECTIONED ? s.sections.back() : -1;
    const Entry* last = last_entry_of(s, section);
    std::size_t after = last                ? last->last
                        : section >= 0      ? s.p.headers[static_cast<std::size_t>(section)].line
                        : s.p.lines.empty() ? NONE
                                            : s.p.lines.size() - 1;
    const Entry* model = last;
    if (!model) {
        for (int other : s.sections)
            if (const Entry* e = last_entry_of(s, other)) model = e;
        if (!model && !s.p.entries.empty()) model = &s.p.entries.back();
    }
    // A blank line ends a value that the last line would join to the new key.
    insert_after(s, after, (last && last->joins_at_end ? s.eol : "") + key_line(s, model));
}

void do_set(Pass& s) {
    if (s.found.empty()) {
        add_key(s);
        return;
    }
    const Entry& target = *s.found.back();
    replace_lines(s, target.first, target.last + 1, replaced_key(s, target));
    if (!s.edit.all) return;
    for (const Entry* e : s.found)
        if (e != &target) replace_lines(s, e->first, e->last + 1, "");
}

void do_del(Pass& s) {
    if (s.edit.key) {
        for (const Entry* e : s.found)
            replace_lines(s, e->first, e->last + 1, "");
        return;
    }
    for (int section : s.sections) {
        std::size_t first = s.p.headers[static_cast<std::size_t>(section)].line;
        std::size_t next = static_cast<std::size_t>(section) + 1 < s.p.headers.size()
                               ? s.p.headers[static_cast<std::size_t>(section) + 1].line
                               : s.p.lines.size();
        replace_lines(s, first, next, "");
    }
}

// The marker of the file's first comment line, else the kind's.
std::string comment_marker(const Pass& s) {
    if (s.edit.marker) return s.edit.marker;
    if (s.k.key_rule != KEYS_FIRST_WORD)
        for (std::size_t n = 0; n < s.p.lines.size(); ++n)
            if (s.p.classes[n] == LINE_COMMENT) return std::string(1, trim(s.p.lines[n].text)[0]);
    return s.k.default_marker;
}

void do_comment(Pass& s) {
    std::string marker = comment_marker(s);
    for (const Entry* e : s.found) {
        std::string text;
        for (std::size_t n = e->first; n <= e->last; ++n) {
            const SourceLine& line = s.p.lines[n];
            text += marker;
            if (!line.text.empty() && !blank(line.text[0])) text += ' ';
            text.append(line.text);
            text.append(line.end);
        }
        replace_lines(s, e->first, e->last + 1, text);
    }
}

// Lines from..to-1 of the source, as one stretch of its bytes.
void append_lines(std::string& out, const std::vector<SourceLine>& lines, std::size_t from,
                  std::size_t to) {
    if (from >= to) return;
    const char* begin = lines[from].text.data();
    const SourceLine& last = lines[to - 1];
    const char* end =
        last.end.empty() ? last.text.data() + last.text.size() : last.end.data() + last.end.size();
    out.append(begin, static_cast<std::size_t>(end - begin));
}

std::string apply_changes(const Pass& s, std::size_t size) {
    std::vector<Change> changes = s.changes;
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.first < b.first; });
    std::string out;
    out.reserve(size + 256);
    std::size_t n = 0;
    for (const Change& c : changes) {
        append_lines(out, s.p.lines, n, c.first);
        n = std::max(n, c.first);
        out += c.text;
        n = std::max(n, c.last_plus_one);
    }
    append_lines(out, s.p.lines, n, s.p.lines.size());
    return out;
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

int edit_keys(std::string_view text, const FileKindRecord& kind, const KeyEdit& edit,
              std::string& out, KeyReport& report) {
    report = KeyReport{};
    out.clear();
    bool bom = text.starts_with(BOM);
    if (bom) text.remove_prefix(BOM.size());
    Parsed p = parse(text, kind);
    if (p.error) {
        report.error_line = p.error_line;
        report.error = p.error;
        return -1;
    }
    Pass s{p, kind, edit, report, {}, {}, {}, "\n"};
    for (const SourceLine& line : p.lines)
        if (!line.end.empty()) {
            s.eol = std::string(line.end);
            break;
        }
    if (kind.key_rule == KEYS_SECTIONED && edit.section)
        for (std::size_t h = 0; h < p.headers.size(); ++h)
            if (section_matches(kind, p.headers[h].name, edit.section))
                s.sections.push_back(static_cast<int>(h));
    report.section_found = kind.key_rule != KEYS_SECTIONED || !s.sections.empty();
    if (edit.key)
        for (const Entry& e : p.entries)
            if (in_section(s, e.section) &&
                same_text(p.lines[e.first].text.substr(e.key_begin, e.key_end - e.key_begin),
                          edit.key, kind.keys_fold_case)) {
                s.found.push_back(&e);
                report.values.push_back(value_of(p, kind, e));
            }
    switch (edit.verb) {
    case VERB_GET: break;
    case VERB_SET: do_set(s); break;
    case VERB_DEL: do_del(s); break;
    case VERB_COMMENT: do_comment(s); break;
    }
    if (edit.verb == VERB_GET) return 0; // the text stays as it is
    if (bom) out = BOM;
    out += apply_changes(s, text.size());
    return 0;
}

} // namespace sedit
