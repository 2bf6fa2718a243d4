// The graphics display of the virtual PC: the ROM font, mode switches, pages and frames.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/graphics_display.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/presenter.h"
#include "text/cp437.h"

namespace {

using namespace pc;

// Drives the emulated display the way a program would: registers go in through interrupt 0x10,
// pixels are written to display pages, and current_frame() is read back as what the user would
// see. Display mode, shown page, pointer and mouse position are global state, so the fixture
// resets the machine before and after every test. Pixel tests must enter mode 0x12 first, because
// the frame has no pixels in text mode.
struct GraphicsDisplay : ::testing::Test {
    void SetUp() override { pc_reset(); }
    void TearDown() override { pc_reset(); }
};

// The registers start at zero, so a field the call leaves alone reads back as 0.
Registers call10(std::uint16_t ax, std::uint16_t bx = 0) {
    Registers r{};
    r.ax = ax;
    r.bx = bx;
    int86(0x10, r);
    return r;
}

// Rows of a glyph as a picture, '#' for a set pixel.
std::string glyph_rows(unsigned char c, int from, int to) {
    std::string s;
    for (int row = from; row < to; ++row) {
        // Bit 7 is the leftmost pixel, so a row byte of 0x10 prints as "...#....".
        for (int bit = 7; bit >= 0; --bit)
            s += (rom_font_8x16()[c * FONT_HEIGHT + row] >> bit & 1) ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST_F(GraphicsDisplay, RomFontAddressComesFromInt10AndHoldsTheFont) {
    // BH = 6 picks the 8x16 font. CX returns the bytes per glyph, DL the last text row (24 for 25
    // rows), and ES:BP the table.
    Registers r = call10(0x1130, 0x0600);
    EXPECT_EQ(r.cx, 16);
    EXPECT_EQ(r.dl(), 24);
    FarPtr font = far_ptr(r.es, r.bp);
    std::uint8_t copy[FONT_BYTES];
    ASSERT_EQ(copy_from_memory(copy, font, FONT_BYTES), static_cast<std::size_t>(FONT_BYTES));
    EXPECT_EQ(std::memcmp(copy, rom_font_8x16(), FONT_BYTES), 0);
    // Other selectors are not served: the registers stay.
    Registers other = call10(0x1130, 0x0300);
    EXPECT_EQ(other.cx, 0);
    EXPECT_EQ(other.es, 0);
}

TEST_F(GraphicsDisplay, FontIsInCodePage437Order) {
    // Blank glyphs: NUL, space, no-break space.
    for (unsigned char c : {0x00, 0x20, 0xFF})
        for (int row = 0; row < FONT_HEIGHT; ++row)
            EXPECT_EQ(rom_font_8x16()[c * FONT_HEIGHT + row], 0) << int(c);
    EXPECT_EQ(glyph_rows('A', 2, 6), "...#....\n..###...\n.##.##..\n##...##.\n");
    // Full block, and the double frame corner and line the menus use.
    EXPECT_EQ(glyph_rows(0xDB, 0, 2), "########\n########\n");
    // Rows 6 and 8 carry the two strokes of the double line and row 7 is the gap between them.
    EXPECT_EQ(glyph_rows(0xC9, 6, 9), "..######\n..##....\n..##.###\n");
    EXPECT_EQ(glyph_rows(0xCD, 6, 9), "########\n........\n########\n");
    // Light shade is not medium shade.
    EXPECT_NE(glyph_rows(0xB0, 0, 4), glyph_rows(0xB1, 0, 4));
}

TEST_F(GraphicsDisplay, ModeSwitchesAndFramePixels) {
    EXPECT_EQ(current_frame().pixels, nullptr);
    call10(0x0012);
    EXPECT_TRUE(display_graphics());
    EXPECT_EQ(call10(0x0F00).al(), VIDEO_MODE_GRAPHICS);
    // The two pages get different colours at row 5, column 7, so the frame reveals which page it
    // was taken from.
    display_page(0)[5 * GRAPHICS_WIDTH + 7] = 12;
    display_page(1)[5 * GRAPHICS_WIDTH + 7] = 3;
    Frame f = current_frame();
    ASSERT_NE(f.pixels, nullptr);
    EXPECT_EQ(f.pixels[5 * GRAPHICS_WIDTH + 7], 12);
    display_show_page(1);
    EXPECT_EQ(current_frame().pixels[5 * GRAPHICS_WIDTH + 7], 3);
    display_show_page(2); // ignored
    EXPECT_EQ(display_shown_page(), 1);
    call10(0x0003);
    EXPECT_FALSE(display_graphics());
    EXPECT_EQ(current_frame().pixels, nullptr);
}

TEST_F(GraphicsDisplay, PointerIsDrawnOverTheFrameNotIntoThePage) {
    call10(0x0012);
    PointerImage image{};
    // 0xFF marks a transparent pixel, so only the two pixels set below are drawn.
    std::memset(image.pixels, 0xFF, sizeof image.pixels);
    image.pixels[0][0] = 15;
    image.pixels[1][1] = 0x0E;
    image.hot_x = 1;
    image.hot_y = 1;
    mouse_driver_reset(); // in graphics mode: the pixel range
    mouse_set_position(100, 50);
    display_set_pointer(&image, true);
    const std::uint8_t* px = current_frame().pixels;
    // With the hot spot (1,1) at (100,50), image pixel [0][0] lands at column 99, row 49.
    EXPECT_EQ(px[49 * GRAPHICS_WIDTH + 99], 15);
    EXPECT_EQ(px[50 * GRAPHICS_WIDTH + 100], 14);
    EXPECT_EQ(px[50 * GRAPHICS_WIDTH + 101], 0); // transparent
    EXPECT_EQ(display_page(0)[49 * GRAPHICS_WIDTH + 99], 0);
    // Clipped at the edges without touching anything outside.
    mouse_set_position(0, 0);
    display_set_pointer(&image, true);
    // At (0,0) the image starts at (-1,-1), so pixel [0][0] is cut off and [1][1] lands on the
    // first frame pixel.
    EXPECT_EQ(current_frame().pixels[0], 14);
    display_set_pointer(nullptr, false);
    EXPECT_EQ(current_frame().pixels[0], 0);
}

TEST_F(GraphicsDisplay, MouseDriverReachesTheWholeDisplayInGraphicsMode) {
    mouse_attach(2);
    call10(0x0012);
    // The reset takes its range from the current mode, so it must follow the mode switch. It
    // centres the pointer: 480 / 2 = 240.
    mouse_driver_reset();
    EXPECT_EQ(mouse_y(), 240);
    mouse_report(639, 479, 0);
    EXPECT_EQ(mouse_y(), 479);
    call10(0x0003);
    mouse_driver_reset();
    mouse_report(639, 479, 0);
    EXPECT_EQ(mouse_y(), 199);
}

TEST_F(GraphicsDisplay, FrameCellsComeFromTheShadowPageInGraphicsMode) {
    FarPtr shadow = heap_alloc(4000);
    ASSERT_NE(shadow, 0u);
    // The low byte is the character 'A' and the high byte the attribute 0x1E.
    poke16(shadow, 0x1E41);
    call10(0x0012);
    display_set_text_cells(shadow);
    EXPECT_EQ(current_frame().cells[0], 0x1E41);
    call10(0x0003);
    EXPECT_EQ(current_frame().cells[0], 0x0720);
}

} // namespace
