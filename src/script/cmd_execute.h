// The script command execute: starts a program directly and keeps its exit
// code in errorlevel.
#pragma once

#include "script/script.h"

namespace script {

// execute [-FLAGS] PROGRAM [ARGUMENTS ...]; -e silences standard error, -o
// standard output (not with DEBUG). Gives the end of the line.
char* cmd_execute(Script& script, char* text);

// Words of a direct start, the program included.
constexpr int MAX_EXECUTE_WORDS = 19;

} // namespace script
