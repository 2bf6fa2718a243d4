// Screen regions, the hidden page, the page copy and the timer wait.
#include "screen/pages.h"
#include <algorithm>

#include <algorithm>
#include <cstring>

#include "screen/graphics_mode.h"
#include "screen/regions.h"
#include "screen/ticks.h"
#include "screen_fixture.h"

#include "../support/printers.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;

class PagesTest : public ScreenTest {
  protected:
    // Fills page 0 with a pattern that differs in every cell.
    static void pattern_page0() {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                pc::video_put_cell(
                    0, r, c, static_cast<std::uint16_t>(((r + c) & 0x7F) << 8 | ('0' + c % 40)));
    }
    static bool page1_equals_page0(std::uint16_t segment) {
        const std::uint8_t* p0 = pc::host_span(pc::linear(pc::far_ptr(segment, 0)), 4000);
        const std::uint8_t* p1 = pc::host_span(pc::linear(pc::far_ptr(segment, 0x1000)), 4000);
        return std::memcmp(p0, p1, 4000) == 0;
    }
};

TEST_F(PagesTest, SaveAndRestoreWithoutHiddenPage) {
    pattern_page0();
    ScreenRegion region{5, 10, 20, 4, nullptr, nullptr, 0, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    ASSERT_NE(region.cells, nullptr);
    EXPECT_EQ(region.cells[0], page_cell(0, 5, 10));
    std::uint16_t before = page_cell(0, 8, 29);
    screen_fill_cells(0x4F20, 5, 0, 80 * 4);
    EXPECT_EQ(restore_region(region), 0);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 8, 29)), before);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 5, 9)), 0x4F20); // outside the region: as drawn
    EXPECT_EQ(test_print::CellWord(page_cell(0, 8, 30)), 0x4F20);
    EXPECT_EQ(pc::video_active_page(), 0);
    EXPECT_EQ(test_print::CellWord(page_cell(1, 0, 0)), pc::BLANK_CELL); // page 1 never used
    EXPECT_NE(region.cells, nullptr); // the region keeps its buffer
    free_region_cells(region);
    EXPECT_EQ(region.cells, nullptr);
    free_region_cells(region);
}

TEST_F(PagesTest, RestorePutsBackTheSavedSizeEvenIfTheRectangleGrew) {
    pattern_page0();
    ScreenRegion region{2, 2, 3, 2, nullptr, nullptr, 0, 0, 0, 0};
    ASSERT_EQ(save_region(region), 0);
    std::uint16_t saved = page_cell(0, 3, 4);
    screen_fill_cells(0x1F20, 2, 0, 80 * 10);
    region.width = 40;
    region.height = 10;
    restore_region(region);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 4)), saved);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 3, 5)), 0x1F20);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 4, 2)), 0x1F20);
    free_region_cells(region);

    ScreenRegion empty{0, 0, 0, 5, nullptr, nullptr, 0, 0, 0, 0};
    EXPECT_EQ(save_region(empty), 0);
    EXPECT_EQ(empty.cells, nullptr);
}

// Only the part of a rectangle that lies on the screen is saved and put back,
// however large or far off it is.
TEST_F(PagesTest, SavedRegionIsClippedToTheScreen) {
    struct Case {
        std::int16_t row, col, width, height;
        std::int16_t saved_row, saved_col, saved_width, saved_height;
    };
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
        ScreenRegion region{c.row, c.col, c.width, c.height, nullptr, nullptr, 0, 0, 0, 0};
        ASSERT_EQ(save_region(region), 0);
        EXPECT_EQ(region.cells_row, c.saved_row) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_col, c.saved_col) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_width, c.saved_width) << c.row << "," << c.col;
        EXPECT_EQ(region.cells_height, c.saved_height) << c.row << "," << c.col;
        EXPECT_EQ(region.cells == nullptr, c.saved_width == 0);
        const int last_row = c.saved_row + std::max<int>(c.saved_height - 1, 0);
        const int last_col = c.saved_col + std::max<int>(c.saved_width - 1, 0);
        const std::uint16_t first = page_cell(0, c.saved_row, c.saved_col);
        const std::uint16_t last = page_cell(0, last_row, last_col);
        screen_fill_cells(0x4F20, 0, 0, 80 * 25);
        restore_region(region);
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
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

