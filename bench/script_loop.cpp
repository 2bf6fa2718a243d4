// Speed of the script run loop on a counting loop, against the same loop in
// the system shell (/bin/sh, dash on Debian) run from here as the reference:
//
//   script:  set i type int 0 / :top / set i ${i} + 1 / if isless ${i} N goto top
//   sh:      i=0; while [ $i -lt N ]; do i=$((i+1)); done
//
// Both report loop iterations per second; the summary after the run gives the
// ratio of the two.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "pc/pc.h"
#include "script/script.h"
#include "values/variables.h"

extern char** environ;

namespace {

constexpr int ITERATIONS = 200000;

double script_rate = 0;
double shell_rate = 0;

void ignore_message(const char*) {}

std::string counting_script(int n) {
    std::string block;
    for (const std::string& line :
         {std::string("script count"), std::string("set i type long 0"), std::string(":top"),
          std::string("set i ${i} + 1"), "if isless ${i} " + std::to_string(n) + " goto top"}) {
        block += line;
        block.push_back('\0');
    }
    block.append(4, '\0');
    return block;
}

void BM_ScriptCountingLoop(benchmark::State& state) {
    base::set_message_box_presenter(ignore_message);
    values::values_reset();
    pc::pc_reset();
    base::settings_reset();
    const std::string block = counting_script(ITERATIONS);
    const char* blocks[] = {block.data()};
    double seconds = 0;
    for (auto _ : state) {
        script::Script s{};
        if (script::find_script(1, "count", s, blocks) != 0) {
            state.SkipWithError("script not found");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        script::run_script(s);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        script::release_script_lines(s);
    }
    const values::Value* i = values::lookup_variable("i");
    if (i == nullptr || static_cast<int>(i->cell) != ITERATIONS)
        state.SkipWithError("the loop did not count to the end");
    script_rate = static_cast<double>(state.iterations()) * ITERATIONS / seconds;
    state.counters["iterations_per_second"] = script_rate;
    values::values_reset();
}
BENCHMARK(BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellCountingLoop(benchmark::State& state) {
    const std::string program =
        "i=0; while [ $i -lt " + std::to_string(ITERATIONS) + " ]; do i=$((i+1)); done";
    double seconds = 0;
    for (auto _ : state) {
        const char* argv[] = {"/bin/sh", "-c", program.c_str(), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
            0) {
            state.SkipWithError("cannot start /bin/sh");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    shell_rate = static_cast<double>(state.iterations()) * ITERATIONS / seconds;
    state.counters["iterations_per_second"] = shell_rate;
}
BENCHMARK(BM_ShellCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (script_rate > 0 && shell_rate > 0)
        std::printf("counting loop: script %.0f/s, sh %.0f/s, ratio %.2f\n", script_rate,
                    shell_rate, script_rate / shell_rate);
    return 0;
}
