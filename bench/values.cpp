// Cost of the set statement and of substitution, per statement, with the
// number of host allocations each one makes (counted by a replaced global
// operator new). The references in the same run walk the same texts with the
// word scanner alone and copy the line, so the figures read as ratios.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "base/messages.h"
#include "pc/memory.h"
#include "text/scanner.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace {
std::atomic<long> g_allocations{0};
} // namespace

// The replacements pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr const char* INT_STATEMENT = "n type int 2 + 3 * 4 - 1 / 2";
constexpr const char* APPEND_STATEMENT = "s abc + def";
constexpr const char* LINE = "copy ${a} to %b% then $c and ${d}:r with ${e} done";

void ignore_message(const char*) {}

void fresh_store() {
    base::set_message_box_presenter(ignore_message);
    values::values_reset();
    pc::memory_reset();
}

// Runs body once per iteration and reports the host allocations per run.
template <typename Body> void run_counted(benchmark::State& state, Body body) {
    body(); // warm: the first run creates the variables
    const long before = g_allocations.load();
    for (auto _ : state)
        body();
    const long allocations = g_allocations.load() - before;
    state.counters["host_allocs_per_stmt"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_SetIntExpression(benchmark::State& state) {
    fresh_store();
    run_counted(state, [] { benchmark::DoNotOptimize(values::set_statement(INT_STATEMENT)); });
    values::values_reset();
}
BENCHMARK(BM_SetIntExpression);

void BM_SetStrAppend(benchmark::State& state) {
    fresh_store();
    run_counted(state, [] { benchmark::DoNotOptimize(values::set_statement(APPEND_STATEMENT)); });
    values::values_reset();
}
BENCHMARK(BM_SetStrAppend);

void BM_Substitute5References(benchmark::State& state) {
    fresh_store();
    values::set_statement("a type int 42");
    values::set_statement("b C:\\TOOLS");
    values::set_statement("c type long type hex 10000");
    values::set_statement("d C:\\UTIL\\SETUP.EXE");
    values::set_statement("e type ptr 0b8000000h");
    char dest[2048];
    run_counted(state, [&] {
        values::substitute_text(dest, LINE);
        benchmark::DoNotOptimize(dest);
    });
    values::values_reset();
}
BENCHMARK(BM_Substitute5References);

// References: walking a statement's words, and copying the line.
void BM_ReferenceWalkWords(benchmark::State& state) {
    for (auto _ : state) {
        const char* p = text::skip_space(INT_STATEMENT);
        int words = 0;
        while (*p != '\0') {
            words += text::word_is(p, "type");
            p = text::next_word(p);
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_ReferenceWalkWords);

void BM_ReferenceCopyLine(benchmark::State& state) {
    char dest[2048];
    for (auto _ : state) {
        text::copy_text(dest, sizeof dest, LINE);
        benchmark::DoNotOptimize(dest);
    }
}
BENCHMARK(BM_ReferenceCopyLine);

} // namespace

BENCHMARK_MAIN();
