// The definition checker: loading with recorded line numbers and collected
// reports, then one pass over each menu block (through the menu parser on a
// scratch record) and each script block (through the command, condition and
// input word tables of the script engine).
#include "shell/checker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "base/definition_files.h"
#include "base/hooks.h"
#include "base/lockdown.h"
#include "base/settings.h"
#include "menus/menu.h"
#include "menus/menu_parser.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "script/conditions.h"
#include "script/input_commands.h"
#include "script/script.h"
#include "sedit/sedit.h"
#include "shell/options.h"
#include "shell/run_state.h"
#include "text/cp437.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace shell {

namespace {

enum TargetKind : int { TARGET_MENU = 0, TARGET_SCRIPT = 1 };
constexpr const char* TARGET_WORDS[] = {"menu", "script"};

// Where a report belongs: a slot and a stored line of it.
struct Place {
    int slot;
    std::int32_t line; // source line, from 1; 0: the file as a whole
};

struct Label {
    const char* name;
    std::size_t index; // body line
    bool reached;
};
struct Goto {
    std::string target;       // its own copy: an if line is checked in a scratch buffer
    std::size_t index;        // body line of the goto
    std::size_t window_start; // the first body line its search sees
    Place place;
};

struct Report {
    Place place;
    std::string message;
};

// One check: the reports, where the line being read stands, and the names
// of every block.
struct Checker {
    std::vector<Report> reports;
    std::array<std::string, base::MAX_DEFINITION_FILES> shown_names;
    std::array<bool, base::MAX_DEFINITION_FILES> utf8{}; // the file was read as UTF-8
    std::string main_name;
    bool loading = false;
    Place place{0, 0};
    std::vector<const char*> blocks[2]; // the name word of each menu and script block
    bool in_menu_line = false;          // a nested call comes from the menu word runscript
    bool lockdown_set = false;          // a line before set MENU_LOCKDOWN
    const char* (*set_line)(void*, const char*) = nullptr; // the run's top-level set
    void* set_line_context = nullptr;
};

// ---- reports ----

// "error: unknown 'LIST' word: 'WORDS' in 'LINE'": the parsers' report of an
// unknown word; *words gets WORDS, *rest the rest ("LIST' word ... LINE'"
// without WORDS).
bool unknown_word_report(std::string_view m, std::string_view* words, std::string* rest) {
    constexpr std::string_view HEAD = "error: unknown '";
    constexpr std::string_view MID = " word: '";
    constexpr std::string_view IN = "' in '";
    if (m.substr(0, HEAD.size()) != HEAD) return false;
    const std::size_t mid = m.find(MID);
    const std::size_t in = m.rfind(IN);
    if (mid == std::string_view::npos || in == std::string_view::npos || in < mid + MID.size())
        return false;
    *words = m.substr(mid + MID.size(), in - mid - MID.size());
    *rest = std::string(m.substr(0, mid)) + std::string(m.substr(in));
    return true;
}

// The parsers pass over an unknown word and then report each word of its
// arguments as unknown too; only the first report of such a run is kept.
bool continues_report(const Checker& c, Place place, std::string_view message) {
    if (c.reports.empty()) return false;
    const Report& last = c.reports.back();
    if (last.place.slot != place.slot || last.place.line != place.line) return false;
    std::string_view before, now;
    std::string before_rest, now_rest;
    if (!unknown_word_report(last.message, &before, &before_rest) ||
        !unknown_word_report(message, &now, &now_rest))
        return false;
    return before_rest == now_rest && before.size() > now.size() &&
           before.substr(before.size() - now.size()) == now;
}

void report(Checker& c, Place place, std::string_view message) {
    // A message box shows a line feed as a space; trailing ones are dropped.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    std::string text;
    for (char ch : message)
        text += ch == '\n' ? ' ' : ch;
    if (continues_report(c, place, text)) return;
    c.reports.push_back({place, std::move(text)});
}

std::string as_utf8(const std::string& cp437) {
    std::string out;
    for (const char ch : cp437) {
        char bytes[4];
        out.append(bytes, text::cp437_to_utf8(static_cast<unsigned char>(ch), bytes));
    }
    return out;
}

// Whether the file a slot was read from was read as UTF-8 (read again here:
// the reader keeps only the CP437 text).
bool read_as_utf8(int slot) {
    pc::DosTextReader reader;
    if (reader.open(base::definition_files().path[slot]) != 0) return false;
    text::Utf8Fit fit = text::UTF8_ASCII;
    std::vector<char> buffer(4096);
    for (std::size_t n; (n = reader.read_line(buffer.data(), buffer.size())) > 0;)
        fit = text::utf8_fit_join(fit, text::utf8_fit(buffer.data(), n));
    return base::read_as_utf8(fit);
}

// "file:line: message" lines in file order (files in slot order).
std::vector<std::string> format_reports(Checker& c) {
    std::stable_sort(c.reports.begin(), c.reports.end(), [](const Report& a, const Report& b) {
        return a.place.slot != b.place.slot ? a.place.slot < b.place.slot
                                            : a.place.line < b.place.line;
    });
    std::vector<std::string> lines;
    for (const Report& r : c.reports) {
        const bool in_slot = r.place.slot >= 0 && r.place.slot < base::MAX_DEFINITION_FILES;
        std::string line = in_slot ? c.shown_names[static_cast<std::size_t>(r.place.slot)] : "";
        if (line.empty()) line = c.main_name;
        if (r.place.line > 0) line += ":" + std::to_string(r.place.line);
        // The stored text is CP437: a file read as UTF-8 gets its own bytes back.
        if (in_slot && c.utf8[static_cast<std::size_t>(r.place.slot)])
            lines.push_back(line + ": " + as_utf8(r.message));
        else
            lines.push_back(line + ": " + r.message);
    }
    return lines;
}

void report_message(void* context, const char* text) {
    Checker& c = *static_cast<Checker*>(context);
    Place place = c.place;
    if (c.loading) {
        int slot = 0;
        std::int32_t line = 0;
        place = base::load_position(&slot, &line) ? Place{slot, line} : Place{-1, 0};
    }
    report(c, place, text);
}

// The plain word at p as a string.
std::string word_at(const char* p) {
    p = text::skip_space(p);
    return std::string(p, static_cast<std::size_t>(text::skip_to_space(p) - p));
}

bool is_substituted(const char* p) {
    p = text::skip_space(p);
    for (const char* e = text::skip_to_space(p); p < e; ++p)
        if (*p == '$' || *p == '%') return true;
    return false;
}

// A menu or script named by the first word at name is defined somewhere.
// A name with a substitution is taken as found only where a run
// substitutes it (substituted: item actions and script lines, not hotkey
// targets or the menu word runscript).
void check_target(Checker& c, TargetKind kind, const char* name, Place place,
                  bool substituted = true) {
    name = text::skip_space(name);
    if (*name == '\0' || (substituted && is_substituted(name))) return;
    for (const char* defined : c.blocks[kind])
        if (text::word_is(defined, name)) return;
    report(c, place,
           std::string("error: no ") + TARGET_WORDS[kind] + " block defines: " + word_at(name));
}

int record_nested(void* context, const char* mode_word, const char* name) {
    Checker& c = *static_cast<Checker*>(context);
    const int kind = text::word_is(mode_word, "script") ? TARGET_SCRIPT : TARGET_MENU;
    if (c.in_menu_line && *text::skip_space(name != nullptr ? name : "") == '\0') {
        report(c, c.place, "error: runscript without a script name");
        return 0;
    }
    check_target(c, static_cast<TargetKind>(kind), name != nullptr ? name : "", c.place,
                 !c.in_menu_line);
    return 0;
}

// ---- words of any line ----

// The MENU_ names the program reads; a set of any other is a typing mistake.
constexpr std::string_view KNOWN_MENU_NAMES[] = {
    "MENU_ALIGN",
    "MENU_AUDIT",
    "MENU_COLOURS",
    "MENU_ENCODING",
    "MENU_ESC_DELAY_MS",
    "MENU_FILE",
    "MENU_IDLE_TIMEOUT",
    "MENU_LOCKDOWN",
    "MENU_MOUSE",
    "MENU_PRESENTER",
    "MENU_TERMINAL_PIXELS",
    "MENU_HEADLESS_ATTRS",
    "MENU_HEADLESS_CLOCK",
    "MENU_HEADLESS_DUMP",
    "MENU_HEADLESS_ESC_LIMIT",
    "MENU_HEADLESS_KEYS",
    "MENU_HEADLESS_KEYS_FILE",
    "MENU_HEADLESS_MOUSE",
    "MENU_HEADLESS_PNG",
    "MENU_HEADLESS_TRACE",
};

bool same_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::lower_case(a[i]) != text::lower_case(b[i])) return false;
    return true;
}

