// Text screen primitives on the video BIOS, and the shadow page of graphics mode.
#include "screen/text_screen.h"

#include "screen_fixture.h"

#include "../support/printers.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;

using TextScreenTest = ScreenTest;

TEST_F(TextScreenTest, WriteTextUsesTheAttributeWordAndWritesControlGlyphs) {
    // The low byte 0x12 of the attribute word must be ignored: 'H' (0x48) has to give 0x4F48,
    // while OR-ing the whole word in would give 0x4F5A. The codes 0x01 and 0x0D must land as cells
    // of their own, not act as control characters.
    screen_write_text(3, 10, "Hi\x01\x0D", 0x4F00 | 0x12);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 10)), 0x4F48);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 11)), 0x4F69);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 12)), 0x4F01);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 13)), 0x4F0D);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 14)), pc::BLANK_CELL);
    // The hardware cursor is left on the last cell written (or read).
    CursorState s{};
    screen_get_cursor_state(s);
    EXPECT_EQ(s.row, 3);
    EXPECT_EQ(s.col, 13);
    // Reading moves the cursor too: it stood on column 13 after the write and is on column 11
    // after this read.
    EXPECT_EQ(test_print::CellWord(screen_read_cell(3, 11)), 0x4F69);
    screen_get_cursor_state(s);
    EXPECT_EQ(s.col, 11);
}

TEST_F(TextScreenTest, TextPastTheLastColumnGoesOnWhereTheBiosPutsIt) {
    // Four characters from column 78 fill columns 78 and 79, then columns 0 and 1 of row 6.
    screen_write_text(5, 78, "abcd", 0x0700);
    EXPECT_EQ(page_cell(0, 5, 78) & 0xFF, 'a');
    EXPECT_EQ(page_cell(0, 5, 79) & 0xFF, 'b');
    EXPECT_EQ(page_cell(0, 6, 0) & 0xFF, 'c');
    EXPECT_EQ(page_cell(0, 6, 1) & 0xFF, 'd');

    // Past the last row nothing is written, on any page.
    pc::video_put_cell(1, 0, 0, 0x0731);
    screen_write_text(24, 79, "xyz", 0x0700);
    // Only 10 of the 300 cells fit, columns 70 to 79. They also cover the 'x' just written at
    // column 79, hence the 0x1F2A expected there.
    screen_fill_cells(0x1F2A, 24, 70, 300);
    screen_write_text(25, 0, "lost", 0x0700);
    screen_write_text(-1, 0, "lost", 0x0700);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 24, 79)), 0x1F2A);
    EXPECT_EQ(test_print::CellWord(pc::video_cell(1, 0, 0)), 0x0731);
    // Row 0 is left out because page 1 holds the marker there; the other rows must still be blank.
    for (int p = 1; p < pc::VIDEO_PAGES; ++p)
        for (int r = 1; r < 25; ++r)
            ASSERT_EQ(pc::video_cell(p, r, 0), pc::BLANK_CELL) << p << " " << r;
    EXPECT_EQ(test_print::CellWord(screen_read_cell(25, 0)), pc::BLANK_CELL);
}

TEST_F(TextScreenTest, CellsRoundTripAndFill) {
    // The last two cells have a zero attribute and a zero character, so neither byte may be taken
    // as an end mark or skipped.
    const Cell cells[] = {0x1E41, 0x2F42, 0x0043, 0x7F00};
    screen_write_cells(cells, 10, 20, 4);
    Cell back[4] = {};
    screen_read_cells(back, 10, 20, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i], cells[i]) << i;
    // The character is the low byte and the attribute the high one, giving 0x17CD. Eighty cells
    // from column 0 end exactly at column 79, so row 12 must stay blank.
    screen_fill_cells(make_cell(0xCD, 0x17), 11, 0, 80);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 11, 0)), 0x17CD);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 11, 79)), 0x17CD);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 12, 0)), pc::BLANK_CELL);
    screen_fill_cells(0x1111, 12, 0, 0); // nothing
    EXPECT_EQ(test_print::CellWord(page_cell(0, 12, 0)), pc::BLANK_CELL);
}

TEST_F(TextScreenTest, DrawingGoesToPageZeroWhilePageOneIsShown) {
    bios_set_page(1);
    screen_write_text(0, 0, "P0", 0x0700);
    EXPECT_EQ(page_cell(0, 0, 0) & 0xFF, 'P');
    EXPECT_EQ(test_print::CellWord(page_cell(1, 0, 0)), pc::BLANK_CELL);
    EXPECT_EQ(pc::video_active_page(), 1);
}

