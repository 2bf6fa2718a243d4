// Sixel images of pictures.
#include "frontend/sixel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace frontend {

namespace {

constexpr int COLOURS = 16;
constexpr int BAND = 6; // pixel rows in one sixel

// A colour channel (0-255) in whole percent, rounded.
int percent(std::uint32_t channel) {
    return static_cast<int>((channel * 100 + 127) / 255);
}

// n copies of a sixel character: "!n" and the character when that is shorter.
void put_run(char sixel, int n, std::string& out) {
    if (n >= 4) {
        char count[16];
        std::snprintf(count, sizeof count, "!%d", n);
        out += count;
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(n), sixel);
    }
}

// One colour's pass over a band: its sixels, runs compressed, the empty
// sixels at the end left out.
void put_pass(const std::uint8_t* bits, int width, std::string& out) {
    int end = width;
    while (end > 0 && bits[end - 1] == 0)
        --end;
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x])
            ++run;
        put_run(static_cast<char>('?' + bits[x]), run, out);
        x += run;
    }
}

// The order in which a shrunk cell leaves out its pixel columns (8) or rows
// (16): the edges first, which the font keeps blank between glyphs.
constexpr int DROP_COLUMNS[8] = {7, 0, 6, 1, 5, 2, 4, 3};
constexpr int DROP_ROWS[16] = {15, 0, 14, 1, 13, 2, 12, 3, 11, 4, 10, 5, 9, 6, 8, 7};

} // namespace

std::vector<int> scaled_positions(int source, int target, int cell) {
    std::vector<int> at(static_cast<std::size_t>(std::max(target, 0)));
    const bool by_cells =
        (cell == 8 || cell == 16) && source % cell == 0 && target < source && target > 0;
    if (!by_cells) {
        for (int i = 0; i < target; ++i)
            at[static_cast<std::size_t>(i)] =
                static_cast<int>(static_cast<long long>(i) * source / target);
        return at;
    }
    const int cells = source / cell;
    const int* drop = cell == 8 ? DROP_COLUMNS : DROP_ROWS;
    for (int c = 0; c < cells; ++c) {
        // Image pixels [first, end) show cell c; they keep the cell's most
        // important pixels in order.
        const int first = static_cast<int>(static_cast<long long>(c) * target / cells);
        const int end = static_cast<int>(static_cast<long long>(c + 1) * target / cells);
        bool kept[16] = {};
        for (int k = 0; k < cell; ++k)
            kept[k] = true;
        for (int k = 0; k < cell - (end - first); ++k)
            kept[drop[k]] = false;
        int i = first;
        for (int k = 0; k < cell && i < end; ++k)
            if (kept[k]) at[static_cast<std::size_t>(i++)] = c * cell + k;
    }
    return at;
}

Picture scaled_picture(const Picture& picture, int width, int height) {
    Picture out{width, height, {}};
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return out;
    const std::vector<int> xs = scaled_positions(picture.width, width, GLYPH_WIDTH);
    const std::vector<int> ys = scaled_positions(picture.height, height, GLYPH_HEIGHT);
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                picture.pixels[static_cast<std::size_t>(ys[static_cast<std::size_t>(y)]) *
                                   picture.width +
                               xs[static_cast<std::size_t>(x)]];
    return out;
}

int append_sixel_picture(const Picture& picture, int width, int height, std::string& out) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) ||
        width <= 0 || height <= 0 || width > SIXEL_MAX_SIDE || height > SIXEL_MAX_SIDE)
        return -1;
    char head[64];
    std::snprintf(head, sizeof head, "\x1bP0;1;0q\"1;1;%d;%d", width, height);
    out += head;
    // Only the colours the picture holds get a register.
    unsigned colours_used = 0;
    for (std::uint8_t px : picture.pixels)
        colours_used |= 1u << (px & 0x0F);
    for (int c = 0; c < COLOURS; ++c) {
        if (!(colours_used & (1u << c))) continue;
        std::uint32_t argb = picture_argb(c);
        std::snprintf(head, sizeof head, "#%d;2;%d;%d;%d", c, percent((argb >> 16) & 0xFF),
                      percent((argb >> 8) & 0xFF), percent(argb & 0xFF));
        out += head;
    }
    // The picture column of each image column, and row of each image row.
    const std::vector<int> source_x = scaled_positions(picture.width, width, GLYPH_WIDTH);
    const std::vector<int> source_y = scaled_positions(picture.height, height, GLYPH_HEIGHT);
    // Per colour, the sixel bits of each column of the band.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(COLOURS * width));
    for (int top = 0; top < height; top += BAND) {
        std::fill(bits.begin(), bits.end(), std::uint8_t{0});
        unsigned used = 0; // a bit per colour the band holds
        for (int k = 0; k < BAND && top + k < height; ++k) {
            int y = source_y[static_cast<std::size_t>(top + k)];
            const std::uint8_t* row =
                picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
            for (int x = 0; x < width; ++x) {
                int c = row[source_x[static_cast<std::size_t>(x)]] & 0x0F;
                bits[static_cast<std::size_t>(c * width + x)] |= static_cast<std::uint8_t>(1 << k);
                used |= 1u << c;
            }
        }
        if (top > 0) out += '-';
        bool first = true;
        for (int c = 0; c < COLOURS; ++c) {
            if (!(used & (1u << c))) continue;
            if (!first) out += '$';
            first = false;
            std::snprintf(head, sizeof head, "#%d", c);
            out += head;
            put_pass(bits.data() + static_cast<std::size_t>(c * width), width, out);
        }
    }
    out += "\x1b\\";
    return 0;
}

} // namespace frontend