bool known_menu_name(std::string_view name) {
    for (std::string_view known : KNOWN_MENU_NAMES)
        if (same_folded(name, known)) return true;
    // MENU_DRIVE_A ... MENU_DRIVE_Z
    return name.size() == 12 && same_folded(name.substr(0, 11), "MENU_DRIVE_") &&
           text::is_alpha(name[11]);
}

// A line that stores into or removes the variable whose name is the first
// word at p: a set of an unknown MENU_ name, and any change of MENU_LOCKDOWN
// once a line has set it (lock-down cannot be switched off).
void check_variable_change(Checker& c, const char* p, Place place, bool is_set) {
    p = text::skip_space(p);
    if (*p == '\0' || is_substituted(p)) return;
    std::string name = word_at(p);
    if (const std::size_t bracket = name.find('['); bracket != std::string::npos)
        name.resize(bracket);
    if (is_set && name.size() > 5 && same_folded(std::string_view(name).substr(0, 5), "MENU_") &&
        !known_menu_name(name))
        report(c, place, "warning: set of an unknown MENU_ variable: " + name);
    if (!same_folded(name, "MENU_LOCKDOWN")) return;
    if (c.lockdown_set)
        report(c, place,
               "warning: this line changes MENU_LOCKDOWN after it was set: "
               "lock-down cannot be switched off");
    if (is_set) c.lockdown_set = true;
}

