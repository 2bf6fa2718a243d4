// Menu definition parser: menu blocks into Menu records; the words that run
// something (set, runscript) are handed to the line loop, which runs them.
#include "menus/menu_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/definition_files.h"
#include "base/hooks.h"
#include "base/messages.h"
#include "base/settings.h"
#include "pc/keys.h"
#include "screen/text_screen.h"
#include "text/scanner.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace menus {

// The position of a word is its colour number, the value put into an attribute nibble: "red" is 4,
// so it gives 0x40 as a background and 0x04 as a text colour. A changed order changes the colours
// of existing menus.
const std::array<const char*, 17> COLOUR_WORDS = {
    "black",  "blue",    "green",  "cyan",  "red",       "magenta", "brown",   "white", "gray",
    "ltblue", "ltgreen", "ltcyan", "ltred", "ltmagenta", "yellow",  "btwhite", ""};
const std::array<const char*, 6> BORDER_WORDS = {"double", "none", "single", "shadow", "blank", ""};
// Runs parallel to BORDER_WORDS, position by position: "shadow" is word 3 and takes MENU_SHADOW.
// "double" adds no bit, so a double border is simply a style without the others.
const std::array<std::uint8_t, 5> BORDER_BITS = {0, MENU_BORDER_NONE, MENU_BORDER_SINGLE,
                                                 MENU_SHADOW, MENU_BLANK};

