// Bytes the terminal renderer writes for the first frame of a three-item
// menu and for one highlight move, against a model of a perfect renderer
// counted here: from the cleared terminal (the same clear as ours), only the
// cells that look different, each reached by the shortest of CUP, CUF, CR
// and LF, the shortest colour change (only what changed), and a run of one
// character as the character and a REP where that is shorter and the
// terminal repeats it. Reported for a terminal that repeats any character
// (xterm) and one that repeats only ASCII (tmux), in 16 colours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/terminal_palette.h"
#include "frontend/terminal_render.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_parser.h"
#include "pc/presenter.h"
#include "shell/run_state.h"
#include "text/cp437.h"

namespace {

using frontend::ColourMode;

constexpr int ROWS = pc::SCREEN_ROWS;
constexpr int COLUMNS = pc::SCREEN_COLUMNS;
using Cells = std::vector<std::uint16_t>;

struct Frames {
    Cells first, moved;
    pc::Frame first_frame, moved_frame;
};

std::string block_of(const std::vector<std::string>& lines) {
    std::string b;
    for (const std::string& l : lines) {
        b += l;
        b.push_back('\0');
    }
    b.append(4, '\0');
    return b;
}

// The menu drawn with its first item highlighted, then with the second.
Frames menu_frames() {
    shell::reset_run_state();
    const std::string block =
        block_of({"menu main name \" Main menu \" at 5,20 dims 7,40 border double",
                  "item \"&Word processor\" execute wp", "item \"&Spreadsheet\" execute sheet",
                  "item \"&Disk utilities\" execute disk"});
    const char* blocks[] = {block.data()};
    menus::Menu menu{};
    Frames f;
    if (menus::build_menu(1, blocks, "main", menu) != 0) return f;
    menus::draw_menu(menu);
    menus::draw_item(*menu.items, menu, true);
    f.first_frame = pc::current_frame();
    f.first.assign(f.first_frame.cells, f.first_frame.cells + ROWS * COLUMNS);
    menus::draw_item(*menu.items, menu, false);
    menus::draw_item(*menu.items->next, menu, true);
    f.moved_frame = pc::current_frame();
    f.moved.assign(f.moved_frame.cells, f.moved_frame.cells + ROWS * COLUMNS);
    menus::free_menu(menu);
    f.first_frame.cells = f.first.data();
    f.moved_frame.cells = f.moved.data();
    return f;
}

std::size_t digits(int n) {
    return std::to_string(n).size();
}

// The shortest motion from (r0, c0) (-1: unknown) to (r, c).
std::size_t move_bytes(int r0, int c0, int r, int c) {
    std::size_t best = 3 + digits(r + 1) + (c > 0 ? 1 + digits(c + 1) : 0); // CUP
    if (r0 == r && c0 >= 0 && c > c0) best = std::min(best, 3 + (c - c0 > 1 ? digits(c - c0) : 0));
    if (r0 == r && c == 0) best = std::min<std::size_t>(best, 1);                 // CR
    if (r0 >= 0 && r == r0 + 1 && c == c0) best = std::min<std::size_t>(best, 1); // LF
    if (r0 >= 0 && r == r0 + 1 && c == 0) best = std::min<std::size_t>(best, 2);  // CR LF
    return best;
}

std::size_t glyph_bytes(std::uint16_t cell) {
    char utf8[4];
    return text::cp437_to_utf8(static_cast<unsigned char>(cell & 0xFF), utf8);
}

// The model's bytes from the cells `shown` to `want`, colours from attribute.
std::size_t model_bytes(ColourMode mode, bool repeat_any, const Cells& shown, const Cells& want,
                        int attribute, int cursor_row, int cursor_column, const pc::Frame& frame) {
    std::size_t bytes = 0;
    int r0 = -1, c0 = -1;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS;) {
            const std::uint16_t cell = want[static_cast<std::size_t>(r * COLUMNS + c)];
            if (frontend::cells_look_alike(mode, cell,
                                           shown[static_cast<std::size_t>(r * COLUMNS + c)])) {
                ++c;
                continue;
            }
            if (r0 != r || c0 != c) {
                std::size_t move = move_bytes(r0, c0, r, c);
                // Or the unchanged cells between written again, where the
                // current colours show them the same.
                if (r0 == r && c0 >= 0 && attribute >= 0) {
                    std::size_t again = 0;
                    for (int k = c0; k < c && again < move; ++k) {
                        const std::uint16_t kept = want[static_cast<std::size_t>(r * COLUMNS + k)];
                        if (!frontend::cells_look_alike(
                                mode, kept,
                                static_cast<std::uint16_t>(attribute << 8 | (kept & 0xFF)))) {
                            again = move;
                            break;
                        }
                        again += glyph_bytes(kept);
                    }
                    move = std::min(move, again);
                }
                bytes += move;
            }
            const int a = cell >> 8;
            if (a != attribute &&
                !(attribute >= 0 &&
                  frontend::cells_look_alike(
                      mode, cell, static_cast<std::uint16_t>(attribute << 8 | (cell & 0xFF))))) {
                std::string sgr;
                frontend::append_sgr(mode, attribute, a, sgr);
                bytes += sgr.size();
                attribute = a;
            }
            int n = 1;
            while (c + n < COLUMNS && want[static_cast<std::size_t>(r * COLUMNS + c + n)] == cell &&
                   !frontend::cells_look_alike(
                       mode, cell, shown[static_cast<std::size_t>(r * COLUMNS + c + n)]))
                ++n;
            const std::size_t b = glyph_bytes(cell);
            const bool ascii = (cell & 0xFF) >= 0x20 && (cell & 0xFF) <= 0x7E;
            std::size_t run = b * static_cast<std::size_t>(n);
            if (n > 1 && (ascii || repeat_any)) run = std::min(run, b + 3 + digits(n - 1));
            bytes += run;
            c += n;
            r0 = r;
            c0 = c;
        }
    }
    if (frame.cursor_visible && (r0 != cursor_row || c0 != cursor_column))
        bytes += move_bytes(r0, c0, cursor_row, cursor_column);
    return bytes;
}

