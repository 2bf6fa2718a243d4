// Pictures of the shown screen: glyphs, colours, the cursor, graphics frames
// and PNG files of them.
#include "frontend/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "frontend/headless.h"
#include "pc/graphics_display.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/presenter.h"

namespace {

using frontend::Picture;

// Draws screen frames into pictures of one colour number per pixel and compares them with the ROM
// font, the expected cursor lines or the source pixels. TextFrame supplies a blank text screen
// that tests change cell by cell; cell_rows and glyph_rows turn a drawn cell and a font glyph into
// the same text form, so a mismatch can be read as a shape. Other tests send pictures through PNG
// files and back. The last ones run the whole path: a headless presenter shows the emulated screen
// and its PNG is read again.
struct TextFrame {
    std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS> cells{};
    pc::Frame frame{};
    TextFrame() {
        cells.fill(0x0720);
        // The frame points into this object's own array, so a copied TextFrame would still show
        // the cells of the one it was copied from.
        frame.cells = cells.data();
    }
    void put(int row, int column, std::uint16_t cell) {
        // The index is not checked: row must stay below SCREEN_ROWS and column below
        // SCREEN_COLUMNS.
        cells[row * pc::SCREEN_COLUMNS + column] = cell;
    }
};

int pixel(const Picture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y * p.width + x)];
}

// The cell at (row, column) as '#' for foreground, '.' for background, '?' otherwise.
std::string cell_rows(const Picture& p, int row, int column, int fg, int bg) {
    std::string s;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The foreground is tested first, so fg and bg must differ for the shape to be seen.
            int c = pixel(p, column * 8 + x, row * 16 + y);
            s += c == fg ? '#' : c == bg ? '.' : '?';
        }
        s += '\n';
    }
    return s;
}

std::string glyph_rows(unsigned char c) {
    std::string s;
    for (int y = 0; y < 16; ++y) {
        // The font has 16 bytes per character, the top line first, and bit 7 is the leftmost
        // pixel. The shape must come out as cell_rows writes it, eight marks and a newline per
        // line.
        for (int bit = 7; bit >= 0; --bit)
            s += (pc::rom_font_8x16()[c * 16 + y] >> bit & 1) ? '#' : '.';
        s += '\n';
    }
    return s;
}

std::string temp_path(const char* name) {
    // The process number keeps test processes running at the same time from using each other's
    // files; within one process the names must differ.
    return (std::filesystem::temp_directory_path() /
            (std::string("picture_test_") + std::to_string(getpid()) + "_" + name))
        .string();
}

TEST(Picture, TextCellsAreRomGlyphsInTheirColours) {
    TextFrame t;
    // The low byte is the character, the high byte the colours: 0x1E41 is character 0x41 with
    // foreground 14 on background 1.
    t.put(0, 0, 0x1E41);   // 'A' yellow on blue
    t.put(24, 79, 0xF0C9); // box corner, black on bright white (bit 7: bright background)
    t.put(3, 5, 0x4FDB);   // full block
    Picture p;
    frontend::picture_from_frame(t.frame, p);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);
    EXPECT_EQ(cell_rows(p, 0, 0, 14, 1), glyph_rows('A'));
    EXPECT_EQ(cell_rows(p, 24, 79, 0, 15), glyph_rows(0xC9));
    EXPECT_EQ(cell_rows(p, 3, 5, 15, 4), glyph_rows(0xDB));
    EXPECT_EQ(cell_rows(p, 1, 1, 7, 0), glyph_rows(' '));
}

