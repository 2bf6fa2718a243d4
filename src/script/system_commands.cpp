// System commands: inp, outp, interrupt, display, mkdir, sedit, trim, unset, breakpoint.
#include "script/system_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/hooks.h"
#include "base/messages.h"
#include "pc/dos.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "programs/programs.h"
#include "script/script_state.h"
#include "sedit/sedit.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace script {

const std::array<const char*, 9> REGISTER_WORDS = {"ax", "bx", "cx", "dx", "si",
                                                   "di", "ds", "es", ""};

namespace {

// A number word (white space skipped before it).
const char* read_number(const char* p, std::int32_t* value) {
    *value = 0;
    return values::parse_number(text::skip_space(p), value);
}

std::uint16_t* register_of(pc::Registers& regs, std::int16_t index) {
    std::uint16_t* const slots[] = {&regs.ax, &regs.bx, &regs.cx, &regs.dx,
                                    &regs.si, &regs.di, &regs.ds, &regs.es};
    return slots[index];
}

// NAME followed by the register's value as unsigned decimal, through set.
void assign_register(const char* name, std::uint16_t value) {
    char word[values::VARIABLE_NAME_SIZE];
    text::copy_plain_word(word, sizeof word, name);
    char statement[values::VARIABLE_NAME_SIZE + 16];
    std::snprintf(statement, sizeof statement, "%s %u", word, static_cast<unsigned>(value));
    values::set_statement(statement);
}

} // namespace

// inp PORT NAME
char* cmd_inp(Script&, char* text) {
    std::int32_t port = 0;
    const char* name = text::skip_space(read_number(text, &port));
    const std::uint8_t byte = pc::inp(static_cast<std::uint16_t>(port));
    if (*name != '\0')
        values::store_variable(name, values::Value{values::TYPE_INT | values::TYPE_HEX, byte});
    return mutable_position(text::skip_to_space(name));
}

// outp PORT VALUE [word passed over]
char* cmd_outp(Script&, char* text) {
    std::int32_t port = 0;
    std::int32_t value = 0;
    const char* p = read_number(read_number(text, &port), &value);
    pc::outp(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
    return mutable_position(text::skip_to_space(text::skip_space(p)));
}

// interrupt NUMBER {REGISTER VALUE} [return {REGISTER NAME}]
char* cmd_interrupt(Script&, char* text) {
    std::int32_t number = 0;
    const char* p = text::skip_space(read_number(text, &number));
    pc::Registers regs{};
    for (std::int16_t r; (r = text::find_keyword(p, REGISTER_WORDS)) >= 0;) {
        std::int32_t value = 0;
        p = text::skip_space(values::parse_number(text::next_word(p), &value));
        *register_of(regs, r) = static_cast<std::uint16_t>(value);
    }
    pc::int86(number & 0xFF, regs);
    if (text::word_is(p, "return")) {
        p = text::next_word(p);
        for (std::int16_t r; (r = text::find_keyword(p, REGISTER_WORDS)) >= 0;) {
            const char* name = text::next_word(p);
            if (*name == '\0') break;
            assign_register(name, *register_of(regs, r));
            p = text::skip_space(text::skip_to_space(name));
        }
    }
    return mutable_position(p);
}

// mkdir PATH: the text from PATH to the end of the line; the outcome is not reported.
char* cmd_mkdir(Script&, char* text) {
    char* p = text::skip_space(text);
    if (*p != '\0') pc::dos_mkdir(p);
    return text::skip_to_space(p);
}

// sedit ARGUMENTS: the editor runs on "sedit " and the rest of the line.
char* cmd_sedit(Script&, char* text) {
    static constexpr char PREFIX[] = "sedit ";
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> command(new (std::nothrow) char[sizeof PREFIX + length]());
    if (!command) {
        programs::store_errorlevel(0);
        return end_of_line(text);
    }
    std::memcpy(command.get(), PREFIX, sizeof PREFIX - 1);
    std::memcpy(command.get() + sizeof PREFIX - 1, text, length + 1);
    SeditEntry* const entry = script_state().sedit_entry;
    const int result =
        entry != nullptr ? entry->run(command.get()) : sedit::sedit_command(command.get());
    programs::store_errorlevel(static_cast<std::int16_t>(result));
    return end_of_line(text);
}

void set_sedit_entry(SeditEntry* entry) {
    script_state().sedit_entry = entry;
}

// trim NAME: white space removed from the end of a str's text, in place.
char* cmd_trim(Script&, char* text) {
    const char* name = text::skip_space(text);
    values::Value* v = values::lookup_variable(name);
    if (v != nullptr && v->type == values::TYPE_STR) {
        if (char* s = pc::host_text_mut(v->cell)) {
            std::size_t n = std::strlen(s);
            while (n > 0 && text::is_space(s[n - 1]))
                s[--n] = '\0';
        }
        values::note_variable_changed(name);
    }
    return mutable_position(text::skip_to_space(name));
}

// unset NAME
char* cmd_unset(Script&, char* text) {
    const char* name = text::skip_space(text);
    if (*name != '\0' && values::lookup_variable(name) != nullptr) values::remove_variable(name);
    return mutable_position(text::skip_to_space(name));
}

// display NAME [at R,C] [dims W,H] [background C] [textcolor C] [using FORMAT]
// Drawn by the menu layer, through the display_variable hook.
char* cmd_display(Script&, char* text) {
    base::display_variable(text);
    return end_of_line(text);
}

// breakpoint [COMMAND ...]: stops in a debugger when one traces the program.
char* cmd_breakpoint(Script&, char* text) {
    pc::breakpoint_trap();
    return text;
}

} // namespace script
