// Shared fixture of the screen tests: a fresh virtual PC and settings, a
// presenter that records, and a clock the test controls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "base/settings.h"
#include "pc/bios_video.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/presenter.h"
#include "pc/timer.h"
#include "screen/pages.h"
#include "screen/text_screen.h"

namespace screen_test {

// Gives each screen test a reset virtual PC whose input and time are under the test's control. The
// presenter counts what the code under test asks for and hands over queued keys when it idles, and
// the clock moves only when something sleeps or a test sets it. Both are members of the fixture
// and are registered by address, so TearDown resets the presenter and the timer before they go.
struct RecordingPresenter : pc::Presenter {
    std::deque<std::uint16_t> keys;
    int presents = 0, polls = 0, waits = 0;
    void present(const pc::Frame&) override { ++presents; }
    bool wait_input(int timeout_ms) override {
        // A negative timeout means block until input; any other value counts as a poll. The call
        // is counted even when no key is queued.
        ++(timeout_ms < 0 ? waits : polls);
        if (keys.empty()) return false;
        pc::keyboard_push(keys.front());
        keys.pop_front();
        return true;
    }
};

struct ManualClock {
    // Noon is far from midnight, so the daily wrap happens only in tests that set ms themselves.
    std::int64_t ms = 12 * 3600 * 1000;
    // Only the reported time wraps at 24 hours; ms keeps growing, so tests can subtract two
    // readings across midnight.
    static std::int64_t now(void* self) { return static_cast<ManualClock*>(self)->ms % 86400000; }
    static void sleep(void* self, int ms) { static_cast<ManualClock*>(self)->ms += ms; }
};

class ScreenTest : public ::testing::Test {
  protected:
    RecordingPresenter presenter;
    ManualClock clock;

    void SetUp() override {
        pc::memory_reset();
        pc::bios_video_reset();
        pc::keyboard_reset();
        pc::timer_reset();
        pc::mouse_reset();
        pc::presenter_reset();
        base::settings_reset();
        screen::text_screen_reset();
        screen::pages_reset();
        // Installed after the resets, which would otherwise undo it.
        pc::timer_set_clock(pc::Clock{ManualClock::now, ManualClock::sleep, &clock});
        pc::set_presenter(&presenter);
    }
    void TearDown() override {
        screen::pages_reset();
        screen::text_screen_reset();
        base::settings_reset();
        pc::presenter_reset();
        pc::timer_reset();
        pc::mouse_reset();
    }
    static std::uint16_t page_cell(int page, int row, int col) {
        return pc::video_cell(page, row, col);
    }
    // Fills page 0 with a pattern that differs in every cell.
    static void pattern_page0() {
        // The character repeats every 40 columns, but the attribute r + c then differs by 40, and
        // 25 rows are too few to make up for that. The sum is at most 103, so the mask cuts
        // nothing off.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                pc::video_put_cell(
                    0, r, c, static_cast<std::uint16_t>(((r + c) & 0x7F) << 8 | ('0' + c % 40)));
    }
    static bool page1_equals_page0(std::uint16_t segment) {
        // 4000 bytes are 80 by 25 cells of two bytes; page 1 starts 0x1000 after page 0.
        const std::uint8_t* p0 = pc::host_span(pc::linear(pc::far_ptr(segment, 0)), 4000);
        const std::uint8_t* p1 = pc::host_span(pc::linear(pc::far_ptr(segment, 0x1000)), 4000);
        return std::memcmp(p0, p1, 4000) == 0;
    }
};

} // namespace screen_test