// Faults a run passes over without a word: an unterminated quote, which
// takes the rest of the line as one word, and the hotkeys F10 to F12,
// which are read as F1.
void check_line_words(Checker& c, const char* line, Place place) {
    bool hotkey_word = false;
    for (const char* p = text::skip_space(line); *p != '\0'; p = text::skip_space(p)) {
        if (*p == '"' && std::strchr(p + 1, '"') == nullptr) {
            report(c, place,
                   std::string("warning: unterminated quote takes the rest of the line: ") + p);
            return;
        }
        const std::string word = word_at(p);
        if (hotkey_word && word.size() >= 3 && (word[0] == 'F' || word[0] == 'f') &&
            text::is_digit(word[1]) && text::is_digit(word[2]))
            report(c, place,
                   "warning: hotkey " + word + " is read as F" + word[1] +
                       ": hotkeys go from F1 to F9");
        hotkey_word = same_folded(word, "hotkey");
        p = text::skip_word(p);
    }
}

// ---- loading ----

Place place_in(int slot, std::size_t stored_index) {
    const std::span<const std::int32_t> numbers = base::stored_line_numbers(slot);
    return {slot, stored_index < numbers.size() ? numbers[stored_index] : 0};
}

std::string place_text(const Checker& c, Place place) {
    const std::string& name = c.shown_names[static_cast<std::size_t>(place.slot)];
    return (name.empty() ? c.main_name : name) + ":" + std::to_string(place.line);
}

