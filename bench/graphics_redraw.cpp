// Drawing cost of graphics mode against text mode, in the same run: a full
// redraw of a framed 12-item menu with a shadow, and one highlight move (the
// old item plain, the next highlighted). Time is per frame drawn; the
// counters give what one such frame changes on the screen: pixels of the
// 640x480 display in graphics mode, cells of the 80x25 page in text mode
// (a terminal or window presenter sends about that much).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_parser.h"
#include "pc/bios_video.h"
#include "pc/graphics_display.h"
#include "pc/presenter.h"
#include "screen/graphics_mode.h"
#include "screen/regions.h"
#include "shell/run_state.h"

namespace {

// The definition block: normalised lines, ended by an empty line.
std::string menu_block() {
    std::vector<std::string> lines = {
        "menu bench at 3,20 dims 16,40 border double shadow background blue textcolor yellow "
        "name Benchmark"};
    for (int i = 1; i <= 12; ++i)
        lines.push_back("item \"Item number " + std::to_string(i) + "\" return " +
                        std::to_string(i));
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text.push_back('\0');
    }
    text.append(4, '\0');
    return text;
}

// What the presenter would be handed now: pixels in graphics mode, cells otherwise.
std::vector<std::uint16_t> snapshot(bool graphics) {
    pc::Frame f = pc::current_frame();
    if (graphics) return {f.pixels, f.pixels + pc::GRAPHICS_WIDTH * pc::GRAPHICS_HEIGHT};
    return {f.cells, f.cells + pc::SCREEN_ROWS * pc::SCREEN_COLUMNS};
}

long changed(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// One run state with the menu built (and in graphics mode the kit set up).
struct Scene {
    shell::RunState state;
    std::string block = menu_block();
    menus::Menu menu{};
    bool graphics;
    explicit Scene(bool g) : graphics(g) {
        base::settings().GRAPHICS = g ? 1 : 0;
        base::settings().USEPAGE1 = 0;
        if (g && screen::graphics_setup() != 0) std::abort();
        const char* b = block.c_str();
        if (menus::build_menu(1, &b, "bench", menu) != 0) std::abort();
    }
    ~Scene() {
        menus::free_menu(menu);
        if (graphics) screen::graphics_teardown();
    }
    menus::MenuItem& item(int n) {
        menus::MenuItem* it = menu.items;
        for (int i = 0; i < n; ++i)
            it = it->next;
        return *it;
    }
};

void BM_FullRedraw(benchmark::State& st) {
    const bool graphics = st.range(0) != 0;
    Scene scene(graphics);
    auto blank = snapshot(graphics);
    menus::draw_menu(scene.menu);
    const long per_frame = changed(blank, snapshot(graphics));
    for (auto _ : st) {
        menus::draw_menu(scene.menu);
        benchmark::ClobberMemory();
    }
    st.counters[graphics ? "pixels_changed" : "cells_changed"] = static_cast<double>(per_frame);
    st.SetLabel(graphics ? "graphics" : "text");
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1);

void BM_HighlightMove(benchmark::State& st) {
    const bool graphics = st.range(0) != 0;
    Scene scene(graphics);
    menus::draw_menu(scene.menu);
    menus::draw_item(scene.item(0), scene.menu, true);
    auto before = snapshot(graphics);
    menus::draw_item(scene.item(0), scene.menu, false);
    menus::draw_item(scene.item(1), scene.menu, true);
    const long per_move = changed(before, snapshot(graphics));
    int at = 1;
    for (auto _ : st) {
        int next = (at + 1) % 12;
        menus::draw_item(scene.item(at), scene.menu, false);
        menus::draw_item(scene.item(next), scene.menu, true);
        at = next;
        benchmark::ClobberMemory();
    }
    st.counters[graphics ? "pixels_changed" : "cells_changed"] = static_cast<double>(per_move);
    st.SetLabel(graphics ? "graphics" : "text");
}
BENCHMARK(BM_HighlightMove)->Arg(0)->Arg(1);

// Building the frame a presenter is handed (in graphics mode: the shown page
// with the pointer laid over it).
void BM_FrameBuild(benchmark::State& st) {
    const bool graphics = st.range(0) != 0;
    Scene scene(graphics);
    menus::draw_menu(scene.menu);
    for (auto _ : st) {
        pc::Frame f = pc::current_frame();
        benchmark::DoNotOptimize(f);
    }
    st.SetLabel(graphics ? "graphics" : "text");
}
BENCHMARK(BM_FrameBuild)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