TEST(Picture, CursorIsDrawnOverItsScanLines) {
    struct Case {
        const char* name;
        std::uint8_t start, end;
        bool visible;
        int first, last; // lines in the 16-line cell; first > last: none
    };
    const Case cases[] = {
        {"BIOS underline 6-7 doubled", 6, 7, true, 12, 15},
        {"block 0-7", 0, 7, true, 0, 15},
        {"VGA lines 13-14", 13, 14, true, 13, 14},
        {"hidden", 0x20, 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFrame t;
        // A space has no foreground pixels of its own, so each pixel of colour 12 in the cell must
        // come from the cursor.
        t.put(2, 3, 0x1C20); // a space, light red on blue: the cursor is light red
        t.frame.cursor_row = 2;
        t.frame.cursor_column = 3;
        t.frame.cursor_start = c.start;
        t.frame.cursor_end = c.end;
        t.frame.cursor_visible = c.visible;
        Picture p;
        frontend::picture_from_frame(t.frame, p);
        for (int line = 0; line < 16; ++line) {
            bool on = line >= c.first && line <= c.last;
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(pixel(p, 3 * 8 + x, 2 * 16 + line), on ? 12 : 1) << "line " << line;
        }
    }
}

TEST(Picture, GraphicsFrameIsThePixels) {
    std::vector<std::uint8_t> pixels(640 * 480);
    // 640 * 7 is a multiple of 16, so without the term i / 640 all rows would be alike and a
    // picture with rows swapped or repeated would still pass.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    TextFrame t;
    t.put(0, 0, 0x1E41); // cells do not show in graphics mode
    // With pixels set the frame counts as graphics: neither the cell put above nor the visible
    // cursor may change the result.
    t.frame.pixels = pixels.data();
    t.frame.cursor_visible = true;
    Picture p;
    frontend::picture_from_frame(t.frame, p);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(p.pixels, pixels);
}

TEST(Picture, PngRoundTripKeepsEveryColour) {
    Picture p;
    // An odd width tests the end of a row: at four bits a pixel, 37 pixels would take 18 and a
    // half bytes. The 185 pixels go through all 16 colours.
    p.width = 37;
    p.height = 5;
    for (int i = 0; i < p.width * p.height; ++i)
        p.pixels.push_back(static_cast<std::uint8_t>(i % 16));
    std::string path = temp_path("round.png");
    std::string error;
    ASSERT_EQ(frontend::write_png(path.c_str(), p, &error), 0) << error;
    Picture back;
    ASSERT_EQ(frontend::read_png(path.c_str(), back, &error), 0) << error;
    EXPECT_EQ(frontend::picture_difference(p, back), "");
    std::remove(path.c_str());
}

TEST(Picture, PngErrorsAreReported) {
    std::string error;
    Picture p;
    EXPECT_EQ(frontend::read_png("/nonexistent/dir/x.png", p, &error), -1);
    EXPECT_NE(error.find("x.png"), std::string::npos);

    std::string not_png = temp_path("not.png");
    // The unnamed stream is destroyed at the end of this statement, so the text is in the file
    // before read_png opens it.
    std::ofstream(not_png) << "hello";
    // Without this the message of the first failure would satisfy the check below.
    error.clear();
    EXPECT_EQ(frontend::read_png(not_png.c_str(), p, &error), -1);
    EXPECT_FALSE(error.empty());
    std::remove(not_png.c_str());

    Picture empty;
    EXPECT_EQ(frontend::write_png(temp_path("empty.png").c_str(), empty, &error), -1);
    // This picture is usable, so the failure comes from the path.
    Picture one{1, 1, {3}};
    EXPECT_EQ(frontend::write_png("/nonexistent/dir/y.png", one, &error), -1);
}

TEST(Picture, DifferenceNamesThePixel) {
    Picture a{4, 2, {0, 1, 2, 3, 4, 5, 6, 7}};
    Picture b = a;
    EXPECT_EQ(frontend::picture_difference(a, b), "");
    // Index 6 in a picture 4 wide is x = 6 % 4 = 2 and y = 6 / 4 = 1, the "2,1" of the message.
    b.pixels[6] = 9;
    EXPECT_EQ(frontend::picture_difference(a, b), "2,1: 6 != 9");
    // The same pixels in another shape: equal data must not hide a different size.
    Picture c{2, 4, a.pixels};
    EXPECT_EQ(frontend::picture_difference(a, c), "size 4x2 != 2x4");
}

// The headless presenter writes the final screen as a PNG in both modes.
struct HeadlessPng : ::testing::Test {
    // The machine and the presenter are state of the whole process, so it is reset on both sides
    // of a test.
    void SetUp() override { pc::pc_reset(); }
    void TearDown() override {
        pc::presenter_reset();
        pc::pc_reset();
    }
};

TEST_F(HeadlessPng, TextModeIs640x400) {
    std::string path = temp_path("text.png");
    {
        frontend::HeadlessOptions options;
        options.png_path = path;
        // The block ends the presenter's life before the PNG is read, so what it writes on
        // destruction is there too.
        frontend::HeadlessPresenter h(options);
        h.install();
        pc::present_screen();
    }
    Picture p;
    std::string error;
    ASSERT_EQ(frontend::read_png(path.c_str(), p, &error), 0) << error;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 400);
    std::remove(path.c_str());
}

TEST_F(HeadlessPng, GraphicsModeIsTheShownPageAndTheDumpComesFromTheTextCells) {
    std::string path = temp_path("graphics.png");
    std::string dump = temp_path("graphics.txt");
    pc::display_set_graphics(true);
    std::uint8_t* page = pc::display_page(0);
    for (int y = 100; y < 150; ++y)
        for (int x = 200; x < 260; ++x)
            page[y * 640 + x] = 4;
    // The text layer's shadow page holds "Hi" at the top left.
    pc::FarPtr shadow = pc::far_ptr(0x9000, 0);
    // 2000 cells are 80 columns by 25 rows, two bytes each, filled with grey spaces so that the
    // dump has no leftovers from memory.
    for (int i = 0; i < 2000; ++i)
        pc::poke16(pc::far_from_linear(pc::linear(shadow) + 2 * i), 0x0720);
    pc::poke16(shadow, 0x1E48);
    pc::poke16(pc::far_from_linear(pc::linear(shadow) + 2), 0x1E69);
    pc::display_set_text_cells(shadow);
    {
        frontend::HeadlessOptions options;
        options.png_path = path;
        options.dump_path = dump;
        frontend::HeadlessPresenter h(options);
        h.install();
        pc::present_screen();
        EXPECT_TRUE(h.graphics());
    }
    Picture p;
    std::string error;
    ASSERT_EQ(frontend::read_png(path.c_str(), p, &error), 0) << error;
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(pixel(p, 200, 100), 4);
    EXPECT_EQ(pixel(p, 259, 149), 4);
    // The rectangle covers x 200 to 259 and y 100 to 149, so this is the first pixel right of its
    // last corner.
    EXPECT_EQ(pixel(p, 260, 149), 0);
    EXPECT_EQ(pixel(p, 639, 479), 0);
    std::ifstream in(dump);
    std::string first;
    std::getline(in, first);
    // The other 78 cells of the row are spaces, and the dump leaves them off the end of the line.
    EXPECT_EQ(first, "Hi");
    std::remove(path.c_str());
    std::remove(dump.c_str());
}

} // namespace
