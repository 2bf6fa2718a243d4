// Presenters of graphics mode: the window presenter's frame (SDL dummy video
// driver, software renderer) and a key to its updated frame, against the
// headless presenter's picture of the same frame; the terminal's graphics
// path (pixel cells to text cells, then the diffing renderer), against the
// text-mode renderer on the same screen; kitty and sixel pictures of the
// same screen, whole and as a highlight move's update. Counters give the bytes a terminal frame
// takes and a key's time as a fraction of a 60 Hz frame interval.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/graphics_cells.h"
#include "frontend/picture.h"
#include "frontend/sixel.h"
#include "frontend/terminal_pixels.h"
#include "frontend/terminal_render.h"
#include "frontend/window.h"
#include "pc/graphics_display.h"
#include "pc/keyboard.h"
#include "pc/pc.h"

namespace {

constexpr double FRAME_INTERVAL_MS = 1000.0 / 60.0;

// A menu screen: a blue backdrop, a framed box of items, one highlighted;
// in graphics mode drawn as glyph pixels with the frame as pixel lines.
struct Screen {
    frontend::CellPage cells{};
    frontend::Picture picture{640, 480, std::vector<std::uint8_t>(640 * 480, 0)};
    pc::Frame text{}, graphics{};

    explicit Screen(int highlight) {
        cells.fill(0x1720);
        const char* items[] = {"Word processor", "Spreadsheet", "Disk utilities", "Network setup",
                               "DOS prompt"};
        for (int i = 0; i < 5; ++i)
            for (int c = 0; items[i][c]; ++c)
                cells[static_cast<std::size_t>((9 + i) * 80 + 28 + c)] = static_cast<std::uint16_t>(
                    (i == highlight ? 0x7000 : 0x1E00) | static_cast<unsigned char>(items[i][c]));
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                std::uint16_t cell = cells[static_cast<std::size_t>(r * 80 + c)];
                frontend::draw_glyph(picture, c * 8, r * 16, static_cast<std::uint8_t>(cell),
                                     static_cast<std::uint8_t>(cell >> 8),
                                     {pc::rom_font_8x16(), pc::FONT_BYTES});
            }
        // The frame as pixel lines (cells 8..14, 26..53), not as characters.
        for (int x = 26 * 8 + 4; x <= 53 * 8 + 4; ++x)
            picture.pixels[static_cast<std::size_t>((8 * 16 + 8) * 640 + x)] =
                picture.pixels[static_cast<std::size_t>((14 * 16 + 8) * 640 + x)] = 15;
        for (int y = 8 * 16 + 8; y <= 14 * 16 + 8; ++y)
            picture.pixels[static_cast<std::size_t>(y * 640 + 26 * 8 + 4)] =
                picture.pixels[static_cast<std::size_t>(y * 640 + 53 * 8 + 4)] = 15;
        text.cells = graphics.cells = cells.data();
        graphics.pixels = picture.pixels.data();
    }
};

Screen& screen(int highlight) {
    static Screen a(0), b(1);
    return highlight == 0 ? a : b;
}

// Reference: the headless presenter's work for a graphics frame, its picture.
void BM_HeadlessPicture(benchmark::State& state) {
    frontend::Picture p;
    int i = 0;
    for (auto _ : state) {
        frontend::picture_from_frame(screen(i++ & 1).graphics, p);
        benchmark::DoNotOptimize(p.pixels.data());
    }
}
BENCHMARK(BM_HeadlessPicture);

struct Window {
    std::unique_ptr<frontend::WindowPresenter> w;
    Window() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc::pc_reset();
        std::string error;
        w = frontend::make_window_presenter(frontend::window_host(), &error);
    }
};

void BM_WindowFrame(benchmark::State& state) {
    Window win;
    if (!win.w) {
        state.SkipWithError("no window");
        return;
    }
    int i = 0;
    for (auto _ : state)
        win.w->present(screen(i++ & 1).graphics);
    state.counters["frames_drawn"] = win.w->frames_drawn();
}
BENCHMARK(BM_WindowFrame);

// A key press event to the frame that shows its effect: delivery into the
// BIOS buffer, then the changed frame drawn.
void BM_WindowKeyToFrame(benchmark::State& state) {
    Window win;
    if (!win.w) {
        state.SkipWithError("no window");
        return;
    }
    int i = 0;
    double worst_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_DOWN;
        SDL_PushEvent(&e);
        win.w->wait_input(-1);
        std::uint16_t key;
        pc::keyboard_take(&key);
        win.w->present(screen(++i & 1).graphics);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        worst_ms = ms > worst_ms ? ms : worst_ms;
    }
    state.counters["worst_of_frame_interval"] = worst_ms / FRAME_INTERVAL_MS;
}
BENCHMARK(BM_WindowKeyToFrame);

