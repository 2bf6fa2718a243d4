// Fuzzes the script run loop on random script bodies: the input's lines
// (normalised as the definition file reader does) become the body of one
// script, which is found, indexed and run. Commands that wait for keys, start
// programs, nest invocations or touch the host's files are refused, and a run
// ends after a bounded number of statements, so every input ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/messages.h"
#include "fuzz_support.h"
#include "script/script.h"
#include "shell/run_state.h"
#include "values/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = false;
    if (!started) {
        shell::reset_run_state();
        started = true;
    }
    values::values_reset();
    script::script_reset();
    base::set_message_box_presenter(fuzz_support::ignore_message);
    fuzz_support::start_guarded_run();
    std::string block = fuzz_support::definition_block("script f", data, size);

    const char* blocks[] = {block.data()};
    script::Script s{};
    if (script::find_script(1, "f", s, blocks) == 0) {
        script::run_script(s);
        script::release_script_lines(s);
    }
    values::values_reset();
    return 0;
}
