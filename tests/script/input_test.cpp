// Keyboard input commands through the headless presenter: getchar, getstring
// and the field editor on the screen cells.
#include <memory>
#include <string>

#include "fixture.h"
#include "frontend/headless.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "screen/text_screen.h"

namespace script_test {
namespace {

// Runs short script bodies against keys set beforehand and compares the stored variables,
// messages, cursor and leftover keys with fixed expectations. The field has to be painted before
// the run, because getstring starts from the cells already on the screen at the cursor. The
// variable store, message list, screen and keyboard buffer outlive a single run, so the
// table-driven tests reset what their checks depend on before each case. A trailing "set after 1"
// shows whether the script went on: run_body gives 0 even when the command ended the run.
constexpr std::int16_t ROW = 5;
constexpr std::int16_t COL = 10;
constexpr std::uint8_t FIELD_ATTR = 0x1E;

class InputTest : public HeadlessScriptTest {
  protected:
    // Shows text at the field's place in the field attribute and puts the cursor there.
    void field(const char* text, std::int16_t length = 10) {
        // Blanking comes first: the text covers only its own length, and cells left by an earlier
        // case would otherwise be read as part of the field.
        screen::screen_fill_cells(screen::make_cell(' ', FIELD_ATTR), ROW, COL, length);
        // The attribute goes in the high byte here, 0x1E becoming 0x1E00, while make_cell takes it
        // unshifted.
        screen::screen_write_text(ROW, COL, text, FIELD_ATTR << 8);
        screen::screen_set_cursor(ROW, COL);
    }

    // A failed ASSERT leaves only this helper, not the calling test, so a bad key script is
    // reported here and the test body still runs on.
    void keys(const char* script) {
        ASSERT_EQ(presenter_->set_keys(script), 0) << presenter_->error();
    }

