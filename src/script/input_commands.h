// Keyboard input commands of scripts: getchar and getstring (which edits
// through screen::edit_field).
#pragma once

#include <cstdint>

#include "script/script.h"

namespace script {

char* cmd_getchar(Script& script, char* text);
char* cmd_getstring(Script& script, char* text);

} // namespace script
