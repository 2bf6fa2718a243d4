// Graphics mode on a character terminal: the nearest text cell of each 8x16 cell.
#include "frontend/graphics_cells.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "pc/graphics_display.h"

namespace frontend {

namespace {

constexpr int CELL_W = 8;
constexpr int CELL_H = 16;

// A cell's pixels of one kind: 16 rows of 8 bits, bit 7 the leftmost pixel.
struct CellBits {
    std::array<std::uint8_t, CELL_H> rows{};
};

// Each set pixel grown by one pixel in all eight directions.
CellBits grown(const CellBits& b) {
    CellBits wide, out;
    for (int y = 0; y < CELL_H; ++y) {
        std::uint8_t r = b.rows[static_cast<std::size_t>(y)];
        wide.rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(r | (r << 1) | (r >> 1));
    }
    for (int y = 0; y < CELL_H; ++y) {
        std::uint8_t r = wide.rows[static_cast<std::size_t>(y)];
        if (y > 0) r |= wide.rows[static_cast<std::size_t>(y - 1)];
        if (y < CELL_H - 1) r |= wide.rows[static_cast<std::size_t>(y + 1)];
        out.rows[static_cast<std::size_t>(y)] = r;
    }
    return out;
}

CellBits inverted(const CellBits& b) {
    CellBits out;
    for (int y = 0; y < CELL_H; ++y)
        out.rows[static_cast<std::size_t>(y)] =
            static_cast<std::uint8_t>(~b.rows[static_cast<std::size_t>(y)]);
    return out;
}

// Rows 0-7 and 8-15 of cell bits in two words, for counting in few steps.
struct Packed {
    std::uint64_t top = 0, bottom = 0;
};

Packed packed(const CellBits& b) {
    Packed p;
    for (std::size_t y = 0; y < CELL_H; ++y)
        (y < 8 ? p.top : p.bottom) |= static_cast<std::uint64_t>(b.rows[y]) << (8 * (y % 8));
    return p;
}

int ones(const Packed& p) {
    return std::popcount(p.top) + std::popcount(p.bottom);
}

// How far a glyph is from a cell's shape: pixels of either that the other
// does not have even one pixel away count four times (a line one pixel off
// still finds its box character, a thin line never vanishes into a blank),
// exact differences once.
int distance(const Packed& shape, const Packed& shape_grown, const Packed& glyph,
             const Packed& glyph_grown) {
    return 4 * ones({shape.top & ~glyph_grown.top, shape.bottom & ~glyph_grown.bottom}) +
           4 * ones({glyph.top & ~shape_grown.top, glyph.bottom & ~shape_grown.bottom}) +
           ones({shape.top ^ glyph.top, shape.bottom ^ glyph.bottom});
}

struct Glyph {
    Packed bits, bits_grown, inverse, inverse_grown;
};

Glyph make_glyph(std::span<const std::uint8_t> font, int character) {
    CellBits bits;
    for (int line = 0; line < CELL_H; ++line) {
        std::size_t at = static_cast<std::size_t>(character * CELL_H + line);
        bits.rows[static_cast<std::size_t>(line)] = at < font.size() ? font[at] : 0;
    }
    CellBits inverse = inverted(bits);
    return Glyph{packed(bits), packed(grown(bits)), packed(inverse), packed(grown(inverse))};
}

// The pixels of a cell that have the colour.
CellBits colour_bits(const std::uint8_t* pixels, int row, int column, int colour) {
    CellBits bits;
    for (int line = 0; line < CELL_H; ++line) {
        const std::uint8_t* p =
            pixels + (row * CELL_H + line) * pc::GRAPHICS_WIDTH + column * CELL_W;
        std::uint8_t byte = 0;
        for (int x = 0; x < CELL_W; ++x)
            if ((p[x] & 0x0F) == colour) byte = static_cast<std::uint8_t>(byte | (0x80 >> x));
        bits.rows[static_cast<std::size_t>(line)] = byte;
    }
    return bits;
}

// True when the cell's pixels are exactly the glyph in the attribute's colours.
bool shows_cell(const std::uint8_t* pixels, int row, int column, std::uint16_t cell,
                std::span<const std::uint8_t> font) {
    int fg = (cell >> 8) & 0x0F, bg = (cell >> 12) & 0x0F;
    std::size_t glyph = static_cast<std::size_t>((cell & 0xFF) * CELL_H);
    for (int line = 0; line < CELL_H; ++line) {
        std::uint8_t bits = glyph + static_cast<std::size_t>(line) < font.size()
                                ? font[glyph + static_cast<std::size_t>(line)]
                                : 0;
        const std::uint8_t* p =
            pixels + (row * CELL_H + line) * pc::GRAPHICS_WIDTH + column * CELL_W;
        for (int x = 0; x < CELL_W; ++x)
            if ((p[x] & 0x0F) != ((bits & (0x80 >> x)) ? fg : bg)) return false;
    }
    return true;
}

// Box-drawing characters by the arms they have: bit 0 left, 1 right, 2 up, 3
// down. A frame's solid outline (the kit's pattern 0xFFFF, a double frame)
// takes the double forms, dashed lines (0xF0F0, a single frame) and lines
// inside a cell the single forms, so the frames read as in text mode.
constexpr int ARM_LEFT = 1, ARM_RIGHT = 2, ARM_UP = 4, ARM_DOWN = 8;
constexpr std::array<std::uint8_t, 16> BOX_BY_ARMS = {
    0,    0xC4, 0xC4, 0xC4, // none, left, right, left-right
    0xB3, 0xD9, 0xC0, 0xC1, // up, left-up, right-up, left-right-up
    0xB3, 0xBF, 0xDA, 0xC2, // down, left-down, right-down, left-right-down
    0xB3, 0xB4, 0xC3, 0xC5, // up-down, left-up-down, right-up-down, all
};
constexpr std::array<std::uint8_t, 16> DOUBLE_BY_ARMS = {
    0,    0xCD, 0xCD, 0xCD, // none, left, right, left-right
    0xBA, 0xBC, 0xC8, 0xCA, // up, left-up, right-up, left-right-up
    0xBA, 0xBB, 0xC9, 0xCB, // down, left-down, right-down, left-right-down
    0xBA, 0xB9, 0xCC, 0xCE, // up-down, left-up-down, right-up-down, all
};

// A cell drawn with lines only (frames are pixel rectangles, their lines at
// any place in a cell): the box-drawing character with the same arms, an arm
// being a line that goes on into the neighbouring cell. -1 when the ink is
// not lines of the colour.
int box_line_glyph(const std::uint8_t* pixels, int row, int column, int background, int ink) {
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= pc::GRAPHICS_WIDTH || y >= pc::GRAPHICS_HEIGHT) return -1;
        return pixels[y * pc::GRAPHICS_WIDTH + x] & 0x0F;
    };
    int x0 = column * CELL_W, y0 = row * CELL_H;
    int row_ink[CELL_H] = {}, column_ink[CELL_W] = {};
    for (int y = 0; y < CELL_H; ++y)
        for (int x = 0; x < CELL_W; ++x) {
            int c = at(x0 + x, y0 + y);
            if (c == background) continue;
            if (c != ink) return -1;
            ++row_ink[y];
            ++column_ink[x];
        }
    // Line rows have at least half a cell of ink (a dashed line has half),
    // line columns at least half a cell's height.
    // A neighbour goes on with a line when it has ink within five pixels of
    // the cell's edge: a dashed line (four on, four off) has ink in any five.
    auto ink_near = [&](int x, int y, int step_x, int step_y) {
        for (int i = 1; i <= 5; ++i)
            if (at(x + i * step_x, y + i * step_y) == ink) return true;
        return false;
    };
    int across = 0, along = 0, explained = 0, total = 0, line_rows = 0, line_columns = 0;
    // Every line row and column inked all through the cell, on its edge: a
    // solid frame's outline.
    bool solid = true;
    for (int y = 0; y < CELL_H; ++y)
        total += row_ink[y];
    // A line row has half a cell of ink, or a little that goes on into a
    // neighbour (the end of a dashed line); the same for columns.
    for (int y = 0; y < CELL_H; ++y) {
        if (row_ink[y] < 2) continue;
        int arms = (ink_near(x0, y0 + y, -1, 0) ? ARM_LEFT : 0) |
                   (ink_near(x0 + CELL_W - 1, y0 + y, 1, 0) ? ARM_RIGHT : 0);
        if (row_ink[y] < CELL_W / 2 && arms == 0) continue;
        solid = solid && row_ink[y] == CELL_W && (y == 0 || y == CELL_H - 1);
        ++line_rows;
        explained += row_ink[y];
        across |= arms;
    }
    for (int x = 0; x < CELL_W; ++x) {
        if (column_ink[x] < 2) continue;
        int arms = (ink_near(x0 + x, y0, 0, -1) ? ARM_UP : 0) |
                   (ink_near(x0 + x, y0 + CELL_H - 1, 0, 1) ? ARM_DOWN : 0);
        if (column_ink[x] < CELL_H / 2 && arms == 0) continue;
        // A side starts below the top line; a frame's lines lie on the cell's edges.
        solid = solid && column_ink[x] >= CELL_H - 2 && (x == 0 || x == CELL_W - 1);
        ++line_columns;
        explained += column_ink[x];
        along |= arms;
    }
    // A line that goes on nowhere stands alone: both its arms.
    if (line_rows > 0 && across == 0 && along == 0) across = ARM_LEFT | ARM_RIGHT;
    if (line_columns > 0 && along == 0 && across == 0) along = ARM_UP | ARM_DOWN;
    int arms = across | along;
    // Every pixel of ink on a line row or column (a crossing counts twice),
    // and the lines thin: a filled area is no line.
    if (arms == 0 || explained < total || line_rows > 3 || line_columns > 3) return -1;
    return (solid ? DOUBLE_BY_ARMS : BOX_BY_ARMS)[static_cast<std::size_t>(arms)];
}

