// Keyboard and mouse input through int 16h and int 33h, and the idle waits.
#include "screen/input.h"

#include "pc/keys.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ScreenTest;

using InputTest = ScreenTest;

// Checks the key and mouse calls against the virtual keyboard, mouse and presenter. Keys pushed
// with keyboard_push are already typed, while those in presenter.keys arrive one at a time, only
// when the code idles in wait_input. The presenter's counters then tell whether a call returned at
// once, polled with a timeout or blocked.
TEST_F(InputTest, KeyReadyPeeksAndReadKeyTakes) {
    pc::keyboard_push(pc::KEY_F1);
    // key_ready returns 0 for an empty buffer, so a real key word of 0 has to be turned into
    // 0xFFFF to be seen at all.
    pc::keyboard_push(0x0000);
    EXPECT_EQ(key_ready(), pc::KEY_F1);
    EXPECT_EQ(key_ready(), pc::KEY_F1); // still there
    EXPECT_EQ(read_key(), pc::KEY_F1);
    EXPECT_EQ(key_ready(), 0xFFFF); // a key word of 0 is never passed on as 0
    EXPECT_EQ(read_key(), 0xFFFF);
    EXPECT_EQ(presenter.polls, 0);
    EXPECT_EQ(presenter.waits, 0);
}

TEST_F(InputTest, EmptyPollIdlesOnThePresenterAndReadKeyWaits) {
    EXPECT_EQ(key_ready(), 0);
    EXPECT_EQ(presenter.presents, 1);
    EXPECT_EQ(presenter.polls, 1);
    // The buffer is empty and the key is still with the presenter, so read_key can only get it
    // through a blocking wait, which also presents the screen once more.
    presenter.keys = {pc::KEY_ENTER};
    EXPECT_EQ(read_key(), pc::KEY_ENTER);
    EXPECT_EQ(presenter.waits, 1);
    EXPECT_EQ(presenter.presents, 2);
}

TEST_F(InputTest, FlushDropsOnlyTheKeysAlreadyTyped) {
    pc::keyboard_push(0x1E61);
    pc::keyboard_push(0x1F73);
    // This key has not been typed yet; a flush that idled would pull it in and lose it.
    presenter.keys = {pc::KEY_ESC};
    flush_keyboard();
    EXPECT_EQ(pc::keyboard_count(), 0);
    EXPECT_EQ(presenter.polls + presenter.waits, 0); // no waiting for more
    EXPECT_EQ(presenter.keys.size(), 1u);
}

TEST_F(InputTest, WaitForInputBlocksUntilInputUnlessAKeyWaits) {
    pc::keyboard_push(0x1E61);
    presenter.keys = {0x3000};
    wait_for_input();
    EXPECT_EQ(presenter.waits + presenter.polls, 0);
    pc::mouse_attach(2);
    // With the button held, the call polls once even though a key is pending. That poll delivers
    // 0x3000, which makes two keys in the buffer.
    pc::mouse_report(0, 0, MOUSE_LEFT); // held: the release must be able to come
    wait_for_input();
    EXPECT_EQ(presenter.waits, 0);
    EXPECT_EQ(presenter.polls, 1); // one tick of idling for what comes, no blocking
    EXPECT_EQ(pc::keyboard_count(), 2);
    pc::mouse_report(0, 0, 0);
    // Both keys must go, and the button must be up, before the next call can block.
    read_key();
    read_key();
    presenter.keys = {pc::KEY_SPACE};
    wait_for_input();
    EXPECT_EQ(presenter.waits, 1);
    EXPECT_EQ(presenter.presents, 2); // the idle tick and the wait each show the screen
    EXPECT_EQ(key_ready(), pc::KEY_SPACE);
}

TEST_F(InputTest, MouseWithoutDriver) {
    EXPECT_EQ(mouse_init(), 0);
    // Starting from -1 shows that both outputs are written even without a driver.
    std::int16_t row = -1, col = -1;
    mouse_position(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(mouse_buttons(), 0);
}

TEST_F(InputTest, MouseThroughTheDriver) {
    pc::mouse_attach(2);
    // In text mode the high byte is the number of buttons and the low byte is 0xFF, so two buttons
    // give 0x02FF.
    EXPECT_EQ(mouse_init(), 0x02FF);
    pc::mouse_attach(3);
    EXPECT_EQ(mouse_init(), 0x03FF);
    mouse_show();
    EXPECT_TRUE(pc::mouse_pointer_visible());
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(pc::mouse_pointer_visible());
    mouse_show();
    EXPECT_TRUE(pc::mouse_pointer_visible());

    // Text mode divides both axes by 8, unlike the 16-pixel rows of graphics mode: (100, 50) is
    // row 6, column 12, and y = 15 is already row 1.
    struct {
        int x, y;
        std::int16_t row, col;
    } cases[] = {{100, 50, 6, 12}, {0, 0, 0, 0}, {639, 199, 24, 79}, {7, 15, 1, 0}};
    for (auto& c : cases) {
        pc::mouse_report(c.x, c.y, 0);
        std::int16_t row = -1, col = -1;
        mouse_position(&row, &col);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
    pc::mouse_report(8, 8, MOUSE_LEFT | MOUSE_MIDDLE);
    EXPECT_EQ(mouse_buttons(), MOUSE_LEFT | MOUSE_MIDDLE);
    pc::mouse_report(8, 8, MOUSE_RIGHT);
    EXPECT_EQ(mouse_buttons() & 3, MOUSE_RIGHT);
}

TEST_F(InputTest, EventQueueHookGivesNoEvent) {
    EXPECT_EQ(poll_event_queue(), 0);
}

} // namespace
