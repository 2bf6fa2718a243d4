// Keyboard input commands of scripts: getchar and getstring (which edits
// through screen::edit_field).
#pragma once

#include <cstdint>

#include "script/script.h"

namespace script {

char* cmd_getchar(Script& script, char* text);
char* cmd_getstring(Script& script, char* text);

// The words of a getchar or getstring line after the command word, read as
// the command reads them, with the same reports for words it does not know,
// and nothing else done (for the definition checker).
void check_getchar_words(const char* text);
void check_getstring_words(const char* text);

} // namespace script
