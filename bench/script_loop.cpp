// Speed of the script run loop against other interpreters, run from here on
// the same loops (each when installed; bench/script_peers.sh installs them):
//
// counting:  set i type long 0 / :top / set i ${i} + 1 / if isless ${i} N goto top
//            sh (dash, busybox ash, bash): i=0; while [ $i -lt N ]; do i=$((i+1)); done
//            lua5.4: the same with a global and with a local i
// strings:   an append and a pattern removal per turn:
//            set t abc${n}def + xyz / set t ${t} - c*d
//            sh: t="abc${n}def"; t="${t}xyz"; then the text before the first c
//            and after the first d; lua5.4 (global variables): .. and
//            string.gsub(t, "c.-d", "", 1)
//
// Each reports nanoseconds per loop turn; the summary after the run gives the
// ratios against the script.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "pc/pc.h"
#include "script/script.h"
#include "values/variables.h"

extern char** environ;

namespace {

// The script's loops run in this process, so fewer turns measure them as
// well; the peers' million turns make their start-up negligible.
constexpr int SCRIPT_TURNS = 200000;
constexpr int COUNT_TURNS = 1000000;
constexpr int STRING_TURNS = 200000;

// Nanoseconds per turn, by benchmark name.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

void ignore_message(const char*) {}

std::string block_of(const std::vector<std::string>& lines) {
    std::string block;
    for (const std::string& line : lines) {
        block += line;
        block.push_back('\0');
    }
    block.append(4, '\0');
    return block;
}

std::string counting_script(int n) {
    return block_of({"script count", "set i type long 0", ":top", "set i ${i} + 1",
                     "if isless ${i} " + std::to_string(n) + " goto top"});
}

std::string string_script(int n) {
    return block_of({"script count", "set n type long 0", ":top", "set n ${n} + 1",
                     "set t abc${n}def + xyz", "set t ${t} - c*d",
                     "if isless ${n} " + std::to_string(n) + " goto top"});
}

void run_script_bench(benchmark::State& state, const char* name, const std::string& block,
                      int turns, const char* counter, bool text_path) {
    base::set_message_box_presenter(ignore_message);
    values::values_reset();
    pc::pc_reset();
    base::settings_reset();
    const char* blocks[] = {block.data()};
    double seconds = 0;
    for (auto _ : state) {
        script::Script s{};
        if (script::find_script(1, "count", s, blocks) != 0) {
            state.SkipWithError("script not found");
            return;
        }
        s.text_path = text_path;
        const auto start = std::chrono::steady_clock::now();
        script::run_script(s);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        script::release_script_lines(s);
    }
    const values::Value* v = values::lookup_variable(counter);
    if (v == nullptr || static_cast<int>(v->cell) != turns)
        state.SkipWithError("the loop did not count to the end");
    const double ns = seconds * 1e9 / (static_cast<double>(state.iterations()) * turns);
    state.counters["ns_per_turn"] = ns;
    results()[name] = ns;
    values::values_reset();
}

void BM_ScriptCountingLoop(benchmark::State& state) {
    run_script_bench(state, "script", counting_script(SCRIPT_TURNS), SCRIPT_TURNS, "i", false);
}
void BM_ScriptCountingLoopTextPath(benchmark::State& state) {
    run_script_bench(state, "script, text path", counting_script(SCRIPT_TURNS), SCRIPT_TURNS, "i",
                     true);
}
void BM_ScriptStringLoop(benchmark::State& state) {
    run_script_bench(state, "script strings", string_script(STRING_TURNS), STRING_TURNS, "n",
                     false);
}

// Runs a peer program; false when it cannot be started or fails.
bool run_program(const std::vector<std::string>& args, double* seconds) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run_peer(benchmark::State& state, const char* name, const std::vector<std::string>& args,
              int turns) {
    double seconds = 0;
    for (auto _ : state) {
        if (!run_program(args, &seconds)) {
            state.SkipWithError("not installed (bench/script_peers.sh installs it)");
            return;
        }
    }
    const double ns = seconds * 1e9 / (static_cast<double>(state.iterations()) * turns);
    state.counters["ns_per_turn"] = ns;
    results()[name] = ns;
}

const std::string N = std::to_string(COUNT_TURNS);
const std::string SN = std::to_string(STRING_TURNS);
const std::string SH_COUNT = "i=0; while [ $i -lt " + N + " ]; do i=$((i+1)); done";
const std::string SH_STRINGS = "n=0; while [ $n -lt " + SN +
                               " ]; do n=$((n+1)); t=\"abc${n}def\"; t=\"${t}xyz\"; "
                               "h=\"${t%%c*}\"; r=\"${t#*d}\"; t=\"$h$r\"; done";
const std::string LUA_GLOBAL = "i=0 while i<" + N + " do i=i+1 end";
const std::string LUA_LOCAL = "local i=0 while i<" + N + " do i=i+1 end";
const std::string LUA_STRINGS = "n=0 while n<" + SN +
                                " do n=n+1 t='abc'..n..'def' t=t..'xyz' "
                                "t=string.gsub(t,'c.-d','',1) end";

void BM_DashCountingLoop(benchmark::State& s) {
    run_peer(s, "dash", {"dash", "-c", SH_COUNT}, COUNT_TURNS);
}
void BM_BusyboxAshCountingLoop(benchmark::State& s) {
    run_peer(s, "busybox ash", {"busybox", "ash", "-c", SH_COUNT}, COUNT_TURNS);
}
void BM_BashCountingLoop(benchmark::State& s) {
    run_peer(s, "bash", {"bash", "-c", SH_COUNT}, COUNT_TURNS);
}
void BM_LuaGlobalCountingLoop(benchmark::State& s) {
    run_peer(s, "lua5.4 global", {"lua5.4", "-e", LUA_GLOBAL}, COUNT_TURNS);
}
void BM_LuaLocalCountingLoop(benchmark::State& s) {
    run_peer(s, "lua5.4 local", {"lua5.4", "-e", LUA_LOCAL}, COUNT_TURNS);
}
void BM_DashStringLoop(benchmark::State& s) {
    run_peer(s, "dash strings", {"dash", "-c", SH_STRINGS}, STRING_TURNS);
}
void BM_BusyboxAshStringLoop(benchmark::State& s) {
    run_peer(s, "busybox ash strings", {"busybox", "ash", "-c", SH_STRINGS}, STRING_TURNS);
}
void BM_BashStringLoop(benchmark::State& s) {
    run_peer(s, "bash strings", {"bash", "-c", SH_STRINGS}, STRING_TURNS);
}
void BM_LuaStringLoop(benchmark::State& s) {
    run_peer(s, "lua5.4 strings", {"lua5.4", "-e", LUA_STRINGS}, STRING_TURNS);
}

BENCHMARK(BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScriptCountingLoopTextPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScriptStringLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DashCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BusyboxAshCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BashCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_LuaGlobalCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LuaLocalCountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DashStringLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BusyboxAshStringLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BashStringLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_LuaStringLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Each peer's time per turn against the script's.
void summary(const char* loop, const char* script, const std::vector<const char*>& peers) {
    const auto& r = results();
    const auto own = r.find(script);
    if (own == r.end() || own->second <= 0) return;
    std::printf("%s loop: %s %.1f ns per turn\n", loop, script, own->second);
    for (const char* peer : peers) {
        const auto it = r.find(peer);
        if (it != r.end())
            std::printf("  %-22s %9.1f ns per turn: %7.2fx the script's time\n", peer, it->second,
                        it->second / own->second);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary("counting", "script",
            {"script, text path", "dash", "busybox ash", "bash", "lua5.4 global", "lua5.4 local"});
    summary("string", "script strings",
            {"dash strings", "busybox ash strings", "bash strings", "lua5.4 strings"});
    return 0;
}