namespace {

constexpr std::size_t SET_BUFFER_SIZE = 2048;
constexpr std::size_t NAME_BUFFER_SIZE = 260;

using MenuHandler = const char* (*)(const char* p, Menu& menu);
using ItemHandler = const char* (*)(const char* p, MenuItem& item);

const char* end_of_line(const char* p) {
    return p + std::strlen(p);
}

bool debug_on() {
    return base::settings().DEBUG != 0;
}
bool colour_display() {
    return base::settings().colour_display != 0;
}

void report_unknown_word(const char* list_name, const char* word, const char* line) {
    if (!debug_on()) return;
    char format[64];
    std::snprintf(format, sizeof format, "error: unknown '%s' word: '%%s' in '%%s'", list_name);
    base::show_message2(format, word, line);
}

// words := { word arguments } ; unknown words are passed over (reported with DEBUG).
template <typename Record, typename Handler, std::size_t N, std::size_t M>
const char* dispatch_words(const char* start, Record& record,
                           const std::array<const char*, N>& words,
                           const std::array<Handler, M>& handlers, const char* list_name) {
    static_assert(N == M + 1, "keyword and handler tables out of step");
    start = text::skip_space(start);
    const char* p = start;
    for (;;) {
        p = text::skip_space(p);
        if (*p == '\0') return p;
        std::int16_t k = text::lookup_keyword(p, words);
        if (k >= 0) {
            p = handlers[static_cast<std::size_t>(k)](text::next_word(p), record);
            continue;
        }
        report_unknown_word(list_name, p, start);
        p = text::next_word(p);
    }
}

// first-word := word   (quote-aware copy into a new text of word_length + 2 bytes)
const char* take_first_word(const char* p, MenuItem& item) {
    p = text::skip_space(p);
    if (*p == '\0') return p;
    // The zeroed buffer replaces item.text as soon as it exists, so a failed allocation keeps the
    // old text. The text belongs to the C heap and must be released with free, not delete.
    char* copy = static_cast<char*>(std::calloc(text::word_length(p) + 2, 1));
    if (copy == nullptr) {
        base::show_message("warning: no memory for displaymsg: %s", p);
        // Skipping the word keeps the parse in step: the words after it are still read as
        // keywords.
        return text::skip_word(p);
    }
    std::free(item.text);
    item.text = copy;
    return text::copy_word(copy, text::word_length(p) + 2, p);
}

// colour := colour-word   (menu form: the nibble is replaced)
std::int16_t colour_number(const char* p, const char* report_format) {
    // A negative result means an unknown word. The position in the text is not moved here, so
    // callers step past the word themselves, known or not.
    std::int16_t c = text::lookup_keyword(p, COLOUR_WORDS);
    if (c < 0 && debug_on()) base::show_message(report_format, p);
    return c;
}

// border := "border" border-word { border-word }
const char* read_border_words(const char* p, std::uint8_t& style) {
    std::int16_t k = text::lookup_keyword(p, BORDER_WORDS);
    if (k >= 0)
        style = static_cast<std::uint8_t>(style | BORDER_BITS[static_cast<std::size_t>(k)]);
    else if (debug_on())
        base::show_message_box(p);
    // The first word is consumed even when it is unknown, but later words only while they are
    // border words. With "border single shadow at 3,5" the style gains both bits and the
    // dispatcher goes on at "at".
    p = text::next_word(p);
    while (*p != '\0' && (k = text::lookup_keyword(p, BORDER_WORDS)) >= 0) {
        style = static_cast<std::uint8_t>(style | BORDER_BITS[static_cast<std::size_t>(k)]);
        p = text::next_word(p);
    }
    return p;
}

// ---- item, box and text words ----

// background := "background" colour-word   (OR-ed in)
const char* item_background(const char* p, MenuItem& item) {
    std::int16_t c = colour_number(p, "warning: unrecognized color word: %s");
    // The colour number goes into the high nibble: "blue" is 1 and adds 0x10. On a monochrome
    // display the word is still consumed but leaves the attribute as it was.
    if (c >= 0 && colour_display()) item.attr = static_cast<std::uint8_t>(item.attr | (c << 4));
    return text::next_word(p);
}

// textcolor := "textcolor" colour-word   (OR-ed in; 7 on a monochrome display,
// whatever the word)
const char* item_textcolor(const char* p, MenuItem& item) {
    std::int16_t c = colour_number(p, "warning: unrecognized color word: %s");
    if (!colour_display())
        item.attr |= 7;
    else if (c >= 0)
        item.attr = static_cast<std::uint8_t>(item.attr | c);
    return text::next_word(p);
}

// dims := "dims" H,W
const char* item_dims(const char* p, MenuItem& item) {
    return text::parse_number_pair(p, &item.height, &item.width);
}
// length := "length" W,H
const char* item_length(const char* p, MenuItem& item) {
    // The order is the reverse of "dims": "length 20,3" and "dims 3,20" fill the same two fields
    // alike.
    return text::parse_number_pair(p, &item.width, &item.height);
}
// at := "at" R,C
const char* item_at(const char* p, MenuItem& item) {
    return text::parse_number_pair(p, &item.row, &item.col);
}

// everytime := "everytime"
const char* item_everytime(const char* p, MenuItem& item) {
    item.flags |= ITEM_EVERYTIME;
    return p;
}
// onkey := "onkey"
const char* item_onkey(const char* p, MenuItem& item) {
    item.flags |= ITEM_ONKEY;
    return p;
}
// autonext := "autonext"
const char* item_autonext(const char* p, MenuItem& item) {
    item.flags2 |= ITEM_AUTONEXT;
    return p;
}

// return := "return" ( number | variable-name )
const char* item_return(const char* p, MenuItem& item) {
    item.flags |= ITEM_RETURN;
    // The type is tested because the cell holds a heap handle only for a string. After "return 5"
    // the cell is the number 5, which must not reach heap_free when a second "return" replaces it.
    if ((item.return_value.type & values::TYPE_BASE_MASK) == values::TYPE_STR &&
        item.return_value.cell != 0)
        pc::heap_free(item.return_value.cell);
    // The reset comes before the argument is read, so a bare "return" leaves an empty value with
    // ITEM_RETURN set.
    item.return_value = values::Value{};
    if (text::is_digit(*p)) {
        std::int32_t n = 0;
        p = values::parse_number(p, &n);
        item.return_value.type = values::TYPE_INT;
        // The cell keeps the low 16 bits of the number: 70000 is stored as 4464.
        item.return_value.cell = static_cast<std::uint16_t>(n);
        return p;
    }
    if (*p == '\0') return p;
    return values::make_str_value(p, &item.return_value);
}

// action := ( "execute" | "menu" | "script" ) word
const char* take_action(const char* p, MenuItem& item, ItemFlags flag) {
    item.flags |= flag;
    if (item.action.cell != 0) pc::heap_free(item.action.cell);
    item.action = values::Value{};
    if (*p == '\0') return p;
    return values::make_str_value(p, &item.action);
}
// execute := "execute" word
const char* item_execute(const char* p, MenuItem& item) {
    return take_action(p, item, ITEM_EXECUTE);
}
// menu := "menu" word
const char* item_menu(const char* p, MenuItem& item) {
    return take_action(p, item, ITEM_MENU);
}
// script := "script" word
const char* item_script(const char* p, MenuItem& item) {
    return take_action(p, item, ITEM_SCRIPT);
}

// hotkey := "hotkey" hotkey-word plain-word
const char* item_hotkey(const char* p, MenuItem& item) {
    std::uint16_t key = parse_hotkey_word(p);
    // Key 0 is the failure value of parse_hotkey_word. Only the bad key word is skipped here, so
    // the target after it goes back to the dispatcher as an item word.
    if (key == 0) {
        base::show_message_box("error: expected 'F[1-9]' for item hotkey");
        return text::next_word(p);
    }
    // An item has room for one hotkey and target, so a later "hotkey" overwrites the earlier pair,
    // unlike menu_hotkey, which builds a list.
    item.hotkey = key;
    p = text::next_word(p);
    return text::copy_plain_word(item.hotkey_target, sizeof item.hotkey_target, p);
}

// using := "using" format-word
const char* item_using(const char* p, MenuItem& item) {
    if (*p == '\0') return p;
    std::size_t size = text::word_length(p) + 2;
    // This buffer is a scratch copy of the unquoted word and is gone when the handler returns, so
    // nothing may keep a pointer into it.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
    if (!buffer) {
        base::show_message_box("warning: no memory for displaymsg format string");
        return text::skip_word(p);
    }
    p = text::copy_word(buffer.get(), size, p);
    if (set_action_text(item, buffer.get(), std::strlen(buffer.get())) != 0)
        base::show_message_box("warning: no memory for displaymsg format string");
    return p;
}

// box-border := "border" border-words
const char* box_border(const char* p, MenuItem& item) {
    return read_border_words(p, item.style);
}

// Word and handler stand side by side here, and the two lookup tables below are both derived from
// this one. Adding an entry is enough to add a word, and the positions stay matched.
constexpr text::KeywordEntry<ItemHandler> ITEM_ENTRIES[] = {
    {"everytime", item_everytime}, {"background", item_background}, {"textcolor", item_textcolor},
    {"dims", item_dims},           {"length", item_length},         {"at", item_at},
    {"return", item_return},       {"execute", item_execute},       {"menu", item_menu},
    {"script", item_script},       {"onkey", item_onkey},           {"hotkey", item_hotkey},
    {"using", item_using},         {"autonext", item_autonext},
};
constexpr auto ITEM_WORDS = text::keyword_words(ITEM_ENTRIES);
constexpr auto ITEM_HANDLERS = text::keyword_handlers(ITEM_ENTRIES);

constexpr text::KeywordEntry<ItemHandler> BOX_ENTRIES[] = {
    {"at", item_at},
    {"dims", item_dims},
    {"background", item_background},
    {"textcolor", item_textcolor},
    {"border", box_border},
};
constexpr auto BOX_WORDS = text::keyword_words(BOX_ENTRIES);
constexpr auto BOX_HANDLERS = text::keyword_handlers(BOX_ENTRIES);

// Shared by "text" and "display" records, which differ in their kind and not in the words they
// accept.
constexpr text::KeywordEntry<ItemHandler> TEXT_ENTRIES[] = {
    {"at", item_at},
    {"dims", item_dims},
    {"background", item_background},
    {"textcolor", item_textcolor},
    {"using", item_using},
};
constexpr auto TEXT_WORDS = text::keyword_words(TEXT_ENTRIES);
constexpr auto TEXT_HANDLERS = text::keyword_handlers(TEXT_ENTRIES);

// ---- menu words ----

// background := "background" colour-word   (the nibble is replaced)
const char* menu_background(const char* p, Menu& menu) {
    // The old background is cleared before the lookup, so an unknown word or a monochrome display
    // leaves it 0. On a colour display "background red" turns 0x1E into 0x4E.
    menu.attr &= 0x0F;
    std::int16_t c = colour_number(p, "warning: unrecognized background word: %s");
    if (c >= 0 && colour_display()) menu.attr = static_cast<std::uint8_t>(menu.attr | (c << 4));
    return text::next_word(p);
}

// textcolor := "textcolor" colour-word   (the nibble is replaced)
const char* menu_textcolor(const char* p, Menu& menu) {
    menu.attr &= 0xF0;
    std::int16_t c = colour_number(p, "warning: unrecognized textcolor word: %s");
    // A monochrome display gets 7 for known and unknown words alike. On a colour display an
    // unknown word leaves the text nibble 0.
    if (c >= 0)
        menu.attr = static_cast<std::uint8_t>(menu.attr | (colour_display() ? c : 7));
    else if (!colour_display())
        menu.attr |= 7;
    return text::next_word(p);
}

// dims := "dims" H,W
const char* menu_dims(const char* p, Menu& menu) {
    return text::parse_number_pair(p, &menu.height, &menu.width);
}
// at := "at" R,C
const char* menu_at(const char* p, Menu& menu) {
    return text::parse_number_pair(p, &menu.row, &menu.col);
}
// name := "name" word
const char* menu_name(const char* p, Menu& menu) {
    return text::copy_word(menu.title, sizeof menu.title, p);
}
// match := "match" word
const char* menu_match(const char* p, Menu& menu) {
    return text::copy_word(menu.match_text, sizeof menu.match_text, p);
}

// hotkey := "hotkey" hotkey-word plain-word
const char* menu_hotkey(const char* p, Menu& menu) {
    std::uint16_t key = parse_hotkey_word(p);
    if (key == 0) {
        base::show_message_box("error: expected 'F[1-9]' for hotkey");
        return text::next_word(p);
    }
    MenuHotkey* hotkey = new (std::nothrow) MenuHotkey{};
    // Without memory the rest of the line is dropped, so the target is not taken for a menu word.
    if (hotkey == nullptr) return end_of_line(p);
    hotkey->key = key;
    p = text::next_word(p);
    p = text::copy_plain_word(hotkey->target, sizeof hotkey->target, p);
    // The record is linked at the head after it is filled, so the list runs from the last
    // definition to the first. For a repeated key, the later definition is met first.
    hotkey->next = menu.hotkeys;
    menu.hotkeys = hotkey;
    return p;
}

// border := "border" border-word { border-word }
const char* menu_border(const char* p, Menu& menu) {
    return read_border_words(p, menu.style);
}

// An attribute of 0 counts as not set, so black on black also takes the menu's colours. It is
// called after the record's own words, and it copies the menu's colours as they are at that
// moment: a later "background" line does not reach records already read.
void decoration_attr(MenuItem& item, const Menu& menu) {
    if (item.attr == 0) item.attr = menu.attr;
}

// box := "box" { box-word }
const char* menu_box(const char* p, Menu& menu) {
    MenuItem* item = new_item(menu);
    if (item == nullptr) return p;
    item->flags |= ITEM_DECORATION;
    item->kind = DECORATION_BOX;
    // The nested dispatcher stops only at the end of the text, so the record takes the rest of the
    // line. An "at" or "border" behind "box" applies to the box, and menu words must come before
    // it.
    p = parse_box_words(p, *item);
    decoration_attr(*item, menu);
    return p;
}

// decoration := ( "text" word | "display" variable ) { text-word }
const char* add_text_record(const char* p, Menu& menu, std::int16_t kind) {
    MenuItem* item = new_item(menu);
    if (item == nullptr) return p;
    item->flags |= ITEM_DECORATION;
    // The kind must be set before parse_text_words, which reads it to name the right list in its
    // messages.
    item->kind = kind;
    p = take_first_word(p, *item);
    p = parse_text_words(p, *item);
    decoration_attr(*item, menu);
    return p;
}
// text := "text" word { text-word }
const char* menu_text(const char* p, Menu& menu) {
    return add_text_record(p, menu, DECORATION_TEXT);
}
// display := "display" variable { text-word }
const char* menu_display(const char* p, Menu& menu) {
    return add_text_record(p, menu, DECORATION_DISPLAY);
}

// item := "item" label { item-word }
const char* menu_item(const char* p, Menu& menu) {
    MenuItem* item = new_item(menu);
    if (item == nullptr) return p;
    p = take_first_word(p, *item);
    // As with a box, the rest of the line belongs to the item: in "item Open at 3,5" the position
    // is the item's, not the menu's.
    return parse_item_words(p, *item);
}

// separator := "separator" [ pattern ]
const char* menu_separator(const char* p, Menu& menu) {
    MenuItem* item = new_item(menu);
    if (item == nullptr) return p;
    item->flags |= ITEM_SEPARATOR;
    // Whatever word comes next becomes the pattern, even one that is a menu word. Unlike an item,
    // a separator has no word list, so parsing then goes on with menu words.
    return take_first_word(p, *item);
}

// noescape := "noescape"
const char* menu_noescape(const char* p, Menu& menu) {
    menu.style |= MENU_NOESCAPE;
    return p;
}
// flushkeys := "flushkeys"
const char* menu_flushkeys(const char* p, Menu& menu) {
    menu.style |= MENU_FLUSHKEYS;
    return p;
}
// nosave := "nosave"
const char* menu_nosave(const char* p, Menu& menu) {
    menu.style |= MENU_NOSAVE;
    return p;
}

constexpr text::KeywordEntry<MenuHandler> MENU_ENTRIES[] = {
    {"background", menu_background},
    {"textcolor", menu_textcolor},
    {"dims", menu_dims},
    {"at", menu_at},
    {"name", menu_name},
    {"hotkey", menu_hotkey},
    {"border", menu_border},
    {"box", menu_box},
    {"text", menu_text},
    {"display", menu_display},
    {"item", menu_item},
    {"separator", menu_separator},
    {"noescape", menu_noescape},
    {"flushkeys", menu_flushkeys},
    {"match", menu_match},
    {"nosave", menu_nosave},
};
constexpr auto MENU_WORDS = text::keyword_words(MENU_ENTRIES);
constexpr auto MENU_HANDLERS = text::keyword_handlers(MENU_ENTRIES);

// The menu words that run something: handed to the caller, in MenuActionKind order.
constexpr std::array<const char*, 3> MENU_ACTION_WORDS = {"set", "runscript", ""};

// The first `length` characters of the word at p equal word, ignoring case.
bool word_begins_with(const char* p, const char* word, std::size_t length) {
    // The buffer limits length to 7, which longer key names would exceed. Only that many
    // characters are compared, so "ESCAPE" matches "ESC".
    char head[8];
    text::copy_plain_word(head, length + 1, p);
    return text::word_is(head, word) != 0;
}

bool is_block_end(const char* line) {
    return text::find_keyword(line, base::RUN_MODE_WORDS) >= 0;
}

} // namespace