// The glyphs a drawn cell may become, the space first so that it wins ties.
constexpr std::array<std::uint8_t, 1 + 31 + 48 + 15> APPROXIMATION_GLYPHS = [] {
    std::array<std::uint8_t, 1 + 31 + 48 + 15> list{};
    std::size_t n = 0;
    list[n++] = ' ';
    for (int c = 0x01; c <= 0x1F; ++c)
        list[n++] = static_cast<std::uint8_t>(c);
    for (int c = 0xB0; c <= 0xDF; ++c)
        list[n++] = static_cast<std::uint8_t>(c);
    for (int c = 0xF0; c <= 0xFE; ++c)
        list[n++] = static_cast<std::uint8_t>(c);
    return list;
}();

std::uint16_t cell_of(int character, int fg, int bg) {
    return static_cast<std::uint16_t>((bg << 12) | (fg << 8) | character);
}

// The glyphs in the order a cell's pixels are matched against them: text
// first (printable ASCII), then the rest of the upper half, then the symbols.
constexpr std::array<std::uint8_t, 255> MATCH_ORDER = [] {
    std::array<std::uint8_t, 255> order{};
    std::size_t n = 0;
    for (int c = 0x21; c <= 0x7E; ++c)
        order[n++] = static_cast<std::uint8_t>(c);
    for (int c = 0x7F; c <= 0xFF; ++c)
        order[n++] = static_cast<std::uint8_t>(c);
    for (int c = 0x01; c <= 0x20; ++c)
        order[n++] = static_cast<std::uint8_t>(c);
    return order;
}();

