// The one-line field editor: edits a run of screen cells in place.
//
// The field is the `length` cells from the cursor's row and column, in the
// attribute of its first cell. Keys: characters overwrite (or, after Ins,
// are inserted), Backspace and Del delete, Left/Right/Home/End move, Ctrl-D
// clears to the end. Enter, line feed and Tab accept (the key is taken); Up
// and Down accept and stay in the buffer for the caller; Esc and Ctrl-C
// cancel (taken); F1-F10 cancel and stay in the buffer.
#pragma once

#include <cstdint>

#include "screen/text_screen.h"

namespace screen {

// Cursor shapes of the field editor and the input commands.
constexpr std::int16_t SHAPE_BLOCK = 0x0007;
constexpr std::int16_t SHAPE_OVERWRITE = 0x0607;
constexpr std::int16_t SHAPE_INSERT = 0x0102;
constexpr std::int16_t SHAPE_MOVING = 0x0700;

// Edits the field; buffer holds length + 1 bytes. 0 accepted (buffer holds
// the field's text without its trailing white space), -1 cancelled. The
// caller's cursor state is put back either way.
int edit_field(int length, const CursorState& cursor, char* buffer);

} // namespace screen
