// Pattern matcher speed: ordinary patterns, and pathological ones with and
// without remembering failed positions (the plain walk is the reference).
#include <benchmark/benchmark.h>

#include <string>

#include "text/pattern.h"

namespace {

const std::string LINE = "C:\\DOS\\COMMAND.COM /E:1024 /P  set path=c:\\tools;c:\\windows 123";

void run(benchmark::State& state, const char* pattern, const std::string& subject, bool memo) {
    text::set_pattern_memo(memo);
    for (auto _ : state)
        benchmark::DoNotOptimize(text::match_pattern(pattern, subject.c_str(), 12));
    text::set_pattern_memo(true);
}

void BM_Literal(benchmark::State& s) {
    run(s, "windows", LINE, true);
}
void BM_StarShortest(benchmark::State& s) {
    run(s, "path=*;", LINE, true);
}
void BM_SetsAndClasses(benchmark::State& s) {
    run(s, "[*\\d]\\w$", LINE, true);
}
void BM_LookAhead(benchmark::State& s) {
    run(s, "c:[!\\\\dos]*\\\\", LINE, true);
}
void BM_NoMatch(benchmark::State& s) {
    run(s, "*q*z", LINE, true);
}

// Nine stars over 500 characters: only feasible with the memo.
void BM_NineStars500(benchmark::State& s) {
    run(s, "*a*a*a*a*a*a*a*a*a*b", std::string(500, 'a'), true);
}

// A size both walks can do, to show the ratio.
void BM_FiveStars40Memo(benchmark::State& s) {
    run(s, "*a*a*a*a*a*b", std::string(40, 'a'), true);
}
void BM_FiveStars40Plain(benchmark::State& s) {
    run(s, "*a*a*a*a*a*b", std::string(40, 'a'), false);
}
void BM_StarMemo(benchmark::State& s) {
    run(s, "path=*;", LINE, true);
}
void BM_StarPlain(benchmark::State& s) {
    run(s, "path=*;", LINE, false);
}

} // namespace

BENCHMARK(BM_Literal);
BENCHMARK(BM_StarShortest);
BENCHMARK(BM_SetsAndClasses);
BENCHMARK(BM_LookAhead);
BENCHMARK(BM_NoMatch);
BENCHMARK(BM_NineStars500);
BENCHMARK(BM_FiveStars40Memo);
BENCHMARK(BM_FiveStars40Plain);
BENCHMARK(BM_StarMemo);
BENCHMARK(BM_StarPlain);
BENCHMARK_MAIN();
