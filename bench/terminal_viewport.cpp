// The terminal renderer in a terminal smaller than the page: the bytes of a
// highlight move that scrolls the 80x24 view by one row, against one that
// does not (and the same move in 80x25); the bytes of the first frame in
// 80x24 against 80x25. The renderer is set up as for tmux (256 colours,
// erase in the current background, repeats). Counter: bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "frontend/terminal_render.h"

namespace {

using Page = std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>;

// A menu as tall as the page: a blue backdrop, a framed box from row 1 to
// row 24 with an item on every row from 2 to 24, the one on row `current`
// highlighted, and the cursor (hidden) on its first character.
struct Screen {
    Page cells{};
    pc::Frame frame{};

    explicit Screen(int current) {
        cells.fill(0x1720);
        auto put = [&](int row, int column, std::uint16_t cell) {
            cells[static_cast<std::size_t>(row * pc::SCREEN_COLUMNS + column)] = cell;
        };
        for (int c = 20; c < 60; ++c) {
            put(1, c, 0x1FCD);
            put(24, c, 0x1FCD);
        }
        for (int r = 2; r < 24; ++r) {
            put(r, 20, 0x1FBA);
            put(r, 59, 0x1FBA);
        }
        for (int r = 2; r <= 24; ++r) {
            const std::string label = "Item number " + std::to_string(r);
            const std::uint16_t attr = r == current ? 0x7100 : 0x1F00;
            for (std::size_t i = 0; i < label.size(); ++i)
                put(r, 22 + static_cast<int>(i),
                    static_cast<std::uint16_t>(attr | static_cast<unsigned char>(label[i])));
        }
        frame.cells = cells.data();
        frame.cursor_row = current;
        frame.cursor_column = 22;
        frame.cursor_start = 6;
        frame.cursor_end = 7;
        frame.cursor_visible = false;
    }
};

frontend::ScreenRenderer tmux_like() {
    frontend::TerminalFeatures features;
    features.erase_in_background = true;
    features.repeat = true;
    return frontend::ScreenRenderer(frontend::ColourMode::INDEXED256, true, true, features);
}

// A highlight move from row `from` to the next, again and again, in a
// terminal of `rows` rows: the bytes of one move.
void highlight_move(benchmark::State& state, int rows, int from) {
    const Screen before(from), after(from + 1);
    std::size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        state.PauseTiming();
        frontend::ScreenRenderer r = tmux_like();
        r.set_terminal_size(rows, pc::SCREEN_COLUMNS);
        out.clear();
        r.render(before.frame, out);
        out.clear();
        state.ResumeTiming();
        r.render(after.frame, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Reference: a move inside the 80x24 view (rows 22 to 23).
void BM_HighlightMoveInView(benchmark::State& state) {
    highlight_move(state, 24, 22);
}
BENCHMARK(BM_HighlightMoveInView);

// Rows 23 to 24: the view scrolls by one row.
void BM_HighlightMoveScrollsView(benchmark::State& state) {
    highlight_move(state, 24, 23);
}
BENCHMARK(BM_HighlightMoveScrollsView);

// The same move in 80x25, where the whole page is shown.
void BM_HighlightMoveWholePage(benchmark::State& state) {
    highlight_move(state, 25, 23);
}
BENCHMARK(BM_HighlightMoveWholePage);

void first_frame(benchmark::State& state, int rows) {
    const Screen screen(2);
    std::size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        frontend::ScreenRenderer r = tmux_like();
        r.set_terminal_size(rows, pc::SCREEN_COLUMNS);
        out.clear();
        r.render(screen.frame, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Reference: the first frame in 80x25.
void BM_FirstFrameWholePage(benchmark::State& state) {
    first_frame(state, 25);
}
BENCHMARK(BM_FirstFrameWholePage);

void BM_FirstFrameEightyByTwentyFour(benchmark::State& state) {
    first_frame(state, 24);
}
BENCHMARK(BM_FirstFrameEightyByTwentyFour);

} // namespace

BENCHMARK_MAIN();