// Menu and script blocks start at lines whose first word is menu or script.
// A second block of a name is never used: a run takes the first. Lines of a
// file before its first block that are neither include nor set are dropped
// by a run.
void index_blocks(Checker& c) {
    const base::DefinitionFiles& files = base::definition_files();
    std::vector<Place> first_places[2];
    for (int b = 0; b < files.count; ++b) {
        bool in_block = false;
        std::size_t index = 0;
        for (const char* line = files.text[b]; *line != '\0';
             line += std::strlen(line) + 1, ++index) {
            int kind = -1;
            if (text::word_is(line, "menu")) kind = TARGET_MENU;
            if (text::word_is(line, "script")) kind = TARGET_SCRIPT;
            if (kind < 0) {
                if (!in_block)
                    report(c, place_in(b, index),
                           std::string("error: unknown word outside a menu or script: ") + line);
                continue;
            }
            in_block = true;
            const char* name = text::next_word(line);
            std::vector<const char*>& known = c.blocks[kind];
            for (std::size_t i = 0; i < known.size(); ++i)
                if (*name != '\0' && text::word_is(known[i], name)) {
                    report(c, place_in(b, index),
                           std::string("warning: ") + TARGET_WORDS[kind] + " " + word_at(name) +
                               " is defined again; a run uses the first, at " +
                               place_text(c, first_places[kind][i]));
                    break;
                }
            known.push_back(name);
            first_places[kind].push_back(place_in(b, index));
        }
    }
}

// A top-level set line: checked as a script's set is, then run (unless it
// sets a variable the run guards: the checker itself is not locked down).
const char* check_top_level_set(void* context, const char* statement) {
    Checker& c = *static_cast<Checker*>(context);
    int slot = 0;
    std::int32_t line = 0;
    const Place place = base::load_position(&slot, &line) ? Place{slot, line} : Place{-1, 0};
    check_variable_change(c, statement, place, true);
    const std::string name = word_at(statement);
    for (const char* guarded : base::GUARDED_NAMES)
        if (same_folded(name, guarded)) return "";
    return c.set_line != nullptr ? c.set_line(c.set_line_context, statement) : "";
}

bool ends_block(const char* line) {
    return *line == '\0' || text::find_keyword(line, base::RUN_MODE_WORDS) >= 0;
}

const char* following(const char* line) {
    return line + std::strlen(line) + 1;
}

// The lines of one block: its header, its body lines and their source lines.
struct Block {
    int slot;
    const char* header;
    std::size_t header_index; // stored line number of the header in its slot
};

Place place_of(const Block& b, std::size_t stored_index) {
    const std::span<const std::int32_t> numbers = base::stored_line_numbers(b.slot);
    return {b.slot, stored_index < numbers.size() ? numbers[stored_index] : 0};
}

// ---- menus ----

// Item words that name what they run.
constexpr std::pair<std::uint16_t, const char*> ITEM_ACTION_WORDS[] = {
    {menus::ITEM_EXECUTE, "execute"}, {menus::ITEM_MENU, "menu"}, {menus::ITEM_SCRIPT, "script"}};

// The items a line added are the last ones of the ring.
void check_new_items(Checker& c, const menus::Menu& menu, int before, Place place) {
    if (menu.items == nullptr) return;
    const menus::MenuItem* item = menu.items;
    for (int i = 0; i < before; ++i)
        item = item->next;
    for (int i = before; i < menu.item_count; ++i, item = item->next) {
        const char* action = menus::action_text(*item);
        const bool named = action != nullptr && *text::skip_space(action) != '\0';
        for (const auto& [flag, word] : ITEM_ACTION_WORDS)
            if ((item->flags & flag) && !named)
                report(c, place, std::string("error: item word ") + word + " without a name");
        if ((item->flags & menus::ITEM_MENU) && named) check_target(c, TARGET_MENU, action, place);
        if ((item->flags & menus::ITEM_SCRIPT) && named)
            check_target(c, TARGET_SCRIPT, action, place);
        if (item->hotkey != 0) {
            if (item->hotkey_target[0] == '\0')
                report(c, place, "error: hotkey without a target menu");
            else
                check_target(c, TARGET_MENU, item->hotkey_target, place, false);
        }
    }
}

void check_new_hotkeys(Checker& c, const menus::Menu& menu, const menus::MenuHotkey* before,
                       Place place) {
    for (const menus::MenuHotkey* h = menu.hotkeys; h != nullptr && h != before; h = h->next) {
        if (h->target[0] == '\0')
            report(c, place, "error: hotkey without a target menu");
        else
            check_target(c, TARGET_MENU, h->target, place, false);
    }
}

