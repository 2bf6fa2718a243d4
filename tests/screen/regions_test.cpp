// Saved screen regions: save, restore (through the hidden page), the saved screen.
#include "screen/regions.h"

#include <algorithm>

#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;
using RegionsTest = ScreenTest;

// Saves rectangles of the text page, draws over them and checks which cells come back. save_region
// records the clipped rectangle in the cells_ fields next to a buffer it allocates, and
// restore_region works from these, with the page switch around it when USEPAGE1 is set. The buffer
// survives a restore, so the caller has to end with free_region_cells.
TEST_F(RegionsTest, SaveAndRestoreWithoutHiddenPage) {
    pattern_page0();
    // Row 5, column 10, 20 wide and 4 high: the last cell inside is (8, 29), and (5, 9) and (8,
    // 30) are its nearest neighbours outside.
    ScreenRegion region{5, 10, 20, 4, nullptr, 0, 0, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    ASSERT_NE(region.cells, nullptr);
    EXPECT_EQ(region.cells[0], page_cell(0, 5, 10));
    std::uint16_t before = page_cell(0, 8, 29);
    // Covers rows 5 to 8 from edge to edge, so cells beside the region are overwritten too.
    screen_fill_cells(0x4F20, 5, 0, 80 * 4);
    EXPECT_EQ(restore_region(region), 0);
    EXPECT_EQ(page_cell(0, 8, 29), before);
    EXPECT_EQ(page_cell(0, 5, 9), 0x4F20); // outside the region: as drawn
    EXPECT_EQ(page_cell(0, 8, 30), 0x4F20);
    EXPECT_EQ(pc::video_active_page(), 0);
    EXPECT_EQ(page_cell(1, 0, 0), pc::BLANK_CELL); // page 1 never used
    EXPECT_NE(region.cells, nullptr);              // the region keeps its buffer
    free_region_cells(region);
    EXPECT_EQ(region.cells, nullptr);
    // Freeing again is allowed, since cells is already null.
    free_region_cells(region);
}

TEST_F(RegionsTest, RestorePutsBackTheSavedSizeEvenIfTheRectangleGrew) {
    pattern_page0();
    ScreenRegion region{2, 2, 3, 2, nullptr, 0, 0, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    std::uint16_t saved = page_cell(0, 3, 4);
    screen_fill_cells(0x1F20, 2, 0, 80 * 10);
    // Only the requested size changes here; the buffer still holds 3 by 2 cells. A restore that
    // used the new size would read past its end.
    region.width = 40;
    region.height = 10;
    restore_region(region);
    EXPECT_EQ(page_cell(0, 3, 4), saved);
    // These two cells lie inside the grown rectangle but just outside the saved one, to the right
    // and below.
    EXPECT_EQ(page_cell(0, 3, 5), 0x1F20);
    EXPECT_EQ(page_cell(0, 4, 2), 0x1F20);
    free_region_cells(region);

    // An empty rectangle is no error: the save succeeds and allocates nothing.
    ScreenRegion empty{0, 0, 0, 5, nullptr, 0, 0, 0, 0, 0};
    EXPECT_EQ(save_region(empty), 0);
    EXPECT_EQ(empty.cells, nullptr);
}

// Only the part of a rectangle that lies on the screen is saved and put back,
// however large or far off it is.
TEST_F(RegionsTest, SavedRegionIsClippedToTheScreen) {
    // The first four fields are the rectangle asked for, the last four the part expected in the
    // cells_ fields.
    struct Case {
        std::int16_t row, col, width, height;
        std::int16_t saved_row, saved_col, saved_width, saved_height;
    };
    // At row -5, column -10, 20 wide and 30 high, the rectangle spans columns -10 to 9 and rows -5
    // to 24, which leaves 10 by 25 at the origin. With nothing left on the screen, all four saved
    // values are 0. The huge entries have ends such as 32000 + 32767 = 64767, too large for 16
    // bits, so a sum kept in that width would wrap.
    const Case cases[] = {
        {0, 0, 32000, 32000, 0, 0, 80, 25},
        {-5, -10, 20, 30, 0, 0, 10, 25},
        {20, 70, 30, 30, 20, 70, 10, 5},
        {24, 79, 1, 1, 24, 79, 1, 1},
        {25, 0, 5, 5, 0, 0, 0, 0},
        {0, 80, 5, 5, 0, 0, 0, 0},
        {-3, 0, 5, 3, 0, 0, 0, 0},
        {32000, 32000, 32767, 32767, 0, 0, 0, 0},
        {-32768, -32768, 32767, 32767, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        pattern_page0();
        ScreenRegion region{c.row, c.col, c.width, c.height, nullptr, 0, 0, 0, 0, 0};
        ASSERT_EQ(save_region(region), 0);
        EXPECT_EQ(region.cells_row, c.saved_row) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_col, c.saved_col) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_width, c.saved_width) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_height, c.saved_height) << c.row << "," << c.col;
        EXPECT_EQ(region.cells == nullptr, c.saved_width == 0);
        // The max keeps the index valid when nothing was saved: the last cell is then (0, 0) and
        // not (-1, -1).
        const int last_row = c.saved_row + std::max<int>(c.saved_height - 1, 0);
        const int last_col = c.saved_col + std::max<int>(c.saved_width - 1, 0);
        // Both corner cells are read before the fill wipes out the whole page.
        const std::uint16_t first = page_cell(0, c.saved_row, c.saved_col);
        const std::uint16_t last = page_cell(0, last_row, last_col);
        screen_fill_cells(0x4F20, 0, 0, 80 * 25);
        restore_region(region);
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                // For an empty save this is false everywhere, so the restore must leave the entire
                // screen as filled.
                const bool inside = r >= c.saved_row && r < c.saved_row + c.saved_height &&
                                    col >= c.saved_col && col < c.saved_col + c.saved_width;
                if (inside) continue;
                ASSERT_EQ(page_cell(0, r, col), 0x4F20) << r << "," << col;
            }
        if (c.saved_width > 0) {
            EXPECT_EQ(page_cell(0, c.saved_row, c.saved_col), first);
            EXPECT_EQ(page_cell(0, last_row, last_col), last);
        }
        free_region_cells(region);
    }
}

