// Menu definition parser: finds a menu block in the definition text, builds
// its Menu record and ring of items from the menu words, and has it laid out
// (menu_layout) on the 80x25 screen.
#pragma once

#include <array>
#include <cstdint>

#include "menus/menu.h"
#include "menus/menu_layout.h"

namespace menus {

// Colour words; the index is the colour number.
extern const std::array<const char*, 17> COLOUR_WORDS;
// Border words and the style bits they set.
extern const std::array<const char*, 6> BORDER_WORDS;
extern const std::array<std::uint8_t, 5> BORDER_BITS;

// Finds the menu named wanted (nullptr: the first menu) in the first count
// blocks, reads it and lays it out. 0, or -1 after reporting why not. The
// menu must be zero-filled; on -1 it may hold items (release with free_menu).
int build_menu(int count, const char* const* blocks, const char* wanted, Menu& menu);
// The same over the loaded definition files.
int build_menu(const char* wanted, Menu& menu);

// A menu word that runs something (set, runscript): the parser hands it to
// its caller with the text after the word.
enum MenuActionKind : int { MENU_ACTION_NONE, MENU_ACTION_SET, MENU_ACTION_RUNSCRIPT };
struct MenuAction {
    MenuActionKind kind = MENU_ACTION_NONE;
    const char* text = nullptr;
};

// Reads menu words of one line up to its end or to an action word; gives the
// position after what it read (the action's text, or the end of the line).
const char* parse_menu_line(const char* p, Menu& menu, MenuAction& action);
// Runs an action parse_menu_line handed back; gives the position after it
// (the rest of a set line is read as menu words here).
const char* run_menu_action(const MenuAction& action, Menu& menu);
// A whole menu line: its words read, its actions run in order; gives the end of the line.
const char* parse_menu_words(const char* p, Menu& menu);

// Read the rest of one line as words of the given list; each gives the end of the line.
const char* parse_item_words(const char* p, MenuItem& item);
const char* parse_box_words(const char* p, MenuItem& item);
const char* parse_text_words(const char* p, MenuItem& item);

// The key word of the hotkey word at p, or 0 when it is none.
std::uint16_t parse_hotkey_word(const char* p);

} // namespace menus
