// Saved screen regions: save, restore (through the hidden page), the saved screen.
#include "screen/regions.h"

#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;
using RegionsTest = ScreenTest;

TEST_F(RegionsTest, SaveAndRestoreWithoutHiddenPage) {
    pattern_page0();
    ScreenRegion region{5, 10, 20, 4, nullptr, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    ASSERT_NE(region.cells, nullptr);
    EXPECT_EQ(region.cells[0], page_cell(0, 5, 10));
    std::uint16_t before = page_cell(0, 8, 29);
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
    free_region_cells(region);
}

TEST_F(RegionsTest, RestorePutsBackTheSavedSizeEvenIfTheRectangleGrew) {
    pattern_page0();
    ScreenRegion region{2, 2, 3, 2, nullptr, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    std::uint16_t saved = page_cell(0, 3, 4);
    screen_fill_cells(0x1F20, 2, 0, 80 * 10);
    region.width = 40;
    region.height = 10;
    restore_region(region);
    EXPECT_EQ(page_cell(0, 3, 4), saved);
    EXPECT_EQ(page_cell(0, 3, 5), 0x1F20);
    EXPECT_EQ(page_cell(0, 4, 2), 0x1F20);
    free_region_cells(region);

    ScreenRegion empty{0, 0, 0, 5, nullptr, 0, 0, 0};
    EXPECT_EQ(save_region(empty), 0);
    EXPECT_EQ(empty.cells, nullptr);
}

TEST_F(RegionsTest, RegionWithoutBuffersOnlySwitchesPages) {
    base::settings().USEPAGE1 = 1;
    base::settings().copy_delay = 0;
    pattern_page0();
    ScreenRegion region{0, 0, 80, 25, nullptr, 0, 0, 0};
    restore_region(region);
    EXPECT_TRUE(page1_equals_page0(0xB800));
    EXPECT_EQ(pc::video_active_page(), 0);
    EXPECT_EQ(page_cell(0, 1, 1), static_cast<std::uint16_t>(2 << 8 | '1'));
}

TEST_F(RegionsTest, RestoreSavedScreenPutsCellsAndCursorBackUnlessNosave) {
    pattern_page0();
    screen_set_cursor(20, 5);
    CursorState saved_cursor{};
    screen_get_cursor_state(saved_cursor);
    ScreenRegion saved_region{1, 1, 10, 3, nullptr, 0, 0, 0};
    ASSERT_EQ(save_region(saved_region), 0);
    std::uint16_t saved = page_cell(0, 2, 5);

    screen_fill_cells(0x7020, 1, 0, 80 * 3);
    screen_set_cursor(0, 0);
    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, true), 0);
    EXPECT_EQ(page_cell(0, 2, 5), 0x7020);

    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, false), 0);
    EXPECT_EQ(page_cell(0, 2, 5), saved);
    CursorState s{};
    screen_get_cursor_state(s);
    EXPECT_EQ(s.row, 20);
    EXPECT_EQ(s.col, 5);
    free_region_cells(saved_region);
}

} // namespace
