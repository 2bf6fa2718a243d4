// Program entry: the re-entrant invocation, start-up and teardown.
//
// One call of menu_main is one invocation: it builds one menu or one script
// from the loaded definition text, runs it and gives its result. The outermost
// invocation (argv[0] is the program's DOS path) does the one-time start-up;
// nested ones are made through invoke_nested with {"menu" or "script", name}.
//
// Script mode is reached through a hook, so the shell links whether or not the
// script engine is present: the script engine installs its runner with
// set_script_runner (from script::install(), which the run state calls once
// after every reset). The runner does steps 6 to 8 of a script invocation:
// allocate a Script, find_script, run_script, release_script_lines, and gives
// the run's result, or -1 when the script cannot be found or built. Nesting
// depth, the depth limit and the teardown stay here.
#pragma once

#include <cstdint>

namespace shell {

enum RunMode : int { RUN_MODE_UNKNOWN = 0, RUN_MODE_MENU = 1, RUN_MODE_SCRIPT = 2 };

// "unknown", "menu", "script", "": the run modes by index, and the words that
// end a menu or script block.
extern const char* const RUN_MODE_WORDS[4];

// Invocations running at most at once; a further invoke_nested is refused.
constexpr int MAX_NESTING_DEPTH = 64;

// The invocation. Gives a signed 16-bit result; for the outermost one its low
// 8 bits are the exit code.
int menu_main(int argc, char** argv);

// Runs a menu or script (mode_word "menu" or "script"; a null name means the
// first one in the definition text) as a nested invocation.
int invoke_nested(const char* mode_word, const char* name);

// Script mode: the script engine's runner (see the header comment).
using ScriptRunner = int (*)(const char* name);
void set_script_runner(ScriptRunner runner);

// Fills settings().edit_mark_format from the program's DOS path:
// "added (%s) by " followed by the base name without extension.
void compose_edit_mark_format(const char* program_path);

// Back to the state before the first invocation (nesting depth, runner kept).
void main_reset();

} // namespace shell
