// Menu definition parser: finds a menu block in the definition text, builds
// its Menu record and ring of items from the menu words, and lays it out on
// the 80x25 screen.
#pragma once

#include <array>
#include <cstdint>

#include "menus/menu.h"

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

// Read the rest of one line as words of the given list; each gives the end of the line.
const char* parse_menu_words(const char* p, Menu& menu);
const char* parse_item_words(const char* p, MenuItem& item);
const char* parse_box_words(const char* p, MenuItem& item);
const char* parse_text_words(const char* p, MenuItem& item);

// The key word of the hotkey word at p, or 0 when it is none.
std::uint16_t parse_hotkey_word(const char* p);

// Computes the default geometry, checks it and makes the item positions
// absolute. 0, or -1 after reporting what is missing.
int layout_menu(Menu& menu);

} // namespace menus
