// Graphics mode on a character terminal: pixel cells to text cells.
#include "frontend/graphics_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend/picture.h"
#include "pc/graphics_display.h"

namespace {

struct GraphicsFrame {
    frontend::CellPage shadow{};
    frontend::Picture picture{640, 480, std::vector<std::uint8_t>(640 * 480, 1)};
    pc::Frame frame{};
    GraphicsFrame() { shadow.fill(0x1F20); } // spaces, white on blue: the blue screen
    // A cell written as text: into the shadow page and drawn.
    void text(int row, int column, std::uint16_t cell) {
        shadow[static_cast<std::size_t>(row * 80 + column)] = cell;
        frontend::draw_glyph(picture, column * 8, row * 16, static_cast<std::uint8_t>(cell),
                             static_cast<std::uint8_t>(cell >> 8),
                             {pc::rom_font_8x16(), pc::FONT_BYTES});
    }
    void hline(int y, int x1, int x2, int colour) {
        for (int x = x1; x <= x2; ++x)
            picture.pixels[static_cast<std::size_t>(y * 640 + x)] =
                static_cast<std::uint8_t>(colour);
    }
    void vline(int x, int y1, int y2, int colour) {
        for (int y = y1; y <= y2; ++y)
            picture.pixels[static_cast<std::size_t>(y * 640 + x)] =
                static_cast<std::uint8_t>(colour);
    }
    int convert(frontend::CellPage& out) {
        frame.cells = shadow.data();
        frame.pixels = picture.pixels.data();
        return frontend::graphics_cells(frame, out);
    }
};

// The row of the font's horizontal line glyph, and the column of its vertical one.
int glyph_line_row(unsigned char c) {
    for (int y = 0; y < 16; ++y)
        if (pc::rom_font_8x16()[c * 16 + y] == 0xFF) return y;
    return -1;
}

TEST(GraphicsCells, TextCellsAreExact) {
    GraphicsFrame g;
    const char* hello = "Hello, \x01 world \xB0\xB1\xB2\xDB";
    for (int i = 0; hello[i]; ++i)
        g.text(3, 10 + i,
               static_cast<std::uint16_t>(0x4E00 | static_cast<unsigned char>(hello[i])));
    g.text(24, 79, 0xF0C9); // bit 7: a bright background
    frontend::CellPage out;
    EXPECT_EQ(g.convert(out), 0);
    EXPECT_EQ(out, g.shadow);
}

// The pointer lies over text: the page under it gives the cells, so the
// text stays readable (the terminal shows its own pointer).
TEST(GraphicsCells, ThePointerLeavesTheTextAsItIs) {
    GraphicsFrame g;
    const char* run = "Run a command";
    for (int i = 0; run[i]; ++i)
        g.text(10, 30 + i, static_cast<std::uint16_t>(0x1F00 | static_cast<unsigned char>(run[i])));
    const std::vector<std::uint8_t> page = g.picture.pixels;
    for (int y = 10 * 16; y < 10 * 16 + 12; ++y) // a pointer over "Ru"
        g.hline(y, 30 * 8, 30 * 8 + (y - 10 * 16), 15);
    frontend::CellPage out;
    EXPECT_GT(g.convert(out), 0); // the pointer drawn over: the cells are approximated
    EXPECT_NE(out[10 * 80 + 30], 0x1F52);
    g.frame.page_pixels = page.data();
    EXPECT_EQ(g.convert(out), 0);
    EXPECT_EQ(out, g.shadow);
}

TEST(GraphicsCells, PixelLinesBecomeBoxCharacters) {
    GraphicsFrame g;
    int row = glyph_line_row(0xC4);
    ASSERT_GE(row, 0);
    // A frame drawn as pixels, white on blue, across cells (2,5)-(2,20) and down (3..8, 5).
    g.hline(2 * 16 + row, 5 * 8, 20 * 8 + 7, 15);
    g.hline(2 * 16 + row + 1, 21 * 8, 30 * 8 + 7, 15); // one line lower: still the nearest
    g.vline(5 * 8 + 3, 3 * 16, 8 * 16 + 15, 15);
    g.vline(6 * 8 + 4, 3 * 16, 8 * 16 + 15, 15);
    frontend::CellPage out;
    EXPECT_GT(g.convert(out), 0);
    EXPECT_EQ(out[2 * 80 + 10], 0x1FC4);
    EXPECT_EQ(out[2 * 80 + 25], 0x1FC4);
    EXPECT_EQ(out[5 * 80 + 5] & 0xFF, 0xB3);
    EXPECT_EQ(out[5 * 80 + 5] >> 8, 0x1F);
    EXPECT_EQ(out[5 * 80 + 6] & 0xFF, 0xB3);
    // Untouched cells stay the shadow's.
    EXPECT_EQ(out[12 * 80 + 40], 0x1F20);
}

// A frame as a pixel rectangle round cells (2,5)-(8,20), a title over its
// top: solid (a double frame) in the double forms, dashed (single) in the
// single forms.
TEST(GraphicsCells, AFrameRectangleAtTheCellEdgesBecomesABox) {
    struct Case {
        const char* name;
        bool dashed;
        std::uint8_t top_left, top_right, bottom_left, bottom_right, across, down;
    } cases[] = {
        {"solid", false, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
        {"dashed", true, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicsFrame g;
        int left = 5 * 8, right = 20 * 8 + 7, top = 2 * 16, bottom = 8 * 16 + 15;
        auto on = [&](int i) { return !c.dashed || (i & 4) == 0; }; // 0xF0F0 from the start
        for (int x = left; x <= right; ++x)
            if (on(x - left)) g.hline(top, x, x, 15), g.hline(bottom, x, x, 15);
        for (int y = top + 1; y < bottom; ++y)
            if (on(y - top - 1)) g.vline(left, y, y, 15), g.vline(right, y, y, 15);
        for (int col = 10; col < 14; ++col)
            g.text(2, col, 0x1F41);
        frontend::CellPage out;
        g.convert(out);
        auto ch = [&](int row, int column) {
            return out[static_cast<std::size_t>(row * 80 + column)];
        };
        auto cell = [](std::uint8_t character) {
            return static_cast<std::uint16_t>(0x1F00 | character);
        };
        EXPECT_EQ(ch(2, 5), cell(c.top_left));
        EXPECT_EQ(ch(2, 20), cell(c.top_right));
        EXPECT_EQ(ch(8, 5), cell(c.bottom_left));
        EXPECT_EQ(ch(8, 20), cell(c.bottom_right));
        EXPECT_EQ(ch(2, 7), cell(c.across));
        EXPECT_EQ(ch(2, 9), cell(c.across)); // beside the title: still a line
        EXPECT_EQ(ch(2, 11), 0x1F41);
        EXPECT_EQ(ch(8, 12), cell(c.across));
        EXPECT_EQ(ch(5, 5), cell(c.down));
        EXPECT_EQ(ch(5, 20), cell(c.down));
        EXPECT_EQ(ch(5, 12), 0x1F20);
    }
}

// Text first: a cell that is a glyph in two colours is that glyph, whatever
// the shadow page says (text kept inside a blank frame, whose cells the
// shadow holds blank); text the kit drew under a frame's line is that text.
TEST(GraphicsCells, TextIsReadBeforeLines) {
    GraphicsFrame g;
    for (int col = 30; col < 34; ++col)
        g.text(4, col, static_cast<std::uint16_t>(0x1B00 | "kept"[col - 30]));
    for (int col = 30; col < 34; ++col)
        g.shadow[static_cast<std::size_t>(4 * 80 + col)] = 0x1F20; // blanked under a frame
    std::array<std::uint16_t, 2000> drawn{};
    g.text(6, 10, 0x1E78); // 'x', then a frame line over its cell's top row
    drawn[6 * 80 + 10] = 0x1E78;
    g.shadow[6 * 80 + 10] = 0x1F20;
    g.hline(6 * 16, 9 * 8, 12 * 8 + 7, 15);
    g.frame.drawn_text = drawn.data();
    frontend::CellPage out;
    g.convert(out);
    for (int col = 30; col < 34; ++col)
        EXPECT_EQ(out[static_cast<std::size_t>(4 * 80 + col)],
                  static_cast<std::uint16_t>(0x1B00 | "kept"[col - 30]));
    EXPECT_EQ(out[6 * 80 + 10], 0x1E78);
    EXPECT_EQ(out[6 * 80 + 11] & 0xFF, 0xCD); // beside it the line itself
}

TEST(GraphicsCells, FilledAndSplitCellsKeepTheirColours) {
    GraphicsFrame g;
    for (int y = 5 * 16; y < 6 * 16; ++y) // cell (5,0) all red: a blank on red
        g.hline(y, 0, 7, 4);
    for (int y = 5 * 16 + 8; y < 6 * 16; ++y) // cell (5,1): the lower half green
        g.hline(y, 8, 15, 2);
    frontend::CellPage out;
    g.convert(out);
    std::uint16_t full = out[5 * 80 + 0];
    // Either a blank on red or a full block in red.
    EXPECT_TRUE(full == 0x4420 || (full & 0xFF) == 0xDB) << std::hex << full;
    std::uint16_t half = out[5 * 80 + 1];
    bool lower_half = half == 0x12DC || half == 0x21DF; // lower half green, or upper half blue
    EXPECT_TRUE(lower_half) << std::hex << half;
}

} // namespace