// menu-line := { menu-word } [ action-word rest ]
const char* parse_menu_line(const char* start, Menu& menu, MenuAction& action) {
    action = MenuAction{};
    start = text::skip_space(start);
    const char* p = start;
    for (;;) {
        p = text::skip_space(p);
        if (*p == '\0') return p;
        if (const std::int16_t a = text::lookup_keyword(p, MENU_ACTION_WORDS); a >= 0) {
            action.kind = static_cast<MenuActionKind>(a + 1);
            action.text = text::next_word(p);
            return action.text;
        }
        if (const std::int16_t k = text::lookup_keyword(p, MENU_WORDS); k >= 0) {
            p = MENU_HANDLERS[static_cast<std::size_t>(k)](text::next_word(p), menu);
            continue;
        }
        report_unknown_word("menu", p, start);
        p = text::next_word(p);
    }
}

// set := "set" set-statement { menu-word }   (substituted first; the words
//        after the statement are read from the substituted text)
// runscript := "runscript" plain-word
const char* run_menu_action(const MenuAction& action, Menu& menu) {
    const char* p = action.text;
    if (action.kind == MENU_ACTION_RUNSCRIPT) {
        char name[NAME_BUFFER_SIZE];
        text::copy_plain_word(name, sizeof name, p);
        base::invoke_nested("script", name);
        return text::next_word(p);
    }
    if (action.kind != MENU_ACTION_SET || *p == '\0') return p;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[SET_BUFFER_SIZE]());
    if (!buffer) return values::set_statement(p);
    if (values::substitute_words(buffer.get(), SET_BUFFER_SIZE, p, nullptr) == -2)
        return end_of_line(p);
    parse_menu_words(values::set_statement(buffer.get()), menu);
    return end_of_line(p);
}

