// BIOS keyboard buffer of the virtual PC: key words (scan code << 8 | character).
#pragma once

#include <cstdint>

namespace pc {

// Takes the next key word out of the buffer without waiting; false when empty.
bool keyboard_take(std::uint16_t* key_word);
// The next key word without taking it; false when empty.
bool keyboard_peek(std::uint16_t* key_word);
void keyboard_flush();
void keyboard_reset();

} // namespace pc
