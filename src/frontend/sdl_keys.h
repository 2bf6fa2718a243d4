// SDL keyboard events to BIOS key words, for the window presenter.
//
// Keys that type a character without Ctrl or Alt (letters, digits,
// punctuation, Space, keypad digits with Num Lock) come as SDL text input
// events, which follow the user's keyboard layout; they give 0 here and
// text_key_word turns their text into the key word. Every other key, and
// characters typed with Ctrl or Alt, is looked up from the key and its
// modifiers in the words the terminal key decoder gives for the same key
// (Shift-F1 5400h, Ctrl-Up 8D00h, Alt-x 2D00h, Ctrl-c 2E03h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

namespace frontend {

// The key word of a key press (SDL keycode and modifier state), or 0 when
// the key types text (see above) or has no BIOS word (a lone Shift).
std::uint16_t sdl_key_word(SDL_Keycode key, std::uint16_t mod);
// The key word of the first character of a text input event: ASCII with its
// US scan code, other characters as their CP437 code with scan code 0, '?'
// for a character CP437 lacks. *used is the bytes taken (0 at the end).
std::uint16_t text_key_word(std::string_view utf8, std::size_t* used);

} // namespace frontend
