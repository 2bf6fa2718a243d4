// Fuzzes the picture encoders against decoders of their output: a picture
// built from the input goes through a PNG and back, through a sixel image
// (cell for cell and scaled) and back, and as a series of updates (the
// input's further bytes change rectangles of it) through the sixel and kitty
// update paths onto a pixel terminal, which must show each frame exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/support/pixel_terminal.h"
#include "frontend/picture.h"
#include "frontend/sixel.h"
#include "frontend/terminal_pixels.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

void fail(const char* what) {
    std::fprintf(stderr, "picture_encoders: %s\n", what);
    std::abort();
}

// Runs of colours from the input: a few bytes paint a picture with both
// flat areas and noise.
void paint(Input& in, frontend::Picture& p, int x0, int y0, int w, int h) {
    int colour = in.byte() & 15, left = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (left == 0) {
                int b = in.byte();
                colour = b & 15;
                left = 1 + (b >> 4) * (b >> 4);
            }
            --left;
            p.pixels[static_cast<std::size_t>(y * p.width + x)] = static_cast<std::uint8_t>(colour);
        }
}

void png_round_trip(const frontend::Picture& p) {
    std::string png, error;
    if (frontend::png_bytes(p, png, &error) != 0) fail("no PNG");
    frontend::Picture back;
    if (frontend::read_png_bytes(png, back, &error) != 0) fail("PNG unreadable");
    if (!frontend::picture_difference(p, back).empty()) fail("PNG differs");
}

void sixel_round_trip(const frontend::Picture& p, int width, int height) {
    std::string out;
    if (frontend::append_sixel_picture(p, width, height, out) != 0) fail("no sixel image");
    frontend::Picture back;
    if (!pixel_terminal::decode_sixel(out, back)) fail("sixel image unreadable");
    // Each image pixel is the picture pixel the encoder's scaling names.
    const std::vector<int> xs = frontend::scaled_positions(p.width, width, 8);
    const std::vector<int> ys = frontend::scaled_positions(p.height, height, 16);
    frontend::Picture want{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            want.pixels.push_back(p.pixels[static_cast<std::size_t>(
                ys[static_cast<std::size_t>(y)] * p.width + xs[static_cast<std::size_t>(x)])]);
    if (!frontend::picture_difference(want, back).empty()) fail("sixel image differs");
}

void updates(Input& in, frontend::Picture p, frontend::PixelProtocol protocol) {
    const int rows = p.height / 16, columns = p.width / 8;
    pixel_terminal::PixelTerminal term(rows + 3, columns + 2, 8, 16);
    frontend::PixelPlace place;
    if (!frontend::pixel_place_for(protocol, rows, rows + 3, 80, 8, 16, 1, 2, &place))
        fail("no place");
    frontend::PixelScreen screen;
    Input again = in;
    for (int step = 0; step < 12 && again.more(); ++step) {
        // A rectangle of cells painted afresh.
        int r = again.byte() % rows, c = again.byte() % columns;
        int h = 1 + again.byte() % (rows - r), w = 1 + again.byte() % (columns - c);
        paint(again, p, c * 8, r * 16, w * 8, h * 16);
        std::string out;
        if (frontend::append_pixel_update(protocol, p, place, screen, out) != 0) fail("no update");
        if (!term.write(out)) fail("update unreadable");
        if (!frontend::picture_difference(term.shown_at(1, 2, p.width, p.height), p).empty())
            fail("the terminal differs from the frame");
        if (term.images() > frontend::KITTY_MAX_PATCHES + 1) fail("kitty images pile up");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // At most 80x25 cells; small pictures are as good at finding faults.
    const int columns = 1 + in.byte() % 80, rows = 1 + in.byte() % 25;
    frontend::Picture p{columns * 8, rows * 16, {}};
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    paint(in, p, 0, 0, p.width, p.height);
    png_round_trip(p);
    sixel_round_trip(p, p.width, p.height);
    sixel_round_trip(p, 1 + in.byte() * 3, 1 + in.byte() * 2);
    // Cell for cell needs 80 columns; a narrower picture is placed in a wider
    // terminal the same way.
    if (columns <= 80) {
        updates(in, p, frontend::PixelProtocol::SIXEL);
        updates(in, p, frontend::PixelProtocol::KITTY);
    }
    return 0;
}