// The terminal: a full frame and a highlight move, text mode (reference)
// and graphics mode (cells from pixels first).
void terminal_frames(benchmark::State& state, bool graphics) {
    std::string out;
    std::size_t full_bytes = 0, move_bytes = 0;
    frontend::CellPage converted;
    for (auto _ : state) {
        frontend::ScreenRenderer r(frontend::ColourMode::TRUECOLOR, true);
        r.set_terminal_size(25, 80);
        for (int step = 0; step < 2; ++step) {
            out.clear();
            pc::Frame f = graphics ? screen(step).graphics : screen(step).text;
            if (graphics) {
                frontend::graphics_cells(f, converted);
                f.cells = converted.data();
                f.pixels = nullptr;
            }
            r.render(f, out);
            (step == 0 ? full_bytes : move_bytes) = out.size();
        }
    }
    state.counters["full_frame_bytes"] = static_cast<double>(full_bytes);
    state.counters["highlight_move_bytes"] = static_cast<double>(move_bytes);
}
void BM_TerminalText(benchmark::State& state) {
    terminal_frames(state, false);
}
void BM_TerminalGraphics(benchmark::State& state) {
    terminal_frames(state, true);
}
BENCHMARK(BM_TerminalText);
BENCHMARK(BM_TerminalGraphics);

// A terminal with pixel graphics: each changed frame is the whole picture,
// encoded by `append` (a kitty PNG or a sixel image).
template <typename Append> void picture_frames(benchmark::State& state, Append append) {
    std::string out;
    frontend::Picture p;
    int i = 0;
    for (auto _ : state) {
        out.clear();
        frontend::picture_from_frame(screen(i++ & 1).graphics, p);
        p.height = frontend::TEXT_PICTURE_HEIGHT;
        p.pixels.resize(static_cast<std::size_t>(p.width * p.height));
        append(p, out);
    }
    state.counters["frame_bytes"] = static_cast<double>(out.size());
}
void BM_TerminalKitty(benchmark::State& state) {
    picture_frames(state, [](const frontend::Picture& p, std::string& out) {
        frontend::append_kitty_picture(p, 80, 25, out);
    });
}
void BM_TerminalSixel(benchmark::State& state) {
    picture_frames(state, [](const frontend::Picture& p, std::string& out) {
        frontend::append_sixel_picture(p, p.width, p.height, out);
    });
}
BENCHMARK(BM_TerminalKitty);
BENCHMARK(BM_TerminalSixel);

// The same screens as updates of what the terminal shows: a highlight move
// sends only the cells that changed. Counter: bytes a move.
void pixel_updates(benchmark::State& state, frontend::PixelProtocol protocol) {
    frontend::Picture p[2];
    for (int i = 0; i < 2; ++i) {
        frontend::picture_from_frame(screen(i).graphics, p[i]);
        p[i].height = frontend::TEXT_PICTURE_HEIGHT;
        p[i].pixels.resize(static_cast<std::size_t>(p[i].width * p[i].height));
    }
    frontend::PixelPlace place;
    frontend::pixel_place_for(protocol, 25, 26, 80, 8, 16, 0, 0, &place);
    frontend::PixelScreen shown;
    std::string out;
    frontend::append_pixel_update(protocol, p[0], place, shown, out);
    int i = 0;
    for (auto _ : state) {
        out.clear();
        frontend::append_pixel_update(protocol, p[++i & 1], place, shown, out);
    }
    state.counters["move_bytes"] = static_cast<double>(out.size());
}
void BM_TerminalKittyMove(benchmark::State& state) {
    pixel_updates(state, frontend::PixelProtocol::KITTY);
}
void BM_TerminalSixelMove(benchmark::State& state) {
    pixel_updates(state, frontend::PixelProtocol::SIXEL);
}
BENCHMARK(BM_TerminalKittyMove);
BENCHMARK(BM_TerminalSixelMove);

// A picture scaled to fit a small terminal (as the sixel encoder does: whole
// glyph rows and columns, the cells' edges left out first): the smallest width of the 640-pixel
// screen at which every letter and digit is still told apart from every
// other, wherever its cell falls on the scaled grid. Counters: that width,
// and the height it comes with.
bool letters_apart(int width) {
    const int height = width * 400 / 640;
    const std::uint8_t* font = pc::rom_font_8x16();
    // The picture pixels each image row and column samples, per cell.
    std::vector<std::vector<int>> xs(80), ys(25);
    for (int sx : frontend::scaled_positions(640, width, 8))
        xs[static_cast<std::size_t>(sx / 8)].push_back(sx % 8);
    for (int sy : frontend::scaled_positions(400, height, 16))
        ys[static_cast<std::size_t>(sy / 16)].push_back(sy % 16);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (const auto& cx : xs)
        for (const auto& cy : ys) {
            std::vector<std::string> seen;
            for (char ch : letters) {
                std::string shape;
                for (int y : cy)
                    for (int x : cx)
                        shape += (font[static_cast<unsigned char>(ch) * 16 + y] & (0x80 >> x))
                                     ? '#'
                                     : '.';
                for (const std::string& other : seen)
                    if (other == shape) return false;
                seen.push_back(shape);
            }
        }
    return true;
}

void BM_ScaledLettersApart(benchmark::State& state) {
    int smallest = 640;
    for (auto _ : state) {
        smallest = 640;
        while (smallest > 1 && letters_apart(smallest - 1))
            --smallest;
    }
    state.counters["smallest_width_px"] = smallest;
    state.counters["smallest_height_px"] = smallest * 400 / 640;
}
BENCHMARK(BM_ScaledLettersApart)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