// One menu line through the menu parser; what it reports belongs to the line.
void check_menu_line(Checker& c, menus::Menu& menu, const char* words, Place place) {
    c.place = place;
    check_line_words(c, words, place);
    const int items_before = menu.item_count;
    const menus::MenuHotkey* hotkeys_before = menu.hotkeys;
    c.in_menu_line = true;
    menus::parse_menu_words(words, menu);
    c.in_menu_line = false;
    check_new_items(c, menu, items_before, place);
    check_new_hotkeys(c, menu, hotkeys_before, place);
    // The menu word set: a statement as a script's set line is.
    if (text::word_is(words, "set")) check_variable_change(c, text::next_word(words), place, true);
}

void check_menu(Checker& c, const Block& b) {
    menus::Menu menu{};
    const Place header = place_of(b, b.header_index);
    check_menu_line(c, menu, text::next_word(text::next_word(b.header)), header);
    std::size_t index = b.header_index + 1;
    for (const char* line = following(b.header); !ends_block(line); line = following(line), ++index)
        check_menu_line(c, menu, line, place_of(b, index));
    c.place = header;
    menus::layout_menu(menu);
    menus::free_menu(menu);
}

// ---- scripts ----

struct ScriptWalk {
    Checker& checker;
    Block block;
    std::size_t index;                     // body line being checked
    std::vector<std::size_t> block_starts; // first lines of the if blocks open here
    std::vector<Place> block_places;       // their if lines
    std::vector<Label> labels;
    std::vector<Goto> gotos;
    std::vector<std::string> later_gotos; // targets of gotos after a line's first command
    bool dynamic_goto = false;
};

void check_statement(ScriptWalk& w, const char* p);

std::size_t window_start(const ScriptWalk& w) {
    return w.block_starts.empty() ? 0 : w.block_starts.back();
}

// The end of the modifiers after a braced reference (:e, :h, :r, :N).
const char* skip_modifiers(const char* p) {
    while (p[0] == ':' && (p[1] == 'e' || p[1] == 'h' || p[1] == 'r' || text::is_digit(p[1]))) {
        ++p;
        while (text::is_digit(*p) || *p == 'e' || *p == 'h' || *p == 'r')
            ++p;
    }
    return p;
}

// The text with each variable reference (${name}, %name%, $name) made the
// word 0: a run fills them in, so an operand that a variable gives must stay
// an operand here whatever the variable will hold. Escapes ($$, %%, {$...},
// '...') are copied as they are.
// The placeholder text, and for each of its characters the offset of the
// text it stands for in the line as written (reports quote that).
struct Placeholders {
    std::string text;
    std::vector<std::size_t> raw; // one more than text: the end

    const char* shown(const char* raw_line, const char* p) const {
        const auto at = static_cast<std::size_t>(p - text.c_str());
        return raw_line + raw[at < raw.size() ? at : raw.size() - 1];
    }
};

Placeholders with_placeholders(const char* line) {
    Placeholders out;
    const char* p = line;
    auto take = [&](const char* from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            out.text += from[i];
            out.raw.push_back(static_cast<std::size_t>(from + i - line));
        }
    };
    auto stand_in = [&](const char* from) {
        out.text += '0';
        out.raw.push_back(static_cast<std::size_t>(from - line));
    };
    while (*p != '\0') {
        const char* close = nullptr;
        if ((p[0] == '$' || p[0] == '%') && p[1] == p[0]) {
            take(p, 2);
            p += 2;
        } else if ((p[0] == '\'' || (p[0] == '{' && (p[1] == '$' || p[1] == '%'))) &&
                   (close = std::strchr(p + 1, p[0] == '{' ? '}' : '\'')) != nullptr) {
            take(p, static_cast<std::size_t>(close + 1 - p));
            p = close + 1;
        } else if (p[0] == '$' && p[1] == '{' && (close = std::strchr(p, '}')) != nullptr) {
            stand_in(p);
            p = skip_modifiers(close + 1);
        } else if (p[0] == '$' && p[1] != '\0' && !text::is_space(p[1])) {
            stand_in(p);
            p = text::skip_to_space(p);
        } else if (p[0] == '%' && (close = std::strchr(p + 1, '%')) != nullptr &&
                   text::skip_to_space(p) > close) {
            stand_in(p);
            p = close + 1;
        } else {
            take(p, 1);
            ++p;
        }
    }
    out.raw.push_back(static_cast<std::size_t>(p - line));
    return out;
}