    // Gives exactly count characters, trailing blanks included. Reading moves the cursor, so take
    // the cursor state before calling this.
    static std::string row_text(std::int16_t row, std::int16_t col, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s.push_back(static_cast<char>(screen::cell_character(
                screen::screen_read_cell(row, static_cast<std::int16_t>(col + i)))));
        return s;
    }
};

// Keys that don't fit the word are passed over until one does: with "letter", the 1 of "1y" is
// skipped and y is stored as Y. A typed quote stores the empty text.
TEST_F(InputTest, GetcharAppliesItsWordsToEachKey) {
    const struct {
        const char* line;
        const char* keys;
        const char* expected;
    } cases[] = {
        {"getchar answer uppercase letter", "1y", "Y"},
        {"getchar answer lowercase", "Q", "q"},
        {"getchar answer number", "x7", "7"},
        {"getchar answer", "{F1}{Enter}", ""}, // F1 has no character; Enter stores the empty text
        {"getchar answer", "\"", ""},
    };
    for (const auto& c : cases) {
        // Without the reset, "after" would still be 1 from the previous case and prove nothing.
        values::values_reset();
        keys(c.keys);
        EXPECT_EQ(run_body({c.line, "set after 1"}), 0);
        EXPECT_EQ(var("answer"), c.expected) << c.line;
        EXPECT_EQ(var("after"), "1");
    }
    EXPECT_TRUE(messages().empty());
}

// The warning quotes the rest of the line, yet only "bogus" is dropped: "letter" still applies, so
// the 1 is skipped and b is stored.
TEST_F(InputTest, GetcharUnknownWordIsReportedAndPassedOver) {
    keys("1b");
    EXPECT_EQ(run_body({"getchar a bogus letter"}), 0);
    EXPECT_EQ(var("a"), "b");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "warning: unknown getchar keyword: bogus letter");
}

TEST_F(InputTest, GetcharRestoresTheCursor) {
    screen::screen_set_cursor(3, 4);
    screen::CursorState before{};
    screen::screen_get_cursor_state(before);
    keys("a");
    EXPECT_EQ(run_body({"getchar a"}), 0);
    screen::CursorState after{};
    screen::screen_get_cursor_state(after);
    EXPECT_EQ(after.shape, before.shape);
    EXPECT_EQ(after.row, 3);
    EXPECT_EQ(after.col, 4);
}

// The shown text is in the field when the editor opens; expected is the variable's value, without
// the blanks that fill up the field.
struct EditCase {
    const char* shown;
    const char* line;
    const char* keys;
    const char* expected;
};

// Typing overwrites unless {Ins} has switched insertion on. For HELLO, {End}! gives HELLO!,
// {Home}{Del} gives ELLO!, and {Right}{Backspace} removes the E, leaving LLO!. In the second {Ins}
// case ABC becomes AxyBC, then z, typed with insertion off again, replaces B. Backspace in the
// first cell does nothing, and of two case words the later one wins.
TEST_F(InputTest, FieldEditorKeys) {
    const EditCase cases[] = {
        {"OLD", "getstring name length 8", "{Enter}", "OLD"},
        {"OLD", "getstring name length 8", "N{Tab}", "NLD"},
        {"", "getstring name length 8", "ab{Ctrl-J}", "ab"},
        {"HELLO", "getstring name length 8", "{End}!{Home}{Del}{Right}{Backspace}{Enter}", "LLO!"},
        {"HELLO", "getstring name length 8", "{Right}{Right}{Ctrl-D}{Enter}", "HE"},
        {"HELLO", "getstring name length 8", "{Left}{Backspace}x{Enter}", "xELLO"},
        {"ABCDE", "getstring name length 5", "{Ins}x{Enter}", "xABCD"}, // last character pushed out
        {"ABC", "getstring name length 5", "{Right}{Ins}xy{Ins}z{Enter}", "AxyzC"},
        {"", "getstring name length 3", "abcdef{Enter}", "abf"}, // the last cell is overwritten
        {"", "getstring name length 8", "{End}x{Enter}", "x"}, // End of an empty field: first cell
        {"", "getstring name length 8", "{F11}{PgUp}a{Enter}",
         "a"}, // keys without a character do nothing
        {"abc", "getstring name length 5 uppercase", "{Enter}", "ABC"},
        {"ABC", "getstring name length 5 uppercase lowercase", "{Enter}", "abc"},
        {"", "getstring name length 8", "ab\"cd{Enter}", "ab"}, // a typed quote ends the text
        {"", "getstring name length 8", "a b{Enter}", "a b"},
    };
    for (const EditCase& c : cases) {
        values::values_reset();
        // The default of 10 cells covers the longest length in the table, 8, so no text from the
        // previous case remains in the field.
        field(c.shown);
        keys(c.keys);
        EXPECT_EQ(run_body({c.line, "set after 1"}), 0) << c.keys;
        EXPECT_EQ(var("name"), c.expected) << c.keys;
        EXPECT_EQ(var("after"), "1") << c.keys;
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(messages().empty()) << c.keys << ": " << messages().front();
    }
}

// The typed x and y replace O and L, and the untouched D stays, followed by a blank: "xyD ".
TEST_F(InputTest, EditingKeepsTheFieldAttributeAndRestoresTheCursor) {
    field("OLD");
    screen::CursorState before{};
    screen::screen_get_cursor_state(before);
    keys("xy{Enter}");
    EXPECT_EQ(run_body({"getstring name length 4"}), 0);
    screen::CursorState after{};
    screen::screen_get_cursor_state(after); // before reading cells, which moves the cursor
    EXPECT_EQ(row_text(ROW, COL, 4), "xyD ");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen::cell_attribute(
                      screen::screen_read_cell(ROW, static_cast<std::int16_t>(COL + i))),
                  FIELD_ATTR);
    EXPECT_EQ(after.shape, before.shape);
    EXPECT_EQ(after.row, ROW);
    EXPECT_EQ(after.col, COL);
}