bool same(const Packed& a, const Packed& b) {
    return a.top == b.top && a.bottom == b.bottom;
}

// A cell of exactly two colours whose pixels are a glyph of the font in
// them: that glyph as a cell, else -1.
int glyph_in_two_colours(const std::uint8_t* pixels, int row, int column,
                         const std::array<Glyph, 256>& glyphs) {
    int a = -1, b = -1;
    for (int line = 0; line < CELL_H; ++line) {
        const std::uint8_t* p =
            pixels + (row * CELL_H + line) * pc::GRAPHICS_WIDTH + column * CELL_W;
        for (int x = 0; x < CELL_W; ++x) {
            int c = p[x] & 0x0F;
            if (c == a || c == b) continue;
            if (a < 0)
                a = c;
            else if (b < 0)
                b = c;
            else
                return -1;
        }
    }
    if (b < 0) return -1;
    Packed bits = packed(colour_bits(pixels, row, column, a));
    for (std::uint8_t ch : MATCH_ORDER) {
        const Glyph& g = glyphs[ch];
        if (same(g.bits, bits)) return cell_of(ch, a, b);
        if (same(g.inverse, bits)) return cell_of(ch, b, a);
    }
    return -1;
}

// True when the glyph has ink and room: a letter, not a blank or a block.
bool glyph_has_shape(const Glyph& g) {
    const int n = ones(g.bits);
    return n > 0 && n < CELL_W * CELL_H;
}

