// Key scripts: the text that drives the headless presenter.
//
// Key script syntax (see docs/headless.md):
//   abc           printable characters type themselves (US layout scan codes)
//   {Enter} {Esc} {Tab} {Backspace} {Space} {Up} {Down} {Left} {Right}
//   {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}
//   {Shift-X} {Ctrl-X} {Alt-X}  modifiers on letters, digits and named keys
//   {Down*3}      a key repeated
//   {key 3B00}    a raw key word in hex
//   {wait}        one input poll that finds nothing
//   {wait 500}    nothing arrives for 500 ms (of the presenter's clock)
//   {Move r,c} {Click r,c} {RClick r,c} {Press r,c} {Release}
//                 the mouse pointer to a cell, buttons down and up
//   {{            a literal '{'
// Line breaks are ignored. One step is delivered each time the program
// waits for input (or polls and finds nothing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// One step of a key script.
struct KeyStep {
    enum Kind : int { KEY, POLL, WAIT_MS, MOUSE } kind;
    std::uint16_t key; // KEY
    int ms;            // WAIT_MS
    int x, y, buttons; // MOUSE: driver units and button bits
};

// Parses a key script. 0, or -1 with a message naming the offending text.
int parse_key_script(const char* script, std::vector<KeyStep>& steps, std::string* error);

} // namespace frontend