// A refused Enter shows the message and keeps the editor open with the cursor back at the first
// cell, which is why {Ctrl-D}, erasing from the cursor on, clears the whole entry. An int keeps
// the low 16 bits: 70000 - 65536 = 4464. With numberonly, 10h is taken as 16 but 1F without the h
// is refused. The last value type word decides the type.
TEST_F(InputTest, ValueTypesAndNumberChecks) {
    const struct {
        const char* line;
        const char* keys;
        const char* expected;
        std::uint16_t type;
        // nullptr means that the case must show no message.
        const char* message;
    } cases[] = {
        {"getstring v length 5 intvaltype decnumonly", "12a{Enter}{Ctrl-D}42{Enter}", "42",
         values::TYPE_INT, "Numeric input required"},
        {"getstring v length 4 intvaltype hexnumonly", "1F{Enter}", "31", values::TYPE_INT,
         nullptr},
        {"getstring v length 4 intvaltype hexnumonly", "1G{Enter}{Ctrl-D}ff{Enter}", "255",
         values::TYPE_INT, "Numeric input required"},
        {"getstring v length 6 intvaltype", "70000{Enter}", "4464", values::TYPE_INT, nullptr},
        {"getstring v length 6 lngvaltype numberonly", "10h{Enter}", "16", values::TYPE_LONG,
         nullptr},
        {"getstring v length 6 lngvaltype numberonly", "1F{Enter}{Ctrl-D}1{Enter}", "1",
         values::TYPE_LONG, "Numeric input required"},
        {"getstring v length 9 ptrvaltype", "B8000000{Enter}", "B800:0000", values::TYPE_PTR,
         nullptr},
        {"getstring v length 5 strvaltype intvaltype strvaltype", "12{Enter}", "12",
         values::TYPE_STR, nullptr},
        {"getstring v length 10 wordonly allownull", "{Enter}", "", values::TYPE_STR, nullptr},
        {"getstring v length 10 wordonly", "a b{Enter}{Ctrl-D}ab{Enter}", "ab", values::TYPE_STR,
         "Spaces are not allowed"},
        {"getstring v length 10", "{Enter}x{Enter}", "x", values::TYPE_STR, "Input is required"},
    };
    for (const auto& c : cases) {
        values::values_reset();
        shown_messages().clear();
        field("");
        keys(c.keys);
        EXPECT_EQ(run_body({c.line}), 0) << c.line;
        EXPECT_EQ(var("v"), c.expected) << c.line;
        EXPECT_EQ(type_of("v"), c.type) << c.line;
        std::vector<std::string> expected;
        if (c.message != nullptr) expected.emplace_back(c.message);
        // Comparing whole lists also catches a message shown twice or one that was not expected.
        EXPECT_EQ(messages(), expected) << c.line;
    }
}

// All four endings leave x unset and stop the script before "set after 1". Esc and Ctrl-C are used
// up, while F3 and F10 stay in the keyboard buffer for whoever reads next.
TEST_F(InputTest, CancelAndFunctionKeysEndTheRun) {
    const struct {
        const char* keys;
        std::uint16_t left_in_buffer; // 0: none
    } cases[] = {
        {"ab{Esc}", 0},
        {"ab{Ctrl-C}", 0},
        {"ab{F3}", 0x3D00},
        {"{F10}", pc::KEY_F10},
    };
    for (const auto& c : cases) {
        values::values_reset();
        // The F3 case leaves its key behind; unless flushed, it would still be there for the next
        // case.
        pc::keyboard_flush();
        field("");
        keys(c.keys);
        EXPECT_EQ(run_body({"getstring x length 10", "set after 1"}), 0);
        EXPECT_EQ(var("x"), "<unset>") << c.keys;
        EXPECT_EQ(var("after"), "<unset>") << c.keys;
        std::uint16_t key = 0;
        // An empty buffer counts as 0, matching the table's value for no key.
        EXPECT_EQ(pc::keyboard_peek(&key) ? key : 0, c.left_in_buffer) << c.keys;
    }
}

