// Menu records: a Menu, its ring of MenuItem records and its MenuHotkey list.
//
// Everything shown or chosen inside a menu is a MenuItem: plain items,
// separators and the decorations (box, text, display). The parser fills the
// records each time a menu is opened; free_menu releases what they own when
// it closes. Records are allocated zero-filled; a field no word set is 0.
#pragma once

#include <cstdint>

#include "screen/regions.h"
#include "screen/text_screen.h"
#include "values/variables.h"

namespace menus {

constexpr int TITLE_SIZE = 80;
constexpr int MATCH_SIZE = 80;
constexpr int HOTKEY_TARGET_SIZE = 80;
constexpr int ITEM_HOTKEY_TARGET_SIZE = 84;

// Menu style bits (0x01 to 0x08 also serve a box decoration's style).
enum : std::uint8_t {
    MENU_BORDER_NONE = 0x01,
    MENU_BORDER_SINGLE = 0x02,
    MENU_SHADOW = 0x04,
    MENU_BLANK = 0x08,
    MENU_NOESCAPE = 0x10,
    MENU_FLUSHKEYS = 0x20,
    MENU_NOSAVE = 0x80,
};

// Item flag bits: the low byte as the definition words set them; the high
// byte is free for new ones.
using ItemFlags = std::uint16_t;
enum : ItemFlags {
    ITEM_RETURN = 0x01,
    ITEM_EXECUTE = 0x02,
    ITEM_MENU = 0x04,
    ITEM_SCRIPT = 0x08,
    ITEM_DECORATION = 0x10,
    ITEM_ONKEY = 0x20,
    ITEM_EVERYTIME = 0x40,
    ITEM_SEPARATOR = 0x80,
    ITEM_ACTIONS = 0x0F, // an item with one of these is selectable
};

// flags2 bits.
enum : std::uint8_t { ITEM_AUTONEXT = 0x01 };

// Decoration kinds.
enum : std::int16_t { DECORATION_DISPLAY = 0, DECORATION_BOX = 1, DECORATION_TEXT = 2 };

struct Menu;

struct MenuHotkey {
    std::uint16_t key;               // BIOS key word
    char target[HOTKEY_TARGET_SIZE]; // menu opened by the key
    MenuHotkey* next;                // the hotkey defined before this one
};

struct MenuItem {
    std::int16_t row; // relative as written, absolute after layout
    std::int16_t col;
    std::int16_t width; // box width, field width, or the width last drawn
    std::int16_t height;
    std::uint8_t style;         // box border bits
    std::uint8_t attr;          // 0 nibbles come from the menu (plain items, separators)
    ItemFlags flags;            // ITEM_*
    std::uint8_t flags2;        // ITEM_AUTONEXT
    std::int16_t kind;          // DECORATION_* for decorations
    char* text;                 // owned: label, text, variable name or pattern; may be null
    values::Value action;       // its text (in real-mode memory): action argument or using format
    values::Value return_value; // int number, str variable name, or type 0
    std::uint16_t hotkey;       // 0 = none
    char hotkey_target[ITEM_HOTKEY_TARGET_SIZE];
    MenuItem* next; // ring order
    MenuItem* prev;
    Menu* owner;
};

struct Menu {
    std::int16_t row;    // frame's top line; negative: centred by the layout
    std::int16_t col;    // frame's left column; negative: centred
    std::int16_t width;  // frame columns included; 0: from the items
    std::int16_t height; // frame lines included; 0: item_count + 2
    std::uint8_t style;  // MENU_* bits
    std::uint8_t attr;   // background << 4 | foreground
    std::int16_t item_count;
    MenuItem* items; // first record of the ring, or null
    screen::CursorState saved_cursor;
    screen::ScreenRegion saved_region;
    MenuHotkey* hotkeys; // newest first
    char title[TITLE_SIZE];
    char match_text[MATCH_SIZE];
    // A menu whose records reach below the screen shows them through its
    // frame's interior and scrolls them there: content_bottom is the lowest
    // row the layout gave a record (0: the menu fits), scroll how many rows
    // the records are drawn higher than laid out.
    std::int16_t content_bottom;
    std::int16_t scroll;
};

// Records a menu holds: item_count is 16-bit and signed.
constexpr int MAX_MENU_RECORDS = INT16_MAX;

// Appends a zero-filled record to the ring; null (reported) when out of
// memory, or when the menu holds MAX_MENU_RECORDS already (reported once
// per menu opening).
MenuItem* new_item(Menu& menu);

// Releases the items, their texts, the saved screen and the hotkeys; leaves
// geometry, style, attr, title and match_text. Safe to call twice.
void free_menu(Menu& menu);

// The text of an item's action slot (argument or using format), or null.
const char* action_text(const MenuItem& item);
// Replaces the action slot's text with a copy of text (length bytes); the type
// is left alone. Gives 0, or -1 when no memory (the old text is then gone).
int set_action_text(MenuItem& item, const char* text, std::size_t length);

void menus_reset();

} // namespace menus