TEST_F(RegionsTest, RegionWithoutBuffersOnlySwitchesPages) {
    base::settings().USEPAGE1 = 1;
    base::settings().copy_delay = 0;
    pattern_page0();
    // Nothing was saved, so cells stays null. The restore has no cells to put back but still runs
    // the hidden update, seen in page 1 now matching page 0.
    ScreenRegion region{0, 0, 80, 25, nullptr, 0, 0, 0, 0, 0};
    restore_region(region);
    EXPECT_TRUE(page1_equals_page0(0xB800));
    EXPECT_EQ(pc::video_active_page(), 0);
    // The pattern at (1, 1) is attribute 1 + 1 = 2 and character '0' + 1.
    EXPECT_EQ(page_cell(0, 1, 1), static_cast<std::uint16_t>(2 << 8 | '1'));
}

TEST_F(RegionsTest, RestoreSavedScreenPutsCellsAndCursorBackUnlessNosave) {
    pattern_page0();
    screen_set_cursor(20, 5);
    CursorState saved_cursor{};
    screen_get_cursor_state(saved_cursor);
    ScreenRegion saved_region{1, 1, 10, 3, nullptr, 0, 0, 0, 0, 0};
    ASSERT_EQ(save_region(saved_region), 0);
    std::uint16_t saved = page_cell(0, 2, 5);

    screen_fill_cells(0x7020, 1, 0, 80 * 3);
    screen_set_cursor(0, 0);
    // With true, the call reports success but leaves the screen as drawn.
    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, true), 0);
    EXPECT_EQ(page_cell(0, 2, 5), 0x7020);

    // The same region and cursor state still serve after the skipped call, and this time both are
    // put back.
    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, false), 0);
    EXPECT_EQ(page_cell(0, 2, 5), saved);
    CursorState s{};
    screen_get_cursor_state(s);
    EXPECT_EQ(s.row, 20);
    EXPECT_EQ(s.col, 5);
    free_region_cells(saved_region);
}

} // namespace
