// The child console's keyboard: BIOS key words to the bytes a terminal
// sends, written to a child's pty.
#pragma once

#include <cstdint>

#include "pc/child_emulator.h"

namespace pc {

// Sends one BIOS key word to the child as a terminal would.
void send_key(Emulator& emu, int master, std::uint16_t key_word);
// Sends every key waiting in the BIOS keyboard buffer.
void forward_keys(Emulator& emu, int master);

} // namespace pc