struct Counts {
    std::size_t first, first_model, move, move_model;
};

Counts count(const Frames& f, bool repeat_any) {
    frontend::TerminalFeatures features;
    features.erase_in_background = true;
    features.repeat = true;
    features.repeat_any = repeat_any;
    frontend::ScreenRenderer r(ColourMode::ANSI16, false, true, features);
    Counts c{};
    // The clear and the cursor of a blank frame: the same in the model.
    Cells blank(ROWS * COLUMNS, 0x0720);
    {
        frontend::ScreenRenderer clear(ColourMode::ANSI16, false, true, features);
        pc::Frame b = f.first_frame;
        b.cells = blank.data();
        std::string out;
        clear.render(b, out);
        c.first_model = out.size();
    }
    std::string out;
    r.render(f.first_frame, out);
    c.first = out.size();
    c.first_model +=
        model_bytes(ColourMode::ANSI16, repeat_any, blank, f.first, 0x07, f.first_frame.cursor_row,
                    f.first_frame.cursor_column, f.first_frame);
    out.clear();
    r.render(f.moved_frame, out);
    c.move = out.size();
    c.move_model =
        model_bytes(ColourMode::ANSI16, repeat_any, f.first, f.moved, -1, f.moved_frame.cursor_row,
                    f.moved_frame.cursor_column, f.moved_frame);
    return c;
}

void BM_FirstFrame(benchmark::State& state) {
    const bool repeat_any = state.range(0) != 0;
    const Frames f = menu_frames();
    Counts c{};
    for (auto _ : state)
        benchmark::DoNotOptimize(c = count(f, repeat_any));
    state.counters["first_bytes"] = static_cast<double>(c.first);
    state.counters["first_model"] = static_cast<double>(c.first_model);
    state.counters["first_ratio"] =
        static_cast<double>(c.first) / static_cast<double>(c.first_model);
    state.counters["move_bytes"] = static_cast<double>(c.move);
    state.counters["move_model"] = static_cast<double>(c.move_model);
    std::printf("%s: first frame %zu bytes, model %zu (%.2fx); highlight move %zu, model %zu\n",
                repeat_any ? "REP of any character (xterm)" : "REP of ASCII only (tmux)", c.first,
                c.first_model, static_cast<double>(c.first) / static_cast<double>(c.first_model),
                c.move, c.move_model);
}
BENCHMARK(BM_FirstFrame)->Arg(1)->Arg(0)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