// Unlike the function keys, Up and Down store the text and let the script go on, but they too
// remain readable afterwards.
TEST_F(InputTest, UpAndDownAcceptAndStayInTheBuffer) {
    for (const char* k : {"ab{Up}", "ab{Down}"}) {
        values::values_reset();
        pc::keyboard_flush();
        field("");
        keys(k);
        EXPECT_EQ(run_body({"getstring x length 10", "set after 1"}), 0);
        EXPECT_EQ(var("x"), "ab");
        EXPECT_EQ(var("after"), "1");
        std::uint16_t key = 0;
        ASSERT_TRUE(pc::keyboard_peek(&key));
        // Index 3 is the first letter inside the braces: U in "ab{Up}", D in "ab{Down}".
        EXPECT_EQ(key, k[3] == 'U' ? pc::KEY_UP : pc::KEY_DOWN);
    }
}

// The cursor stands on X, so the six cells start at a. The trailing blanks are kept, unlike in an
// edited field, and no keys are needed.
TEST_F(InputTest, GrabitTakesTheCellsAfterTheCursor) {
    field("Xabc");
    EXPECT_EQ(run_body({"getstring x length 6 grabit", "set after 1"}), 0);
    EXPECT_EQ(var("x"), "abc   ");
    EXPECT_EQ(var("after"), "1");
}

// With no typing there is nothing to correct, so a failed check only reports. "a b" fails both,
// for its space and for not being a number, and is stored all the same.
TEST_F(InputTest, GrabitShowsEachFailedCheckOnceAndKeepsTheText) {
    field("Xa b");
    EXPECT_EQ(run_body({"getstring x length 3 grabit wordonly decnumonly"}), 0);
    EXPECT_EQ(var("x"), "a b");
    const std::vector<std::string> expected{"Spaces are not allowed", "Numeric input required"};
    EXPECT_EQ(messages(), expected);
}

// A field starting at column 10 has room for 70 cells, columns 10 to 79. With grabit the cells
// start one column later, so 70 would reach column 80 and is refused too. Every refusal gives the
// same message and ends the script.
TEST_F(InputTest, BadLengthsAreRefused) {
    const char* lines[] = {
        "getstring x",
        "getstring x length 0",
        "getstring x length abc", // the length word takes the next word, whatever it holds
        "getstring x length -3",
        "getstring x length 71", // the field would run past column 79
        "getstring x length 70 grabit",
        "getstring x length 2147483647", // no overflow past the column either
    };
    for (const char* line : lines) {
        values::values_reset();
        shown_messages().clear();
        field("");
        EXPECT_EQ(run_body({line, "set after 1"}), 0);
        EXPECT_EQ(var("after"), "<unset>") << line;
        // Fatal, because the next line indexes the list.
        ASSERT_EQ(messages().size(), 1u) << line;
        EXPECT_EQ(messages()[0], "error: 0 zero string length");
    }
    // The widest field that fits.
    values::values_reset();
    field("");
    keys("a{Enter}");
    EXPECT_EQ(run_body({"getstring x length 70"}), 0);
    EXPECT_EQ(var("x"), "a");
}

// "4x" counts as 4 and its x is not reported as an unknown keyword; the word after it, uppercase,
// still applies.
TEST_F(InputTest, LengthTakesTheWholeNextWord) {
    field("");
    keys("abcde{Enter}");
    EXPECT_EQ(run_body({"getstring x length 4x uppercase"}), 0);
    EXPECT_EQ(var("x"), "ABCE"); // four cells: the last one is typed over
    EXPECT_TRUE(messages().empty());
}

// An unknown word costs only a warning: the length read before it holds and the field is edited as
// usual.
TEST_F(InputTest, UnknownGetstringWordIsReported) {
    field("");
    keys("a{Enter}");
    EXPECT_EQ(run_body({"getstring x length 4 bogus"}), 0);
    EXPECT_EQ(var("x"), "a");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "warning: unknown getstring keyword: bogus");
}

} // namespace
} // namespace script_test