// if [not] CONDITION OPERANDS ( "then" | statement ) ; variables stand as
// placeholders, so that the operands end where they end in a run.
void check_if(ScriptWalk& w, const char* raw) {
    const Placeholders line = with_placeholders(raw);
    const char* p = text::skip_space(line.text.c_str());
    if (text::word_is(p, "not")) p = text::next_word(p);
    const std::int16_t condition = text::find_keyword(p, script::CONDITIONS);
    if (condition < 0) {
        report(w.checker, w.checker.place,
               std::string("error: unknown if word: ") + line.shown(raw, p));
        return;
    }
    // The condition's own handler finds the end of its operands; it only
    // reads (files are looked at, the keyboard is polled).
    std::string operands(text::next_word(p));
    int result = -1;
    const char* rest =
        script::CONDITION_HANDLERS[static_cast<std::size_t>(condition)](operands.data(), &result);
    if (rest == nullptr) return;
    // The handler worked on a copy of the operands: back to the line.
    rest = text::skip_space(p + (text::next_word(p) - p) + (rest - operands.data()));
    if (text::word_is(rest, "then")) {
        w.block_starts.push_back(w.index + 1);
        w.block_places.push_back(w.checker.place);
        const char* after = text::next_word(rest);
        if (*after != '\0')
            report(w.checker, w.checker.place,
                   std::string("warning: words after then are never run: ") +
                       line.shown(raw, after));
    } else if (*rest != '\0') {
        // The statement is read from the line as written: its own names
        // are substituted by a run, as any script line's.
        check_statement(w, line.shown(raw, rest));
    }
}

void check_goto(ScriptWalk& w, const char* p) {
    p = text::skip_space(p);
    // A target given by a substitution (or made empty by one) is not known here.
    if (*p == '\0' || is_substituted(p)) {
        w.dynamic_goto = true;
        return;
    }
    w.gotos.push_back({word_at(p), w.index, window_start(w), w.checker.place});
}

void check_runmenu(ScriptWalk& w, const char* p) {
    if (*text::skip_space(p) == '\0')
        report(w.checker, w.checker.place, "error: runmenu without a menu name");
    check_target(w.checker, TARGET_MENU, p, w.checker.place);
}
void check_runscript(ScriptWalk& w, const char* p) {
    if (*text::skip_space(p) == '\0')
        report(w.checker, w.checker.place, "error: runscript without a script name");
    check_target(w.checker, TARGET_SCRIPT, p, w.checker.place);
}
void check_getchar(ScriptWalk& w, const char* p) {
    check_variable_change(w.checker, p, w.checker.place, false);
    script::check_getchar_words(p);
}
// getstring NAME ... length N ...: without a length above 0 a run shows
// "error: 0 zero string length".
void check_getstring(ScriptWalk& w, const char* p) {
    check_variable_change(w.checker, p, w.checker.place, false);
    script::check_getstring_words(p);
    bool length = false;
    for (const char* q = text::next_word(text::skip_space(p)); *q != '\0'; q = text::next_word(q))
        if (text::word_is(q, "length")) {
            const char* n = text::next_word(q);
            std::int32_t value = 0;
            values::parse_decimal(n, &value);
            length = value > 0 || is_substituted(n);
        }
    if (!length) report(w.checker, w.checker.place, "error: getstring without a length");
}
void check_set(ScriptWalk& w, const char* p) {
    check_variable_change(w.checker, p, w.checker.place, true);
}
void check_changes(ScriptWalk& w, const char* p) {
    check_variable_change(w.checker, p, w.checker.place, false);
}
// inp PORT NAME
void check_inp(ScriptWalk& w, const char* p) {
    check_variable_change(w.checker, text::next_word(text::skip_space(p)), w.checker.place, false);
}
// display NAME { text-word }: the words of a display decoration.
void check_display(ScriptWalk&, const char* p) {
    menus::Menu menu{};
    menus::MenuItem* item = menus::new_item(menu);
    if (item != nullptr) {
        item->kind = menus::DECORATION_DISPLAY;
        menus::parse_text_words(text::skip_word(text::skip_space(p)), *item);
    }
    menus::free_menu(menu);
}
// sedit ARGUMENTS: read as the editor reads them (either front).
void check_sedit(ScriptWalk& w, const char* p) {
    std::string reason;
    if (sedit::check_command(p, reason) != 0)
        report(w.checker, w.checker.place, "error: " + reason);
}
// else begins the other part of the innermost block, endif ends it.
void check_else(ScriptWalk& w, const char*) {
    if (!w.block_starts.empty()) w.block_starts.back() = w.index + 1;
}
void check_endif(ScriptWalk& w, const char*) {
    if (!w.block_starts.empty()) {
        w.block_starts.pop_back();
        w.block_places.pop_back();
    }
}