// The nearest glyph of a cell in its two main colours.
std::uint16_t nearest_cell(const std::uint8_t* pixels, int row, int column,
                           const std::array<Glyph, 256>& glyphs) {
    int count[16] = {};
    for (int line = 0; line < CELL_H; ++line) {
        const std::uint8_t* p =
            pixels + (row * CELL_H + line) * pc::GRAPHICS_WIDTH + column * CELL_W;
        for (int x = 0; x < CELL_W; ++x)
            ++count[p[x] & 0x0F];
    }
    int first = 0;
    for (int c = 1; c < 16; ++c)
        if (count[c] > count[first]) first = c;
    int second = -1;
    for (int c = 0; c < 16; ++c)
        if (c != first && count[c] > 0 && (second < 0 || count[c] > count[second])) second = c;
    if (second < 0) return cell_of(' ', first, first); // one colour: a blank in it
    // Pixels of the other colours go with the second, so thin lines of a
    // third colour still show.
    int line = box_line_glyph(pixels, row, column, first, second);
    if (line >= 0) return cell_of(line, second, first);
    CellBits shape_rows = inverted(colour_bits(pixels, row, column, first));
    Packed shape = packed(shape_rows), shape_grown = packed(grown(shape_rows));
    int best = ' ', best_distance = 1 << 20;
    bool inverse = false;
    auto consider = [&](int ch, const Packed& bits, const Packed& bits_grown, int extra) {
        const Glyph& g = glyphs[static_cast<std::size_t>(ch)];
        int d = distance(bits, bits_grown, g.bits, g.bits_grown) + extra;
        int di = distance(bits, bits_grown, g.inverse, g.inverse_grown) + extra;
        if (d < best_distance) best = ch, best_distance = d, inverse = false;
        if (di < best_distance) best = ch, best_distance = di, inverse = true;
    };
    // Text cells come exact from the shadow page, so a cell that needs the
    // nearest glyph is a drawing: it is matched against the space, the
    // symbols (01h-1Fh), the shades, box-drawing and block characters
    // (B0h-DFh) and the signs F0h-FEh, never letters or digits.
    for (int ch : APPROXIMATION_GLYPHS)
        consider(ch, shape, shape_grown, 0);
    return inverse ? cell_of(best, first, second) : cell_of(best, second, first);
}

} // namespace

int graphics_cells(const pc::Frame& frame, std::span<const std::uint8_t> font, CellPage& out) {
    // The glyph shapes, made again only when the font changes.
    static std::array<Glyph, 256> glyphs;
    static std::vector<std::uint8_t> glyphs_font;
    if (glyphs_font.size() != font.size() ||
        !std::equal(font.begin(), font.end(), glyphs_font.begin())) {
        glyphs_font.assign(font.begin(), font.end());
        for (int ch = 0; ch < 256; ++ch)
            glyphs[static_cast<std::size_t>(ch)] = make_glyph(font, ch);
    }
    // The terminal's own pointer stands for the PC's: cells are read from the
    // page without it, so the cell under it keeps its text.
    const std::uint8_t* pixels = frame.page_pixels ? frame.page_pixels : frame.pixels;
    int approximated = 0;
    for (int row = 0; row < pc::SCREEN_ROWS; ++row)
        for (int column = 0; column < pc::SCREEN_COLUMNS; ++column) {
            std::size_t i = static_cast<std::size_t>(row * pc::SCREEN_COLUMNS + column);
            std::uint16_t shadow = frame.cells[i];
            const std::uint16_t drawn = frame.drawn_text ? frame.drawn_text[i] : 0;
            if (shows_cell(pixels, row, column, shadow, font)) {
                out[i] = shadow;
                continue;
            }
            ++approximated;
            // Text first: the text the kit drew there, any glyph the pixels
            // are in two colours, the text drawn there under a frame's line;
            // then lines and the nearest drawing glyph.
            if (drawn != 0 && shows_cell(pixels, row, column, drawn, font)) {
                out[i] = drawn;
            } else if (int g = glyph_in_two_colours(pixels, row, column, glyphs); g >= 0) {
                out[i] = static_cast<std::uint16_t>(g);
            } else if (drawn != 0 && glyph_has_shape(glyphs[drawn & 0xFF])) {
                out[i] = drawn;
            } else {
                out[i] = nearest_cell(pixels, row, column, glyphs);
            }
        }
    return approximated;
}

int graphics_cells(const pc::Frame& frame, CellPage& out) {
    return graphics_cells(frame, std::span<const std::uint8_t>(pc::rom_font_8x16(), pc::FONT_BYTES),
                          out);
}

} // namespace frontend
