// sedit engine: one pass from the source to the output that finds the
// requested section, keyword or command line and applies the action to it,
// or adds what is missing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "sedit/file_io.h"
#include "sedit/file_kind.h"
#include "sedit/sedit.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"

namespace sedit {

namespace {

enum Action : int {
    ACT_REPORT,  // 'l'
    ACT_STORE,   // 'p'
    ACT_DISABLE, // "disable"
    ACT_ADD,     // 'r'
    ACT_COMMENT, // 'c'
    ACT_REPLACE, // 's'
    ACT_ERASE,   // "erase"
    ACT_DISPLAY, // "display"
    ACT_MAKE,    // 'm'
    ACT_PLAIN,   // anything else
    ACT_COUNT
};

// Actions named by their whole word, letter case ignored.
constexpr text::KeywordEntry<Action> WORD_ACTION_ENTRIES[] = {
    {"disable", ACT_DISABLE},
    {"erase", ACT_ERASE},
    {"display", ACT_DISPLAY},
};
constexpr auto WORD_ACTIONS = text::keyword_words(WORD_ACTION_ENTRIES);
constexpr auto WORD_ACTION_KINDS = text::keyword_handlers(WORD_ACTION_ENTRIES);

// Actions named by their first letter, either case.
struct LetterAction {
    char letter;
    Action action;
};
constexpr LetterAction LETTER_ACTIONS[] = {
    {'L', ACT_REPORT},  {'P', ACT_STORE},   {'R', ACT_ADD},
    {'C', ACT_COMMENT}, {'S', ACT_REPLACE}, {'M', ACT_MAKE},
};

bool is_punct(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

Action classify_action(const char* action) {
    std::int16_t i = text::find_keyword(action, WORD_ACTIONS);
    if (i >= 0) return WORD_ACTION_KINDS[static_cast<std::size_t>(i)];
    for (const LetterAction& entry : LETTER_ACTIONS)
        if (text::upper_case(action[0]) == entry.letter) return entry.action;
    return ACT_PLAIN;
}

// The state of one pass.
struct Edit {
    const SeditRequest& req;
    const FileKindRecord& rec; // the kind's rules
    const char* marker;        // comment marker of the kind
    Action action;
    LineReader& src;
    LineWriter& out;
    Line line; // the line in hand: a whole physical line
};

void progress(const Edit& e, const char* format, const char* a, const char* b = "",
              const char* c = "") {
    if (e.req.show_progress) print_out(pc::CONSOLE_STDOUT, format, a, b, c);
}

// Text made by the editor for a new line: the file's own line end.
void emit_added(Edit& e, std::string_view text) {
    edit_report().changed = true;
    e.out.set_crlf(e.src.crlf());
    e.out.write_text(text);
}

// Text that replaces the found line: that line's own line end.
void emit_edited(Edit& e, std::string_view text) {
    if (text != e.line.view()) edit_report().changed = true;
    e.out.set_crlf(e.line.has_newline() ? e.line.had_cr : e.src.crlf());
    e.out.write_text(text);
    e.out.set_crlf(e.src.crlf());
}

// Every added line begins on a line of its own.
void start_new_line(Edit& e) {
    e.out.set_crlf(e.src.crlf());
    if (!e.out.at_line_start()) e.out.write_text("\n");
}

// Hides an INI comment (from the first ';') from a line's test; undone on scope exit.
class CommentCut {
  public:
    CommentCut(Line& line, bool active) {
        if (active) at_ = static_cast<char*>(std::memchr(line.text.data(), ';', line.length()));
        if (at_) *at_ = '\0';
    }
    ~CommentCut() {
        if (at_) *at_ = ';';
    }
    CommentCut(const CommentCut&) = delete;
    CommentCut& operator=(const CommentCut&) = delete;

  private:
    char* at_ = nullptr;
};

// ---- section search ---------------------------------------------------------

// [name] (after leading white space, before any ';') naming the section.
bool is_section_header(Line& line, const char* section) {
    CommentCut cut(line, true);
    const char* p = text::skip_space(line.text.c_str());
    if (*p != '[') return false;
    const char* name = p + 1;
    const char* close = std::strchr(name, ']');
    if (!close) return false;
    std::size_t length = static_cast<std::size_t>(close - name);
    if (std::strlen(section) != length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (text::upper_case(name[i]) != text::upper_case(section[i])) return false;
    return true;
}

// Copies the lines before the section's header; the header itself is copied
// too unless the whole section is to go.
bool find_section(Edit& e, bool whole_section) {
    for (;;) {
        // Only a line whose first non-blank character is '[' can be a header.
        e.src.pass_lines_not_starting_with('[', e.out);
        if (!e.src.read_line(e.line)) return false;
        bool found = is_section_header(e.line, e.req.section);
        if (!found || !whole_section) e.out.write_line(e.line);
        if (found) {
            progress(e, "Found Section: %s\n", e.line.text.c_str());
            edit_report().section_found = true;
            return true;
        }
    }
}

// ---- line tests -------------------------------------------------------------

// Case-folded compare of pattern at text; a white-space pattern character
// matches any white-space character when space_matches_space.
bool matches_at(const char* text, std::string_view pattern, bool space_matches_space) {
    for (char pc : pattern) {
        char tc = *text++;
        if (tc == '\0') return false;
        if (space_matches_space && text::is_space(pc) && text::is_space(tc)) continue;
        if (text::upper_case(tc) != text::upper_case(pc)) return false;
    }
    return true;
}

// The name part of key=name against the line's value text.
bool name_matches(const char* value_text, const char* name) {
    std::string_view whole(name);
    while (!whole.empty() && text::is_space(whole.back()))
        whole.remove_suffix(1);
    std::size_t plus = whole.find('+');
    std::string_view head = whole.substr(0, plus);
    if (!matches_at(value_text, head, false)) return false;
    if (plus == std::string_view::npos) return true;
    std::string_view tail = whole.substr(plus + 1);
    for (const char* s = value_text + head.size(); *s != '\0'; ++s)
        if (matches_at(s, tail, false)) return true;
    return tail.empty();
}

// INI and CONFIG: the separator after the line's key, or -1.
long key_test(const Edit& e, const char* line) {
    const char* p = text::skip_space(line);
    const char* first = p;
    const char* k = e.req.keyword;
    while (*k != '\0' && *p != '\0' && *k != '=' && *p != '=' &&
           text::upper_case(*k) == text::upper_case(*p)) {
        ++k;
        ++p;
    }
    if (*k != '\0' && *k != '=') return -1;
    if (e.rec.key_rule == KEYS_FIRST_WORD) {
        // The key need only begin the first word; blanks may stand around '='.
        while (*p != '\0' && *p != '=' && !text::is_space(*p))
            ++p;
        if (*p != '=') {
            p = text::skip_space(p);
            if (*p != '=' && p > first) --p;
        }
    }
    if (*p != '=' && *p != ' ' && *p != '\t') return -1;
    const char* name = std::strchr(e.req.keyword, '=');
    if (name && !name_matches(text::skip_space(p + 1), name + 1)) return -1;
    return p - line;
}

// BATCH: segments of the pattern between '+' found in order, leftmost first.
long command_test(const Edit& e, const char* line) {
    const char* start = text::skip_space(line);
    const char* p = start;
    std::string_view pattern(e.req.keyword);
    for (;;) {
        std::size_t plus = pattern.find('+');
        std::string_view segment = pattern.substr(0, plus);
        if (!segment.empty()) {
            while (*p != '\0' && !matches_at(p, segment, true))
                ++p;
            if (*p == '\0') return -1;
            p += segment.size();
        }
        if (plus == std::string_view::npos) break;
        pattern.remove_prefix(plus + 1);
    }
    // The first character, or the last of the leading white space.
    return start > line ? start - line - 1 : 0;
}

// The found position of a matching line, or -1.
long test_line(Edit& e) {
    if (e.rec.key_rule == KEYS_SECTIONED) {
        CommentCut cut(e.line, true);
        return key_test(e, e.line.text.c_str());
    }
    const char* line = e.line.text.c_str();
    const char* first = text::skip_space(line);
    if (text::word_is(first, "rem")) return -1;
    if (e.rec.key_rule == KEYS_COMMAND_PATTERN) return *first == ':' ? -1 : command_test(e, line);
    return key_test(e, line);
}

// ---- the found line ---------------------------------------------------------

std::string_view content_of(const Edit& e) {
    std::string_view line = e.line.view();
    return line.substr(0, line.size() - (e.line.has_newline() ? 1 : 0));
}

std::string line_end_of(const Edit& e) {
    return e.line.has_newline() ? "\n" : "";
}

// The part of the found line that a replacement keeps: for a key, the line up
// to and including its separator. Where blanks and then '=' follow the key
// ("port = 9090"), the '=' and the blanks after it belong to the prefix too,
// so that the line stays key, '=' and value.
std::string prefix_of(const Edit& e, long found) {
    const std::string& line = e.line.text;
    if (e.rec.key_rule == KEYS_COMMAND_PATTERN)
        return line.substr(0, text::skip_space(line.c_str()) - line.c_str());
    if (found == 0) return {};
    std::size_t end = static_cast<std::size_t>(found);
    std::size_t eq = end;
    while (eq < line.size() && text::is_space(line[eq]) && line[eq] != '\n')
        ++eq;
    bool blanks_before = eq > end || (line[end] == '=' && text::is_space(line[end - 1]));
    if (blanks_before && eq < line.size() && line[eq] == '=') {
        end = eq + 1;
        while (end < line.size() && text::is_space(line[end]) && line[end] != '\n')
            ++end;
        return line.substr(0, end);
    }
    return line.substr(0, end + 1);
}

std::string replacement_line(const Edit& e, long found) {
    return prefix_of(e, found) + e.req.value + line_end_of(e);
}

int found_unchanged(Edit& e, long) {
    e.out.write_line(e.line);
    return 0;
}

int found_report(Edit& e, long) {
    e.out.write_line(e.line);
    return 1;
}

int found_store(Edit& e, long) {
    e.out.write_line(e.line);
    return store_found_line(e.line.text.data(), e.line.length(), 1);
}

int found_display(Edit& e, long) {
    emit_edited(e, e.line.text);
    write_out(pc::CONSOLE_STDOUT, e.line.text.data(), e.line.length());
    return 0;
}

int found_disable(Edit& e, long) {
    std::string text = e.marker;
    if (!text::is_space(e.line.text[0])) text += ' ';
    text.append(e.line.text);
    emit_edited(e, text);
    return 0;
}

int found_erase(Edit&, long) {
    edit_report().changed = true;
    return 0;
}

// Is value (without a leading separator) already in the line?
bool value_present(std::string_view line, const char* value) {
    bool separated = is_punct(value[0]);
    std::string_view wanted(separated ? value + 1 : value);
    for (std::size_t i = 0; i + wanted.size() <= line.size(); ++i) {
        if (!matches_at(line.data() + i, wanted, false)) continue;
        std::size_t after = i + wanted.size();
        if (!separated || after == line.size() || text::is_space(line[after]) ||
            line[after] == value[0])
            return true;
    }
    return false;
}

int found_add(Edit& e, long) {
    std::string_view content = content_of(e);
    const char* value = e.req.value;
    if (value_present(content, value)) {
        emit_edited(e, e.line.text);
        return 0;
    }
    std::string text(content);
    if (is_punct(value[0])) {
        std::size_t end = text.size();
        while (end > 0 && text::is_space(text[end - 1]))
            --end;
        text.resize(end > 0 && text[end - 1] == value[0] ? end - 1 : end);
    } else if (text.empty() || !text::is_space(text.back())) {
        text += ' ';
    }
    text += value;
    text += line_end_of(e);
    progress(e, "Changed line: '%s'\n", text.c_str());
    emit_edited(e, text);
    return 0;
}

int found_comment(Edit& e, long found) {
    std::string commented = std::string(e.marker) + " ";
    commented.append(content_of(e));
    commented += " \n";
    progress(e, "Commented out line: '%s'\n", commented.c_str());
    std::string replacement = replacement_line(e, found);
    progress(e, "Added new line:     '%s'\n", replacement.c_str());
    emit_edited(e, commented + replacement);
    return 0;
}

int found_replace(Edit& e, long found) {
    std::string replacement = replacement_line(e, found);
    progress(e, "Added new line:     '%s'\n", replacement.c_str());
    emit_edited(e, replacement);
    return 0;
}

using FoundHandler = int (*)(Edit&, long);
constexpr std::array<FoundHandler, ACT_COUNT> FOUND_HANDLERS = {
    found_report,    // ACT_REPORT
    found_store,     // ACT_STORE
    found_disable,   // ACT_DISABLE
    found_add,       // ACT_ADD
    found_comment,   // ACT_COMMENT
    found_replace,   // ACT_REPLACE
    found_erase,     // ACT_ERASE
    found_display,   // ACT_DISPLAY
    found_unchanged, // ACT_MAKE
    found_unchanged, // ACT_PLAIN
};

int apply_found(Edit& e, long found) {
    if (e.action != ACT_REPORT && e.action != ACT_STORE)
        progress(e, "Found Line: '%s'\n", e.line.text.c_str());
    EditReport& report = edit_report();
    report.line_found = true;
    report.found_line = e.line.text;
    report.found_position = found;
    return FOUND_HANDLERS[e.action](e, found);
}

// ---- missing lines ----------------------------------------------------------

// key=value: the key up to the keyword's '='; the value after its own first
// '=', or without a leading separator.
std::string keyword_line(const Edit& e) {
    std::string_view keyword(e.req.keyword);
    std::string text(keyword.substr(0, keyword.find('=')));
    const char* value = e.req.value;
    if (const char* eq = std::strchr(value, '='))
        value = eq + 1;
    else if (is_punct(value[0]))
        ++value;
    return text + "=" + value + "\n";
}

void add_keyword_line(Edit& e, bool blank_line_after) {
    start_new_line(e);
    if (e.req.edit_mark) write_edit_mark(e.out);
    std::string text = keyword_line(e);
    if (blank_line_after) text += '\n';
    if (e.req.show_progress) {
        print_out(pc::CONSOLE_STDOUT, "%s %s: ", "Creating", "Keyword");
        write_out(pc::CONSOLE_STDOUT, text.data(), text.size());
    }
    emit_added(e, text);
}

void add_command_line(Edit& e) {
    start_new_line(e);
    if (e.req.edit_mark) write_edit_mark(e.out);
    progress(e, "%s %s: %s\n", "Creating", "Command", e.req.value);
    emit_added(e, std::string(e.req.value) + "\n");
}

int apply_missing(Edit& e) {
    switch (e.action) {
    case ACT_REPORT:
    case ACT_ERASE: return 0;
    case ACT_STORE: return store_found_line("", 0, 0);
    case ACT_DISABLE:
        progress(e, "%s not found, but disabling, ignoring: %s\n",
                 e.rec.key_rule == KEYS_COMMAND_PATTERN ? "Command" : "Keyword", e.req.keyword);
        return 0;
    case ACT_MAKE:
        if (e.rec.key_rule == KEYS_COMMAND_PATTERN)
            return 1; // the caller puts the command on the first line
        add_keyword_line(e, true);
        return 0;
    default:
        if (e.rec.key_rule == KEYS_COMMAND_PATTERN)
            add_command_line(e);
        else
            add_keyword_line(e, true);
        return 0;
    }
}

int add_section(Edit& e) {
    switch (e.action) {
    case ACT_STORE: return store_found_line("", 0, 0);
    case ACT_REPORT:
    case ACT_DISABLE:
    case ACT_ERASE: return 0;
    default: break;
    }
    start_new_line(e);
    emit_added(e, "\n");
    if (e.req.edit_mark) write_edit_mark(e.out);
    progress(e, "%s %s: [%s]\n", "Creating", "Section", e.req.section);
    emit_added(e, std::string("[") + e.req.section + "]\n");
    progress(e, "Adding Value: %s\n", e.req.value);
    add_keyword_line(e, false);
    return 0;
}

int scan_and_edit(Edit& e) {
    bool header_pending = false;
    while (e.src.read_line(e.line)) {
        if (e.rec.key_rule == KEYS_SECTIONED && e.line.text[0] == '[') {
            header_pending = true; // the next section begins: the keyword is missing
            break;
        }
        long found = test_line(e);
        if (found >= 0) return apply_found(e, found);
        e.out.write_line(e.line);
    }
    int result = apply_missing(e);
    if (header_pending) e.out.write_line(e.line);
    return result;
}

// Skips the lines of the section whose header was just read, up to the next
// header in column 1, which stays.
int drop_section(Edit& e) {
    edit_report().changed = true;
    while (e.src.read_line(e.line)) {
        if (e.line.text[0] == '[') {
            e.out.write_line(e.line);
            break;
        }
    }
    return 0;
}

// The edit mark's format with the date in place of its "%s" ("%%" is a '%').
std::string format_edit_mark(const char* format, const char* date) {
    std::string text;
    bool date_used = false;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && !date_used) {
            text += date;
            date_used = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

} // namespace

int store_found_line(const char* line, std::size_t length, int found) {
    if (receive_mode() == RECEIVE_STDOUT) {
        if (found) write_out(pc::CONSOLE_STDOUT, line, length);
        return found;
    }
    if (receive_mode() == RECEIVE_NONE) return found;
    const char* address = request().receive_address;
    if (!address) return found;
    std::uint32_t number = 0, segment = 0;
    bool has_segment = false;
    for (const char* p = address; *p != '\0'; ++p) {
        char c = *p;
        if (c == ':' && !has_segment) {
            segment = number & 0xFFFF;
            number = 0;
            has_segment = true;
            continue;
        }
        int digit = text::is_digit(c)        ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : 0;
        number = (number << 4) + static_cast<std::uint32_t>(digit);
    }
    pc::FarPtr target;
    if (has_segment) {
        target = pc::far_ptr(static_cast<std::uint16_t>(segment),
                             static_cast<std::uint16_t>(number & 0xFFFF));
    } else {
        // No segment: a linear address in the 1 MiB.
        if (number >= pc::MEMORY_SIZE) return found;
        target = pc::far_from_linear(pc::LinearAddr(number));
    }
    // The script's buffer holds a line of LINE_SIZE - 1 characters and a NUL.
    std::string stored(line, found ? std::min(length, LINE_SIZE - 1) : 0);
    stored += '\0';
    pc::copy_to_memory(target, stored.data(), stored.size());
    return found;
}

int store_found_line(const char* line, int found) {
    return store_found_line(line, found ? std::strlen(line) : 0, found);
}

void write_edit_mark(LineWriter& output) {
    const char* format = base::settings().edit_mark_format;
    if (format[0] == '\0') format = "added (%s) by MENU";
    pc::DosDate date = pc::dos_get_date();
    char date_text[16];
    std::snprintf(date_text, sizeof date_text, "%02d/%02d/%02d", date.month % 100, date.day % 100,
                  date.year % 100);
    std::string text = kind_record(request().kind).comment_marker;
    text += ' ';
    text += format_edit_mark(format, date_text);
    text += '\n';
    output.write_text(text);
}

int ends_with_newline(const char* text) {
    std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\n' ? 1 : 0;
}

int edit_file(LineReader& source, LineWriter& output, FileKind kind) {
    const SeditRequest& req = request();
    const FileKindRecord& rec = kind_record(kind);
    Edit e{req, rec, rec.comment_marker, classify_action(req.action), source, output, {}};
    edit_report() = EditReport{};
    if (source.skip_bom()) output.write_bom();
    output.set_crlf(source.crlf());
    bool sections = rec.key_rule == KEYS_SECTIONED;
    bool whole_section = sections && !req.keyword;
    int result;
    if (whole_section)
        result = find_section(e, true) ? drop_section(e) : 0;
    else if (sections && !find_section(e, false))
        result = add_section(e);
    else
        result = scan_and_edit(e);
    copy_lines(source, output);
    if (source.failed() || output.failed()) return -1;
    return result;
}

} // namespace sedit