const char* parse_menu_words(const char* p, Menu& menu) {
    MenuAction action;
    for (p = parse_menu_line(p, menu, action); action.kind != MENU_ACTION_NONE;
         p = parse_menu_line(p, menu, action))
        p = run_menu_action(action, menu);
    return p;
}
// item-words := { item-word }
const char* parse_item_words(const char* p, MenuItem& item) {
    return dispatch_words(p, item, ITEM_WORDS, ITEM_HANDLERS, "item");
}
// box-words := { box-word }
const char* parse_box_words(const char* p, MenuItem& item) {
    return dispatch_words(p, item, BOX_WORDS, BOX_HANDLERS, "box");
}
// text-words := { text-word }
const char* parse_text_words(const char* p, MenuItem& item) {
    const char* list = item.kind == DECORATION_DISPLAY ? "display" : "text";
    return dispatch_words(p, item, TEXT_WORDS, TEXT_HANDLERS, list);
}

// hotkey-word := "F" digit(1-9) | "ESC" | "SP" | "UP" | "RT" | "DN" | "LL"
std::uint16_t parse_hotkey_word(const char* p) {
    p = text::skip_space(p);
    char head[3];
    text::copy_plain_word(head, sizeof head, p);
    // The digit counts from F1, so "F3" reads the entry at KEYID_F1 + 2. This needs F1 to F9 to be
    // consecutive in KEY_FORMS, and "F0" is refused because it would fall before them.
    if ((head[0] == 'f' || head[0] == 'F') && text::is_digit(head[1]) && head[1] != '0')
        return pc::KEY_FORMS[pc::KEYID_F1 + (head[1] - '1')].plain;
    // Names are matched by their beginning and the first match wins, so where one name begins
    // another, their order in KEY_NAMES decides.
    for (const pc::KeyName& n : pc::KEY_NAMES)
        if ((n.uses & pc::KEY_NAME_HOTKEY) && word_begins_with(p, n.word, std::strlen(n.word)))
            return pc::KEY_FORMS[n.key].plain;
    return 0;
}

