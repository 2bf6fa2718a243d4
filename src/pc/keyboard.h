// BIOS keyboard buffer of the virtual PC: key words (scan code << 8 | character).
//
// The buffer is the BIOS's own: a ring of 16 words at 0040:001E with its head
// and tail offsets at 0040:001A and 0040:001C, so it holds 15 keys; a key
// pushed into a full buffer is dropped, as the BIOS does. The shift flags
// byte is at 0040:0017.
#pragma once

#include <cstdint>

namespace pc {

constexpr int KEYBOARD_CAPACITY = 15;

// Takes the next key word out of the buffer without waiting; false when empty.
bool keyboard_take(std::uint16_t* key_word);
// The next key word without taking it; false when empty.
bool keyboard_peek(std::uint16_t* key_word);
// Keys waiting in the buffer.
int keyboard_count();
void keyboard_flush();
// Empty buffer, shift flags cleared.
void keyboard_reset();

// Shift flags (int 16h AH=02h): bit 0 right shift, 1 left shift, 2 Ctrl,
// 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert.
std::uint8_t keyboard_shift_flags();
void keyboard_set_shift_flags(std::uint8_t flags);

// Input waiting, for the BIOS services and the screen layer. Each shows the
// current screen first (present_screen).
// Brings the tick count up to date and shows the screen, without waiting.
void input_refresh();
// Polls for up to one timer tick; gives true when the presenter delivered something.
bool input_idle_poll();
// Waits until the presenter delivers input. False when no input can come
// (no presenter, or the presenter has nothing more to give).
bool input_wait();

} // namespace pc