using CommandCheck = void (*)(ScriptWalk& w, const char* p);
constexpr std::pair<script::ScriptCommand, CommandCheck> COMMAND_CHECKS[] = {
    {script::CMD_IF, check_if},           {script::CMD_GOTO, check_goto},
    {script::CMD_RUNMENU, check_runmenu}, {script::CMD_RUNSCRIPT, check_runscript},
    {script::CMD_GETCHAR, check_getchar}, {script::CMD_GETSTRING, check_getstring},
    {script::CMD_DISPLAY, check_display}, {script::CMD_ELSE, check_else},
    {script::CMD_ENDIF, check_endif},     {script::CMD_SET, check_set},
    {script::CMD_UNSET, check_changes},   {script::CMD_TRIM, check_changes},
    {script::CMD_INP, check_inp},         {script::CMD_SEDIT, check_sedit},
};

// statement := command-word arguments ; only the first statement of a line
// can be told apart without running it.
void check_statement(ScriptWalk& w, const char* p) {
    const std::int16_t command = text::find_keyword(p, script::SCRIPT_COMMANDS);
    if (command < 0) {
        report(w.checker, w.checker.place,
               std::string("error: unknown script command: ") + text::skip_space(p));
        return;
    }
    for (const auto& [which, check] : COMMAND_CHECKS)
        if (which == command) check(w, text::next_word(p));
}

// Each goto finds the first label of its name in its window; every label
// that no goto finds is reported, unless a goto names its label through a
// substitution.
void check_labels(ScriptWalk& w) {
    for (const Goto& g : w.gotos) {
        Label* found = nullptr;
        for (Label& label : w.labels)
            if (label.index >= g.window_start && text::word_is(label.name, g.target.c_str())) {
                found = &label;
                break;
            }
        if (found != nullptr)
            found->reached = true;
        else
            report(w.checker, g.place, "error: goto target not found: " + g.target);
    }
    for (const std::string& target : w.later_gotos)
        for (Label& label : w.labels)
            if (text::word_is(label.name, target.c_str())) label.reached = true;
    if (w.dynamic_goto) return;
    for (const Label& label : w.labels)
        if (!label.reached)
            report(w.checker, place_of(w.block, w.block.header_index + 1 + label.index),
                   "warning: no goto reaches label: " + word_at(label.name));
}

// A goto after the first command of a line (set n 1 goto done) is not told
// apart without running the line; its label counts as reached.
void note_later_gotos(ScriptWalk& w, const char* line) {
    for (const char* p = text::next_word(line); *p != '\0'; p = text::next_word(p)) {
        if (!text::word_is(p, "goto")) continue;
        const char* target = text::next_word(p);
        if (*target == '\0') return;
        if (is_substituted(target))
            w.dynamic_goto = true;
        else
            w.later_gotos.push_back(word_at(target));
    }
}

