// Program entry: the re-entrant invocation, start-up and teardown.
//
// One call of menu_main is one invocation: it builds one menu or one script
// from the loaded definition text, runs it and gives its result. The outermost
// invocation (argv[0] is the program's DOS path) does the one-time start-up;
// nested ones are made through invoke_nested with {"menu" or "script", name}.
// Menus and scripts reach invoke_nested through the invoke_nested hook
// (base/hooks.h), which the run state installs. Script mode is run by
// script::run_named_script; nesting depth, the depth limit and the teardown
// stay here.
#pragma once

#include <cstdint>

namespace shell {

// Invocations running at most at once; a further invoke_nested is refused.
constexpr int MAX_NESTING_DEPTH = 64;
// The exit code when the audit log asked for under lock-down cannot be written.
constexpr int EXIT_AUDIT_REFUSED = 1;

// The invocation. Gives a signed 16-bit result; for the outermost one its low
// 8 bits are the exit code.
int menu_main(int argc, char** argv);

// Runs a menu or script (mode_word "menu" or "script"; a null name means the
// first one in the definition text) as a nested invocation.
int invoke_nested(const char* mode_word, const char* name);

// Fills settings().edit_mark_format from the program's DOS path:
// "added (%s) by " followed by the base name without extension.
void compose_edit_mark_format(const char* program_path);

} // namespace shell
