// Keyboard input commands of scripts: getchar, getstring and the one-line
// field editor that works on the screen cells in place.
#pragma once

#include <cstdint>

#include "script/script.h"

namespace screen {
struct CursorState;
}

namespace script {

char* cmd_getchar(Script& script, char* text);
char* cmd_getstring(Script& script, char* text);

// Edits the length cells from the cursor's row and column; buffer holds
// length + 1 bytes. 0 accepted (buffer holds the text), -1 cancelled.
int edit_field(int length, const screen::CursorState& cursor, char* buffer);

// Cursor shapes of the input commands.
constexpr std::int16_t SHAPE_BLOCK = 0x0007;
constexpr std::int16_t SHAPE_OVERWRITE = 0x0607;
constexpr std::int16_t SHAPE_INSERT = 0x0102;
constexpr std::int16_t SHAPE_MOVING = 0x0700;

} // namespace script
