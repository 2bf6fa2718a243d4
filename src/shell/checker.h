// The definition checker: reads a definition file (and its includes) as a
// run reads it, then passes over every menu and script block with the real
// parsers and keyword tables, without a screen, and reports what a run would
// trip over, one line "file:line: message" each.
//
// Reported: words of menu, item, box, text and display lines that their
// parser does not know (once per faulty word), unknown getchar and getstring
// words, if conditions and script commands; menu and script targets (item
// actions, hotkeys, runscript, runmenu) that no block defines; hotkeys,
// item words, runscript and runmenu without a name, getstring without a
// length; includes that cannot be read and set lines that fail while
// loading; goto targets that do not exist (or lie before the block the goto
// runs in) and labels that no goto can reach; what a run drops without a
// word (words outside a block, hotkeys F10 to F12, empty script blocks,
// blocks defined twice, if ... then without endif, words after then,
// unterminated quotes); a set of an unknown MENU_ variable and a change of
// MENU_LOCKDOWN after it was set. Targets and labels written with a
// substitution ($ or %) are taken as found where a run substitutes them
// (not in hotkey targets and the menu word runscript). Reports quote lines
// as written, in the file's own encoding.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Checks one file as `-f name` would load it, from the current directory.
// Gives the reports in file order (empty when clean).
std::vector<std::string> check_definition_file(const char* name);

// --check: checks each file on its own and writes the reports to standard
// output. 0 when nothing is reported, 1 when something is, 2 without a file.
int run_checker(int count, char** names);

} // namespace shell
