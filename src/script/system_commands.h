// Script commands that reach past the variable store: ports, interrupts,
// display, directories, the configuration-file editor, trim, unset, breakpoint.
#pragma once

#include <array>
#include <cstddef>

#include "script/script.h"

namespace script {

// "ax", "bx", "cx", "dx", "si", "di", "ds", "es".
extern const std::array<const char*, 9> REGISTER_WORDS;

char* cmd_inp(Script& script, char* text);
char* cmd_outp(Script& script, char* text);
char* cmd_interrupt(Script& script, char* text);
char* cmd_display(Script& script, char* text);
char* cmd_mkdir(Script& script, char* text);
char* cmd_sedit(Script& script, char* text);
char* cmd_trim(Script& script, char* text);
char* cmd_unset(Script& script, char* text);
char* cmd_breakpoint(Script& script, char* text);

// The editor's command entry as cmd_sedit calls it: the editor itself
// (sedit::sedit_command), or what a test installs in its place.
class SeditEntry {
  public:
    virtual ~SeditEntry() = default;
    virtual int run(const char* command_text) = 0;
};
// nullptr: the editor itself. The script engine's reset puts it back.
void set_sedit_entry(SeditEntry* entry);

} // namespace script
