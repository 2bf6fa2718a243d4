// Fuzzes the planned run of script lines against the text path: the input's
// bytes choose a script body from the grammar of tests/script/plan_check.h,
// which is run both ways from a fresh store; any difference in variables,
// reports or statements run is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/script/plan_check.h"
#include "shell/run_state.h"

namespace {

// The input's bytes as choices; past its end every choice is 0.
struct InputChoices : plan_check::Choices {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    InputChoices(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
    unsigned next(unsigned n) override {
        if (at >= size || n == 0) return 0;
        return data[at++] % n;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = false;
    if (!started) {
        shell::reset_run_state();
        started = true;
    }
    InputChoices choices(data, size);
    const std::vector<std::string> body = plan_check::script_body(choices);
    const std::string difference = plan_check::compare_runs(body);
    if (!difference.empty()) {
        std::fprintf(stderr, "planned and text runs differ: %s\n", difference.c_str());
        for (const std::string& line : body)
            std::fprintf(stderr, "  %s\n", line.c_str());
        std::abort();
    }
    return 0;
}
