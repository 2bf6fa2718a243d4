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
#include "text/scanner.h"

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
    std::string main_name;
    bool loading = false;
    Place place{0, 0};
    std::vector<const char*> blocks[2]; // the name word of each menu and script block
};

// ---- reports ----

void report(Checker& c, Place place, std::string_view message) {
    // A message box shows a line feed as a space; trailing ones are dropped.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    std::string text;
    for (char ch : message)
        text += ch == '\n' ? ' ' : ch;
    c.reports.push_back({place, std::move(text)});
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
void check_target(Checker& c, TargetKind kind, const char* name, Place place) {
    name = text::skip_space(name);
    if (*name == '\0' || is_substituted(name)) return;
    for (const char* defined : c.blocks[kind])
        if (text::word_is(defined, name)) return;
    report(c, place,
           std::string("error: no ") + TARGET_WORDS[kind] + " block defines: " + word_at(name));
}

int record_nested(void* context, const char* mode_word, const char* name) {
    Checker& c = *static_cast<Checker*>(context);
    const int kind = text::word_is(mode_word, "script") ? TARGET_SCRIPT : TARGET_MENU;
    check_target(c, static_cast<TargetKind>(kind), name != nullptr ? name : "", c.place);
    return 0;
}

// ---- loading ----

// Menu and script blocks start at lines whose first word is menu or script.
void index_blocks(Checker& c) {
    const base::DefinitionFiles& files = base::definition_files();
    for (int b = 0; b < files.count; ++b)
        for (const char* line = files.text[b]; *line != '\0'; line += std::strlen(line) + 1) {
            if (text::word_is(line, "menu")) c.blocks[TARGET_MENU].push_back(text::next_word(line));
            if (text::word_is(line, "script"))
                c.blocks[TARGET_SCRIPT].push_back(text::next_word(line));
        }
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

// The items a line added are the last ones of the ring.
void check_new_items(Checker& c, const menus::Menu& menu, int before, Place place) {
    if (menu.items == nullptr) return;
    const menus::MenuItem* item = menu.items;
    for (int i = 0; i < before; ++i)
        item = item->next;
    for (int i = before; i < menu.item_count; ++i, item = item->next) {
        const char* action = menus::action_text(*item);
        if ((item->flags & menus::ITEM_MENU) && action != nullptr)
            check_target(c, TARGET_MENU, action, place);
        if ((item->flags & menus::ITEM_SCRIPT) && action != nullptr)
            check_target(c, TARGET_SCRIPT, action, place);
        if (item->hotkey != 0) {
            if (item->hotkey_target[0] == '\0')
                report(c, place, "error: hotkey without a target menu");
            else
                check_target(c, TARGET_MENU, item->hotkey_target, place);
        }
    }
}

void check_new_hotkeys(Checker& c, const menus::Menu& menu, const menus::MenuHotkey* before,
                       Place place) {
    for (const menus::MenuHotkey* h = menu.hotkeys; h != nullptr && h != before; h = h->next) {
        if (h->target[0] == '\0')
            report(c, place, "error: hotkey without a target menu");
        else
            check_target(c, TARGET_MENU, h->target, place);
    }
}

// One menu line through the menu parser; what it reports belongs to the line.
void check_menu_line(Checker& c, menus::Menu& menu, const char* words, Place place) {
    c.place = place;
    const int items_before = menu.item_count;
    const menus::MenuHotkey* hotkeys_before = menu.hotkeys;
    menus::parse_menu_words(words, menu);
    check_new_items(c, menu, items_before, place);
    check_new_hotkeys(c, menu, hotkeys_before, place);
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
    std::vector<Label> labels;
    std::vector<Goto> gotos;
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
std::string with_placeholders(const char* p) {
    std::string out;
    while (*p != '\0') {
        const char* close = nullptr;
        if ((p[0] == '$' || p[0] == '%') && p[1] == p[0]) {
            out.append(p, 2);
            p += 2;
        } else if ((p[0] == '\'' || (p[0] == '{' && (p[1] == '$' || p[1] == '%'))) &&
                   (close = std::strchr(p + 1, p[0] == '{' ? '}' : '\'')) != nullptr) {
            out.append(p, static_cast<std::size_t>(close + 1 - p));
            p = close + 1;
        } else if (p[0] == '$' && p[1] == '{' && (close = std::strchr(p, '}')) != nullptr) {
            out += '0';
            p = skip_modifiers(close + 1);
        } else if (p[0] == '$' && p[1] != '\0' && !text::is_space(p[1])) {
            out += '0';
            p = text::skip_to_space(p);
        } else if (p[0] == '%' && (close = std::strchr(p + 1, '%')) != nullptr &&
                   text::skip_to_space(p) > close) {
            out += '0';
            p = close + 1;
        } else {
            out += *p++;
        }
    }
    return out;
}

// if [not] CONDITION OPERANDS ( "then" | statement ) ; variables stand as
// placeholders, so that the operands end where they end in a run.
void check_if(ScriptWalk& w, const char* raw) {
    const std::string line = with_placeholders(raw);
    const char* p = text::skip_space(line.c_str());
    if (text::word_is(p, "not")) p = text::next_word(p);
    const std::int16_t condition = text::find_keyword(p, script::CONDITIONS);
    if (condition < 0) {
        report(w.checker, w.checker.place, std::string("error: unknown if word: ") + p);
        return;
    }
    // The condition's own handler finds the end of its operands; it only
    // reads (files are looked at, the keyboard is polled).
    std::string operands(text::next_word(p));
    int result = -1;
    const char* rest =
        script::CONDITION_HANDLERS[static_cast<std::size_t>(condition)](operands.data(), &result);
    if (rest == nullptr) return;
    rest = text::skip_space(rest);
    if (text::word_is(rest, "then"))
        w.block_starts.push_back(w.index + 1);
    else if (*rest != '\0')
        check_statement(w, rest);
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
    check_target(w.checker, TARGET_MENU, p, w.checker.place);
}
void check_runscript(ScriptWalk& w, const char* p) {
    check_target(w.checker, TARGET_SCRIPT, p, w.checker.place);
}
void check_getchar(ScriptWalk&, const char* p) {
    script::check_getchar_words(p);
}
void check_getstring(ScriptWalk&, const char* p) {
    script::check_getstring_words(p);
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
    if (sedit::check_command(p, reason) != 0) report(w.checker, w.checker.place, "error: " + reason);
}
// else begins the other part of the innermost block, endif ends it.
void check_else(ScriptWalk& w, const char*) {
    if (!w.block_starts.empty()) w.block_starts.back() = w.index + 1;
}
void check_endif(ScriptWalk& w, const char*) {
    if (!w.block_starts.empty()) w.block_starts.pop_back();
}

using CommandCheck = void (*)(ScriptWalk& w, const char* p);
constexpr std::pair<script::ScriptCommand, CommandCheck> COMMAND_CHECKS[] = {
    {script::CMD_IF, check_if},           {script::CMD_GOTO, check_goto},
    {script::CMD_RUNMENU, check_runmenu}, {script::CMD_RUNSCRIPT, check_runscript},
    {script::CMD_GETCHAR, check_getchar}, {script::CMD_GETSTRING, check_getstring},
    {script::CMD_DISPLAY, check_display}, {script::CMD_ELSE, check_else},
    {script::CMD_ENDIF, check_endif},     {script::CMD_SEDIT, check_sedit},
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
    if (w.dynamic_goto) return;
    for (const Label& label : w.labels)
        if (!label.reached)
            report(w.checker, place_of(w.block, w.block.header_index + 1 + label.index),
                   "warning: no goto reaches label: " + word_at(label.name));
}

void check_script(Checker& c, const Block& b) {
    c.place = place_of(b, b.header_index);
    script::Script header{};
    script::read_header_words(header, text::skip_to_space(text::next_word(b.header)));
    ScriptWalk w{c, b, 0, {}, {}, {}};
    for (const char* line = following(b.header); !ends_block(line);
         line = following(line), ++w.index) {
        c.place = place_of(b, b.header_index + 1 + w.index);
        if (line[0] == ':') {
            w.labels.push_back({text::skip_space(line + 1), w.index, false});
            continue;
        }
        check_statement(w, line);
    }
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

std::vector<std::string> check_definition_file(const char* name) {
    Checker c;
    c.main_name = name;
    base::Settings& s = base::settings();
    const std::int16_t debug = s.DEBUG;
    s.DEBUG = 1; // the parsers report unknown words only in debug mode
    base::Hooks& hooks = base::hooks();
    const base::Hooks saved = hooks;
    hooks.message_box = report_message;
    hooks.message_box_context = &c;
    hooks.invoke_nested = record_nested;
    hooks.invoke_nested_context = &c;

    base::definition_files_reset();
    base::set_line_recording(true);
    c.loading = true;
    const int loaded = load_file_option(name, true);
    c.loading = false;
    note_shown_names(c);
    if (loaded != 0 && base::definition_files().count == 0) {
        report(c, {-1, 0}, "error: can not open menu file");
    } else {
        index_blocks(c);
        check_blocks(c);
    }
    base::set_line_recording(false);
    hooks = saved;
    s.DEBUG = debug;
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