TEST_F(TextScreenTest, CursorStateHiddenAndRestored) {
    screen_set_cursor(7, 9);
    CursorState saved{};
    screen_get_cursor_state(saved);
    EXPECT_EQ(saved.page, 0);
    EXPECT_EQ(saved.shape, static_cast<std::int16_t>(pc::DEFAULT_CURSOR_SHAPE));
    EXPECT_EQ(saved.row, 7);
    EXPECT_EQ(saved.col, 9);

    CursorState hidden = saved;
    hidden.shape = CURSOR_HIDDEN;
    screen_set_cursor_state(hidden);
    EXPECT_FALSE(pc::current_frame().cursor_visible);
    // This write moves the cursor to the top left while it is hidden, so restoring the saved state
    // has to bring back the position as well as the shape.
    screen_write_text(0, 0, "x", 0x0700);
    screen_set_cursor_state(saved);
    pc::Frame f = pc::current_frame();
    EXPECT_TRUE(f.cursor_visible);
    EXPECT_EQ(f.cursor_row, 7);
    EXPECT_EQ(f.cursor_column, 9);
    EXPECT_EQ(f.cursor_start, 6);
    EXPECT_EQ(f.cursor_end, 7);
}

TEST_F(TextScreenTest, MonochromeModeWritesTheMonochromeSegment) {
    // After this mode change the same write must reach segment 0xB000 as 0x074D ('M' is 0x4D),
    // while 0xB800 stays blank.
    bios_set_mode(2);
    screen_write_text(0, 0, "M", 0x0700);
    EXPECT_EQ(pc::peek16(pc::far_ptr(0xB000, 0)), 0x074D);
    EXPECT_EQ(pc::peek16(pc::far_ptr(0xB800, 0)), pc::BLANK_CELL);
}

TEST_F(TextScreenTest, GraphicsModeKeepsCellsInTheShadowPage) {
    base::settings().GRAPHICS = 1;
    // Starts as zeros, so a cell nobody touched reads 0x0000 and differs from a blanked one, whose
    // character is a space (0x20). The later checks at the edges of rectangles rely on this.
    std::uint8_t shadow[SHADOW_PAGE_BYTES] = {};
    screen_write_text(0, 0, "none", 0x0700); // no shadow page yet: nothing happens
    set_shadow_page(shadow);
    screen_write_text(2, 78, "abc", 0x1E00);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(2, 78)), 0x1E61);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(3, 0)),
              0x1E63); // shadow cells continue on the next row
    // Two bytes a cell, character first: row 2, column 79 is cell 239, so its character is byte
    // 478 and its attribute byte 479.
    EXPECT_EQ(shadow[(2 * 80 + 79) * 2], 'b');
    EXPECT_EQ(shadow[(2 * 80 + 79) * 2 + 1], 0x1E);
    const Cell cells[] = {0x2141, 0x2242};
    screen_write_cells(cells, 24, 79, 2); // the second is past the page: dropped
    EXPECT_EQ(test_print::CellWord(screen_read_cell(24, 79)), 0x2141);
    screen_fill_cells(0x3320, 10, 5, 3);
    Cell back[3];
    screen_read_cells(back, 10, 5, 3);
    EXPECT_EQ(back[2], 0x3320);
    // Covers rows 10 and 11, columns 5 and 6. Column 7 is the last of the three cells filled above
    // and must keep 0x3320.
    shadow_blank(10, 5, 2, 2, 0x4700);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(11, 6)), 0x4720);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(10, 7)), 0x3320);
    // A rectangle far larger than the page blanks the part on it, no more.
    shadow_blank(-5, 70, 32767, 32767, 0x5700);
    // The rectangle starts five rows above the page, and its right edge, 70 + 32767 = 32837, is
    // beyond a signed 16-bit number. It must still be cut to rows 0 to 24 and columns 70 to 79.
    EXPECT_EQ(test_print::CellWord(screen_read_cell(0, 70)), 0x5720);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(24, 79)), 0x5720);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(24, 69)), 0x0000); // as it was
    shadow_blank(2, -32768, 32767, 3, 0x6700); // wholly left of the page
    // Nothing earlier wrote this cell, so it still holds the zero the array started with.
    EXPECT_EQ(test_print::CellWord(screen_read_cell(2, 0)), 0x0000);
    // The text page itself is never written in graphics mode.
    EXPECT_EQ(test_print::CellWord(page_cell(0, 2, 78)), pc::BLANK_CELL);
    CursorState s{};
    screen_get_cursor_state(s);
    // In graphics mode the reported shape is this fixed value.
    EXPECT_EQ(s.shape, GRAPHICS_CURSOR_SHAPE);
}

} // namespace
