// The hidden page, the page copy, the timer wait and the graphics-mode pages.
#include "screen/pages.h"

#include <cstring>

#include "screen/graphics_mode.h"
#include "screen/ticks.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;

using PagesTest = ScreenTest;

// Checks the page switch that hides drawing, the copy from page 0 to page 1 behind it, and the
// tick wait that follows the switch. Most tests fill page 0 with the fixture's pattern and compare
// the pages in video memory; time is read from the manual clock. The last test checks that
// graphics mode gets a shadow page instead.
TEST_F(PagesTest, HiddenUpdateCopiesMemoryShowsPageOneAndWaits) {
    base::settings().USEPAGE1 = 1;
    base::settings().copy_delay = 2;
    pattern_page0();
    // Page 1 starts at 0x1000 and takes 4000 (0xFA0) bytes, so 0x1FA0 is the first word after it.
    std::uint16_t just_past = pc::peek16(pc::far_ptr(0xB800, 0x1FA0));
    std::int64_t start = clock.ms;
    begin_hidden_update();
    EXPECT_TRUE(page1_equals_page0(0xB800));
    EXPECT_EQ(pc::peek16(pc::far_ptr(0xB800, 0x1FA0)), just_past); // only the 4000 bytes
    EXPECT_EQ(pc::video_active_page(), 1);
    // The wait may start in the middle of a tick, so the first of the two can be short: at least
    // 55 ms and at most 111 pass.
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
    // The cursor is placed away from the origin so that a copy that moved it and did not put it
    // back would show.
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

TEST_F(PagesTest, WaitTicks) {
    std::int64_t start = clock.ms;
    // Zero and negative counts return without letting any time pass.
    wait_ticks(0);
    wait_ticks(-5);
    EXPECT_EQ(clock.ms, start);

    wait_ticks(1);
    EXPECT_GT(clock.ms, start);
    EXPECT_LE(clock.ms - start, 55);

    // Across midnight the tick count starts again from 0; the wait still ends.
    for (std::int64_t s : {86399900LL, 86399990LL, 86399999LL}) {
        // ms runs on past midnight while the time the timer reads wraps to 0. From 86399900 only
        // 100 ms of the day remain, so three ticks cross the boundary.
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
    EXPECT_EQ(screen_read_cell(0, 0), 0x0767);
    graphics_teardown();
    EXPECT_EQ(shadow_page(), nullptr);
}

} // namespace