TEST_F(PagesTest, HiddenUpdateCopiesMemoryShowsPageOneAndWaits) {
    base::settings().USEPAGE1 = 1;
    base::settings().copy_delay = 2;
    pattern_page0();
    std::uint16_t just_past = pc::peek16(pc::far_ptr(0xB800, 0x1FA0));
    std::int64_t start = clock.ms;
    begin_hidden_update();
    EXPECT_TRUE(page1_equals_page0(0xB800));
    EXPECT_EQ(pc::peek16(pc::far_ptr(0xB800, 0x1FA0)), just_past); // only the 4000 bytes
    EXPECT_EQ(pc::video_active_page(), 1);
    EXPECT_GE(clock.ms - start, 55); // two ticks have begun
    EXPECT_LE(clock.ms - start, 2 * 55 + 1);
    screen_write_text(0, 0, "new", 0x0700);
    EXPECT_NE(page_cell(1, 0, 0), page_cell(0, 0, 0));
    end_hidden_update();
    EXPECT_EQ(pc::video_active_page(), 0);
}

TEST_F(PagesTest, BiosPageCopyKeepsTheCursor) {
    base::settings().USEINT10 = 1;
    pattern_page0();
    screen_set_cursor(12, 34);
    CursorState before{};
    screen_get_cursor_state(before);
    copy_page0_to_page1(0xB800);
    EXPECT_TRUE(page1_equals_page0(0xB800));
    CursorState after{};
    screen_get_cursor_state(after);
    EXPECT_EQ(after.shape, before.shape);
    EXPECT_EQ(after.row, 12);
    EXPECT_EQ(after.col, 34);
}

TEST_F(PagesTest, MonochromeCopyUsesTheMonochromeSegment) {
    base::settings().colour_display = 0;
    EXPECT_EQ(screen_segment(), 0xB000);
    bios_set_mode(2);
    pattern_page0();
    copy_page0_to_page1(screen_segment());
    EXPECT_TRUE(page1_equals_page0(0xB000));
    base::settings().colour_display = 1;
    EXPECT_EQ(screen_segment(), 0xB800);
}

TEST_F(PagesTest, RegionWithoutBuffersOnlySwitchesPages) {
    base::settings().USEPAGE1 = 1;
    base::settings().copy_delay = 0;
    pattern_page0();
    ScreenRegion region{0, 0, 80, 25, nullptr, nullptr, 0, 0, 0, 0};
    restore_region(region);
    EXPECT_TRUE(page1_equals_page0(0xB800));
    EXPECT_EQ(pc::video_active_page(), 0);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 1, 1)), static_cast<std::uint16_t>(2 << 8 | '1'));
}

TEST_F(PagesTest, RestoreSavedScreenPutsCellsAndCursorBackUnlessNosave) {
    pattern_page0();
    screen_set_cursor(20, 5);
    CursorState saved_cursor{};
    screen_get_cursor_state(saved_cursor);
    ScreenRegion saved_region{1, 1, 10, 3, nullptr, nullptr, 0, 0, 0, 0};
    ASSERT_EQ(save_region(saved_region), 0);
    std::uint16_t saved = page_cell(0, 2, 5);

    screen_fill_cells(0x7020, 1, 0, 80 * 3);
    screen_set_cursor(0, 0);
    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, true), 0);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 2, 5)), 0x7020);

    EXPECT_EQ(restore_saved_screen(saved_region, saved_cursor, false), 0);
    EXPECT_EQ(test_print::CellWord(page_cell(0, 2, 5)), saved);
    CursorState s{};
    screen_get_cursor_state(s);
    EXPECT_EQ(s.row, 20);
    EXPECT_EQ(s.col, 5);
    free_region_cells(saved_region);
}

TEST_F(PagesTest, WaitTicks) {
    std::int64_t start = clock.ms;
    wait_ticks(0);
    wait_ticks(-5);
    EXPECT_EQ(clock.ms, start);

    wait_ticks(1);
    EXPECT_GT(clock.ms, start);
    EXPECT_LE(clock.ms - start, 55);

    // Across midnight the tick count starts again from 0; the wait still ends.
    for (std::int64_t s : {86399900LL, 86399990LL, 86399999LL}) {
        clock.ms = s;
        wait_ticks(3);
        EXPECT_GE(clock.ms, 86400000LL) << s;
        EXPECT_LE(clock.ms - s, 4 * 55) << s;
    }
}

TEST_F(PagesTest, GraphicsSetupGivesTheShadowPages) {
    base::settings().GRAPHICS = 1;
    base::settings().USEPAGE1 = 1;
    ASSERT_EQ(graphics_setup(), 0);
    ASSERT_NE(shadow_page(), nullptr);
    screen_write_text(0, 0, "g", 0x0700);
    EXPECT_EQ(test_print::CellWord(screen_read_cell(0, 0)), 0x0767);
    graphics_teardown();
    EXPECT_EQ(shadow_page(), nullptr);
}

} // namespace
