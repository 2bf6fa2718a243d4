// The child console's keyboard: BIOS key words to the bytes an xterm sends
// for the key, as the child's TERM (xterm-256color) promises.
//
// The key is found in the one key table (pc/keys.h): a named key in one of
// its forms goes through the emulator's keyboard with its modifiers (F1 as
// ESC O P, Shift-F1 as CSI 1;2 P, Ctrl-PgDn as CSI 6;5 ~; the cursor and
// keypad keys as the child's modes ask), Alt with a character key as ESC and
// the character, a character as itself (CP437 characters in UTF-8). Keys a
// terminal's plain bytes cannot tell from another one (Ctrl-[ is Esc,
// Ctrl-Backspace is Backspace, Alt-Esc is two Escs) go in their CSI u form.
#pragma once

#include <cstdint>

#include "pc/child_emulator.h"

namespace pc {

// Sends one BIOS key word to the child as a terminal would (to the pty
// the emulator was given with set_master).
void send_key(Emulator& emu, std::uint16_t key_word);
// Sends every key waiting in the BIOS keyboard buffer.
void forward_keys(Emulator& emu);

} // namespace pc
