// The message box: geometry, text, the key it takes, the screen it restores.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/messages.h"
#include "frontend/headless.h"
#include "pc/keyboard.h"
#include "screen/text_screen.h"
#include "shell/message_box.h"
#include "shell/run_state.h"

namespace {

// Raises message boxes over a screen filled with a known cell and checks both the box and what it
// leaves behind. show() types the keys in advance, installs a headless presenter and raises the
// box, which returns once it has taken a key. After that the presenter still holds the frame from
// the wait, while the screen itself is already restored, so shown() and screen_read_cell() look at
// two different moments.
class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each cell is an attribute in the high byte and a character in the low one: 0x0741 is 'A'
        // in attribute 07, easy to tell from the box's 0x4F.
        for (int r = 0; r < 25; ++r)
            screen::screen_fill_cells(0x0741, static_cast<std::int16_t>(r), 0, 80);
    }
    // Shows a box through show_message2 (the installed presenter) with keys typed.
    void show(const char* format, const char* a, const char* b, const char* keys = "{F1}") {
        frontend::HeadlessOptions o;
        o.keys = keys;
        presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
        ASSERT_EQ(presenter_->load_keys(), 0);
        presenter_->install();
        base::show_message2(format, a, b);
    }
    // The frame shown while the box waited for its key.
    std::uint16_t shown(int row, int col) const { return presenter_->cell(row, col); }
    std::string shown_text(int row, int col, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>(shown(row, col + i) & 0xFF));
        return s;
    }

    shell::RunState state_;
    std::unique_ptr<frontend::HeadlessPresenter> presenter_;
};

} // namespace

TEST_F(MessageBoxTest, GeometryOfEvenAndOddLengths) {
    struct Case {
        const char* text;
        int left, right;
    };
    // The box is eight columns wider than its text and centred, rounding down: 10 characters give
    // width 18, left (80 - 18) / 2 = 31 and right 31 + 17 = 48; 11 give width 19, left 30 and
    // right 48 again.
    const Case cases[] = {{"0123456789", 31, 48}, {"0123456789A", 30, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        show("%s%s", c.text, "");
        EXPECT_EQ(shown(10, c.left), 0x4FC9);
        EXPECT_EQ(shown(10, c.right), 0x4FBB);
        EXPECT_EQ(shown(12, c.left), 0x4FC8);
        // The cells just outside the frame must keep the background.
        EXPECT_EQ(shown(10, c.left - 1), 0x0741);
        EXPECT_EQ(shown(10, c.right + 1), 0x0741);
        EXPECT_EQ(shown(9, c.left), 0x0741);
        EXPECT_EQ(shown_text(11, c.left + 2, static_cast<int>(std::strlen(c.text))), c.text);
        EXPECT_EQ(shown(11, c.left + 2) >> 8, 0x4F);
        // Restored afterwards, the key taken.
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(screen::screen_read_cell(11, static_cast<std::int16_t>(col)), 0x0741);
        // A key left in the buffer would go to whatever reads the keyboard after the box.
        std::uint16_t key = 0;
        EXPECT_FALSE(pc::keyboard_peek(&key));
    }
}

TEST_F(MessageBoxTest, FormatsAndFlattens) {
    show("%s: %s", "x.dat", "can not read include file.\n");
    // The line feed at the end becomes a blank and still counts for the width: 34 characters make
    // a box of 42 columns, starting at column 19.
    const std::string text = "x.dat: can not read include file. ";
    int left = (80 - (static_cast<int>(text.size()) + 8)) / 2;
    EXPECT_EQ(shown_text(11, left + 2, static_cast<int>(text.size()) + 1), text + " ");
}

TEST_F(MessageBoxTest, LongMessagesAreClippedToTheScreen) {
    std::string text(300, 'M');
    text += "END";
    show("%s%s", text.c_str(), "");
    EXPECT_EQ(shown(10, 0), 0x4FC9);
    EXPECT_EQ(shown(10, 79), 0x4FBB);
    // Of the 303 characters, 80 - 8 = 72 fit, in columns 2 to 73; the frame and its margins stay
    // whole.
    EXPECT_EQ(shown_text(11, 2, 72), std::string(72, 'M'));
    EXPECT_EQ(shown(11, 74) >> 8, 0x4F);
    EXPECT_EQ(shown(11, 79), 0x4FBA);
}

// A box raised while an input field shows its cursor hides it while it waits
// and gives it back afterwards.
TEST_F(MessageBoxTest, CursorIsHiddenWhileTheBoxWaits) {
    screen::CursorState field{};
    field.shape = 0x0607;
    field.row = 10;
    field.col = 40;
    screen::screen_set_cursor_state(field);
    show("%s%s", "error: something", "");
    EXPECT_EQ(shown_text(11, 30, 5), "error");
    EXPECT_FALSE(presenter_->cursor_visible());
    screen::CursorState after{};
    screen::screen_get_cursor_state(after);
    EXPECT_EQ(after.shape, 0x0607);
    EXPECT_EQ(after.row, 10);
    EXPECT_EQ(after.col, 40);
}
