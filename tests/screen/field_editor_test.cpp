// The field editor on its own: keys, the ending keys, the cells and the cursor.
#include "screen/field_editor.h"

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "screen/input.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using pc::KEY_BACKSPACE, pc::KEY_DEL, pc::KEY_DOWN, pc::KEY_END, pc::KEY_ENTER, pc::KEY_ESC,
    pc::KEY_F1, pc::KEY_HOME, pc::KEY_INS, pc::KEY_RIGHT, pc::KEY_TAB, pc::KEY_UP;
using screen_test::ScreenTest;

// Runs the field editor against a scripted keyboard and an in-memory screen. Each case draws a
// field at ROW, COL, queues its keys, calls edit_field, then compares the returned text, the
// cursor and any key left waiting. The keys must be queued before the call and must include an
// ending key, since the editor reads until it meets one.
constexpr std::int16_t ROW = 3, COL = 7;
constexpr std::uint8_t ATTR = 0x1E;

// Going through unsigned char keeps a negative char from spreading its sign into the high byte,
// where the scan code goes.
std::uint16_t ch(char c) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(c));
}

class FieldEditorTest : public ScreenTest {
  protected:
    // Shows text in the field and gives the cursor state at its first cell.
    CursorState field(const char* text, int length) {
        // Blanks the full width first, so text from an earlier case cannot remain behind a shorter
        // one.
        screen_fill_cells(make_cell(' ', ATTR), ROW, COL, static_cast<std::int16_t>(length));
        screen_write_text(ROW, COL, text, ATTR << 8);
        screen_set_cursor(ROW, COL);
        CursorState c{};
        screen_get_cursor_state(c);
        return c;
    }
    void type(const std::vector<std::uint16_t>& keys) {
        presenter.keys.assign(keys.begin(), keys.end());
    }
};

TEST_F(FieldEditorTest, EditingKeys) {
    struct Case {
        const char* shown;
        int length;
        std::vector<std::uint16_t> keys;
        const char* expected;
    };
    // Typing overwrites until Ins is pressed. In the long case HELLO becomes HELLO!, Del at the
    // start leaves ELLO!, and Right then Backspace removes the E. Inserting into a full field
    // pushes the last character out, so ABCDE becomes xABCD.
    const Case cases[] = {
        {"OLD", 8, {KEY_ENTER}, "OLD"},
        {"OLD", 8, {ch('N'), KEY_TAB}, "NLD"},
        {"HELLO",
         8,
         {KEY_END, ch('!'), KEY_HOME, KEY_DEL, KEY_RIGHT, KEY_BACKSPACE, KEY_ENTER},
         "LLO!"},
        {"HELLO", 8, {KEY_RIGHT, KEY_RIGHT, ch('\x04'), KEY_ENTER}, "HE"}, // Ctrl-D
        {"ABCDE", 5, {KEY_INS, ch('x'), KEY_ENTER}, "xABCD"},
        {"", 3, {ch('a'), ch('b'), ch('c'), ch('d'), KEY_ENTER}, "abd"}, // the last cell again
        {"", 8, {KEY_END, ch('x'), KEY_ENTER}, "x"},
    };
    for (const Case& c : cases) {
        CursorState home = field(c.shown, c.length);
        type(c.keys);
        // One extra byte leaves room for the NUL after a completely filled field.
        std::string buffer(static_cast<std::size_t>(c.length) + 1, '?');
        EXPECT_EQ(edit_field(c.length, home, buffer.data()), 0) << c.shown;
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.shown;
        CursorState after{};
        screen_get_cursor_state(after);
        EXPECT_EQ(after.row, ROW);
        EXPECT_EQ(after.col, COL);
        // The cursor shape must be restored even after Ins was used.
        EXPECT_EQ(after.shape, home.shape);
        EXPECT_EQ(cell_attribute(screen_read_cell(ROW, COL)), ATTR);
        EXPECT_EQ(key_ready(), 0) << c.shown; // Enter and Tab are taken
    }
}

TEST_F(FieldEditorTest, EndingKeysThatStayInTheBuffer) {
    struct Case {
        std::uint16_t key;
        int result;
        bool stays;
    };
    // -1 cancels the edit and 0 accepts it. A key that stays can still be read by the caller, for
    // instance to move to another field.
    const Case cases[] = {
        {KEY_ESC, -1, false}, {ch('\x03'), -1, false}, // Ctrl-C
        {KEY_F1, -1, true},   {KEY_UP, 0, true},       {KEY_DOWN, 0, true},
    };
    for (const Case& c : cases) {
        // A key left by the previous case would otherwise be read first and end this edit early.
        pc::keyboard_reset();
        CursorState home = field("abc", 5);
        type({ch('x'), c.key});
        char buffer[6] = {};
        EXPECT_EQ(edit_field(5, home, buffer), c.result) << c.key;
        if (c.result == 0) {
            EXPECT_STREQ(buffer, "xbc");
        }
        EXPECT_EQ(key_ready(), c.stays ? c.key : 0) << c.key;
    }
}

} // namespace
