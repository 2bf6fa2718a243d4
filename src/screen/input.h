// Keyboard, mouse and event-queue input.
//
// Keys come through the BIOS keyboard service (int 16h), the mouse through
// the mouse driver (int 33h) in text mode. A key word is scan code << 8 |
// character (named in pc/keys.h); 0 means no key, so a key word of 0 is
// passed on as pc::KEY_ZERO_WORD.
//
// Idle waiting: a key poll that finds nothing shows the screen and waits up
// to one timer tick for input (not the first poll after a mouse button change
// not read yet, so that the program sees each button state); read_key waits
// until a key comes. So a program that only waits for input uses no
// processor time.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace screen {

// Button state bits.
constexpr std::uint16_t MOUSE_LEFT = 0x0001;
constexpr std::uint16_t MOUSE_RIGHT = 0x0002;
constexpr std::uint16_t MOUSE_MIDDLE = 0x0004;

// The character and the scan code of a key word (0 for the 0xFFFF that
// stands for a key word of 0).
inline char key_character(std::uint16_t key) {
    return key == pc::KEY_ZERO_WORD ? '\0' : static_cast<char>(key & 0xFF);
}
inline std::uint8_t key_scan(std::uint16_t key) {
    return key == pc::KEY_ZERO_WORD ? 0 : static_cast<std::uint8_t>(key >> 8);
}

// 0 when no key waits; otherwise the waiting key word (left in the buffer).
std::uint16_t key_ready();
// Waits for a key and takes it.
std::uint16_t read_key();
// Drops every key already in the buffer (does not wait for more).
void flush_keyboard();

// Low byte 0xFF when a mouse answers (text mode: number of buttons in the
// high byte; graphics mode: 0xFFFF); 0 without a mouse.
std::uint16_t mouse_init();
void mouse_show();
void mouse_hide();
// Graphics mode: ends the kit's mouse handling (at teardown, after the last
// hide); nothing in text mode.
void mouse_stop();
// Button state (bit 0 left, 1 right, 2 middle).
std::uint16_t mouse_buttons();
// The text cell under the pointer.
void mouse_position(std::int16_t* row, std::int16_t* col);

// The event-queue hook: an event word, 0 = none. This system's hook gives 0.
std::uint16_t poll_event_queue();

// Nothing else to do: shows the screen and blocks until input arrives (keys
// or mouse). When a key already waits it gives at once (with a mouse button
// held it first waits up to one tick for the presenter's next input).
void wait_for_input();

} // namespace screen