void check_script(Checker& c, const Block& b) {
    const Place header_place = place_of(b, b.header_index);
    c.place = header_place;
    script::Script header{};
    script::read_header_words(header, text::skip_to_space(text::next_word(b.header)));
    ScriptWalk w{c, b, 0, {}, {}, {}, {}, {}};
    for (const char* line = following(b.header); !ends_block(line);
         line = following(line), ++w.index) {
        c.place = place_of(b, b.header_index + 1 + w.index);
        if (line[0] == ':') {
            w.labels.push_back({text::skip_space(line + 1), w.index, false});
            continue;
        }
        check_line_words(c, line, c.place);
        check_statement(w, line);
        note_later_gotos(w, line);
    }
    if (w.index == 0)
        report(c, header_place,
               "warning: empty script block: " + word_at(text::next_word(b.header)));
    for (const Place& open : w.block_places)
        report(c, open, "error: if ... then without endif");
    check_labels(w);
}

void check_blocks(Checker& c) {
    const base::DefinitionFiles& files = base::definition_files();
    for (int slot = 0; slot < files.count; ++slot) {
        std::size_t index = 0;
        for (const char* line = files.text[slot]; *line != '\0'; line = following(line), ++index) {
            const Block b{slot, line, index};
            if (text::word_is(line, "menu"))
                check_menu(c, b);
            else if (text::word_is(line, "script"))
                check_script(c, b);
        }
    }
}

// The names reports show: the main file as asked for, includes as written.
void note_shown_names(Checker& c) {
    const base::DefinitionFiles& files = base::definition_files();
    for (int slot = 0; slot < files.count; ++slot)
        c.shown_names[static_cast<std::size_t>(slot)] = slot == 0 ? c.main_name : files.path[slot];
}

} // namespace

// The check is a run of its own: the caller's settings with DEBUG on (the
// parsers report unknown words only in debug mode), the caller's DOS
// directory, and the checker's hooks; nothing of it is left in the caller's
// run, and nothing of the caller's has to be put back.
std::vector<std::string> check_definition_file(const char* name) {
    const base::Settings caller_settings = base::settings();
    char directory[pc::PATH_SIZE];
    if (pc::dos_getcwd(directory, sizeof directory) != 0) directory[0] = '\0';
    RunState run;
    base::settings() = caller_settings;
    base::settings().DEBUG = 1;
    if (directory[0] != '\0') pc::dos_return_to(directory);

    Checker c;
    c.main_name = name;
    base::Hooks& hooks = base::hooks();
    c.set_line = hooks.set_line;
    c.set_line_context = hooks.set_line_context;
    hooks.message_box = report_message;
    hooks.message_box_context = &c;
    hooks.invoke_nested = record_nested;
    hooks.invoke_nested_context = &c;
    hooks.set_line = check_top_level_set;
    hooks.set_line_context = &c;

    base::set_line_recording(true);
    c.loading = true;
    const int loaded = load_file_option(name, true);
    c.loading = false;
    note_shown_names(c);
    for (int slot = 0; slot < base::definition_files().count; ++slot)
        c.utf8[static_cast<std::size_t>(slot)] = read_as_utf8(slot);
    if (loaded != 0 && base::definition_files().count == 0) {
        report(c, {-1, 0}, "error: can not open menu file");
    } else {
        index_blocks(c);
        check_blocks(c);
    }
    return format_reports(c);
}

int run_checker(int count, char** names) {
    if (count <= 0) {
        pc::console_printf(pc::CONSOLE_STDERR, "menu: --check needs definition files to check\n");
        return 2;
    }
    char start[pc::PATH_SIZE];
    if (pc::dos_getcwd(start, sizeof start) != 0) start[0] = '\0';
    bool clean = true;
    for (int i = 0; i < count; ++i) {
        pc::dos_return_to(start);
        for (const std::string& line : check_definition_file(names[i])) {
            pc::console_printf(pc::CONSOLE_STDOUT, "%s\n", line.c_str());
            clean = false;
        }
    }
    return clean ? 0 : 1;
}

} // namespace shell