// block := "menu" name { menu-word } newline { menu-line } ; ended by a run-mode word line
int build_menu(int count, const char* const* blocks, const char* wanted, Menu& menu) {
    const char* header = nullptr;
    const char* line = nullptr;
    for (int b = 0; b < count && header == nullptr; ++b) {
        for (line = blocks[b]; line != nullptr && *line != '\0'; line += std::strlen(line) + 1) {
            if (!text::word_is(line, "menu")) continue;
            if (wanted == nullptr || text::word_is(text::next_word(line), wanted)) {
                header = line;
                break;
            }
        }
    }
    if (header == nullptr) {
        base::show_message("error: can not find menu: %s", wanted != nullptr ? wanted : "");
        return -1;
    }
    // Skips "menu" and the name; the header line may go on with menu words.
    const char* p = text::next_word(text::next_word(header));
    parse_menu_words(p, menu);
    // The default, "white" on black, is set before the body is read, because text and box records
    // without colours copy it as they are parsed.
    if (menu.attr == 0) menu.attr = 0x07;
    for (line = header + std::strlen(header) + 1; *line != '\0' && !is_block_end(line);
         line += std::strlen(line) + 1)
        parse_menu_words(line, menu);
    return layout_menu(menu);
}

// Searches the loaded definition files, in their order.
int build_menu(const char* wanted, Menu& menu) {
    const base::DefinitionFiles& files = base::definition_files();
    return build_menu(files.count, files.text, wanted, menu);
}

} // namespace menus
