// Fuzzes the script run loop on random script bodies: the input's lines
// (normalised as the definition file reader does) become the body of one
// script, which is found, indexed and run. Commands that wait for keys, start
// programs, nest invocations or touch the host's files are refused, and a run
// ends after a bounded number of statements, so every input ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/messages.h"
#include "script/script.h"
#include "shell/definition_files.h"
#include "shell/run_state.h"
#include "values/variables.h"

namespace {

constexpr long STATEMENT_BUDGET = 5000;
long statements_left = 0;

bool guard(std::int16_t command) {
    switch (command) {
    case script::CMD_GETCHAR:
    case script::CMD_GETSTRING:
    case script::CMD_RUNMENU:
    case script::CMD_RUNSCRIPT:
    case script::CMD_MKDIR:
    case script::CMD_EXECUTE:
    case script::CMD_SEDIT:
    case script::CMD_INTERRUPT: return false;
    default: return --statements_left >= 0;
    }
}

void ignore_message(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = false;
    if (!started) {
        shell::reset_run_state();
        started = true;
    }
    values::values_reset();
    script::script_reset();
    base::set_message_box_presenter(ignore_message);
    script::set_run_guard(guard);
    statements_left = STATEMENT_BUDGET;

    std::string block = "script f";
    block.push_back('\0');
    std::string line;
    auto add_line = [&]() {
        line.push_back('\0');
        shell::normalise_line(line.data());
        if (line[0] != '\0') {
            block.append(line.c_str());
            block.push_back('\0');
        }
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            add_line();
        else if (c != '\0')
            line.push_back(c);
    }
    add_line();
    block.append(4, '\0');

    const char* blocks[] = {block.data()};
    script::Script s{};
    if (script::find_script(1, "f", s, blocks) == 0) {
        script::run_script(s);
        script::release_script_lines(s);
    }
    values::values_reset();
    return 0;
}
