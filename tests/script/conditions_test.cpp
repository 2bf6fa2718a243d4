// Conditions of if: numbers, words, ranges, DOS paths, files and keys.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/presenter.h"
#include "script/conditions.h"

namespace script_test {
namespace {

// Tests the conditions of if on two levels. truth runs a small script holding the plain and the
// negated form and reads the result from variables, which takes in the parser as well; direct
// calls one handler on a line buffer and sees only its result. Files are tested in a temporary
// directory reached through a DOS path, and keys through the virtual keyboard.
class ConditionTest : public ScriptTest {
  protected:
    // 1 when "if CONDITION set r 1" sets r, 0 when not; the not form must agree.
    int truth(const std::string& condition) {
        // Clears r and n, so that a value left by an earlier call cannot count as this one's
        // result.
        values::values_reset();
        const std::string line = "if " + condition + " set r 1";
        const std::string negated = "if not " + condition + " set n 1";
        define({"script c", line.c_str(), negated.c_str()});
        EXPECT_EQ(run("c"), 0);
        const bool set = var("r") == "1";
        const bool not_set = var("n") == "1";
        // Exactly one of the two must be set; both or neither would mean that not does not reverse
        // the condition.
        EXPECT_NE(set, not_set) << condition;
        return set ? 1 : 0;
    }

    // The condition's own result, called on a line buffer.
    static int direct(const std::string& condition) {
        char buffer[256];
        text::copy_text(buffer, sizeof buffer, condition.c_str());
        // The index of the keyword picks the handler, so the keyword table and CONDITION_HANDLERS
        // must keep the same order.
        const std::int16_t index = text::find_keyword(buffer, script::CONDITIONS);
        EXPECT_GE(index, 0) << condition;
        // Neither true nor false, so a handler that never writes its result fails the comparison.
        int result = -1;
        script::CONDITION_HANDLERS[static_cast<std::size_t>(index)](text::next_word(buffer),
                                                                    &result);
        return result;
    }
};

TEST_F(ConditionTest, NumbersWordsAndRanges) {
    // 10h is 16 and so greater than 15, and 0ffh is 255. A word such as abc reads as 0. Words
    // compare without regard to case, and quotes keep a blank inside one word. inrange is true
    // when no range follows at all, but false when the range has no brackets or is not closed; 9
    // in [0-9] is expected to be false as well.
    const struct {
        const char* condition;
        int expected;
    } cases[] = {
        {"isless 5 10", 1},      {"isless -3 2", 1},     {"isless 10 5", 0},
        {"isgreater 10h 15", 1}, {"isgreater 15 15", 0}, {"isequal 0ffh 255", 1},
        {"isequal abc 0", 1},    {"isequal 1F 1", 0},    {"isequal 70000 70000", 1},
        {"issame Yes YES", 1},   {"issame yes yes2", 0}, {"issame \"a b\" \"A B\"", 1},
        {"issame \"a b\" a", 0}, {"inrange m [a-z]", 1}, {"inrange z [a-z]", 0},
        {"inrange a [a-z]", 1},  {"inrange 9 [0-9]", 0}, {"inrange x", 1},
        {"inrange x y", 0},      {"inrange x [a", 0},    {"inrange \x80 [a-z]", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(direct(c.condition), c.expected) << c.condition;
}

TEST_F(ConditionTest, NumberThatIsNotANumberDoesNotMove) {
    // isequal abc 0: both numbers are read from abc, so then is not seen: the
    // rest of the line is dropped and the next lines run as if no block began.
    EXPECT_EQ(run_body({"if isequal abc 0 then", "set r 1", "endif", "set after 1"}), 0);
    // The set after the opening line runs, but nothing after the endif does, and the run still
    // returns 0.
    EXPECT_EQ(var("r"), "1");
    EXPECT_EQ(var("after"), "<unset>");
    char line[] = "isequal abc 0";
    int result = -1;
    // line + 8 skips "isequal " to reach the operands. The returned pointer is the rest of the
    // line, and here it has not moved.
    EXPECT_STREQ(script::cond_isequal(line + 8, &result), "abc 0");
    EXPECT_EQ(result, 1);
}

TEST_F(ConditionTest, ConditionLeavesTheLineAfterItsOperands) {
    // Without then, everything after the operands belongs to the condition, so both sets on the
    // first line run. With then, the block goes on to endif.
    EXPECT_EQ(
        run_body({"if issame a A set r 1 set s 2", "if isequal 1 1 then", "set t 3", "endif"}), 0);
    EXPECT_EQ(var("r"), "1");
    EXPECT_EQ(var("s"), "2");
    EXPECT_EQ(var("t"), "3");
}

TEST_F(ConditionTest, DosPathNames) {
    // A name has at most 8 characters and an extension at most 3, for directories too:
    // ABCDEFGH.ABC passes, while ABCDEFGHI and FILE.TEXT do not. Empty parts, as in A..B or a
    // doubled backslash, wildcards, forward slashes and a digit as drive are refused.
    const struct {
        const char* path;
        int expected;
    } cases[] = {
        {"C:\\DOS\\EDIT.COM", 1},
        {"edit.com", 1},
        {"\\", 1},
        {"C:\\", 1},
        {"C:", 1},
        {"a:\\x_y~1\\f(1).t{}", 1},
        {"C:\\LONGNAMEDIR\\X", 0},
        {"FILE.TEXT", 0},
        {"A..B", 0},
        {"C:\\\\DOS", 0},
        {"*.BAT", 0},
        {"a+b", 0},
        {"a=b", 0},
        {"1:\\DOS", 0},
        {"ABCDEFGHI", 0},
        {"ABCDEFGH.ABC", 1},
        {"DIR.EXT\\FILE", 1},
        {"C:/DOS", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script::is_dos_path(c.path), c.expected) << c.path;
}

TEST_F(ConditionTest, FilesDirectoriesAndDevices) {
    char pattern[] = "/tmp/scXXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array. "sc" and six
    // characters make eight, which keeps the directory a valid DOS name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    std::filesystem::create_directory(dir / "SUB");
    std::ofstream(dir / "FILE.TXT") << "x";
    std::ofstream(dir / "longfilename.txt") << "x";
    const std::string base = "C:\\TMP\\" + dir.filename().string();

    EXPECT_EQ(truth("isdir " + base), 1);
    EXPECT_EQ(truth("isdir " + base + "\\SUB"), 1);
    EXPECT_EQ(truth("isdir " + base + "\\sub"), 1); // case does not count
    EXPECT_EQ(truth("isfile " + base + "\\SUB"), 0);
    EXPECT_EQ(truth("isfile " + base + "\\FILE.TXT"), 1);
    EXPECT_EQ(truth("isfile " + base + "\\file.txt"), 1);
    EXPECT_EQ(truth("isdir " + base + "\\FILE.TXT"), 0);
    EXPECT_EQ(truth("isfile " + base + "\\NOSUCH.TXT"), 0);
    EXPECT_EQ(truth("isfile " + base + "\\longfilename.txt"), 0); // not a DOS name
    EXPECT_EQ(truth("isfile " + base + "\\*.TXT"), 0);
    EXPECT_EQ(truth("isdir C:\\"), 1);
    EXPECT_EQ(truth("isfile C:\\"), 0);
    EXPECT_EQ(truth("isdev NUL"), 1);
    EXPECT_EQ(truth("isdev " + base + "\\FILE.TXT"), 0);
    // Far longer than a path may be: the condition must come out false, and its negated form true.
    EXPECT_EQ(truth("isfile " + std::string(300, 'a')), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(ConditionTest, IskeyLooksWithoutTaking) {
    EXPECT_EQ(truth("iskey"), 0);
    pc::keyboard_push(0x1E61);
    // Each call tests iskey twice, plain and negated, so the one key is looked at four times
    // before it is taken below.
    EXPECT_EQ(truth("iskey"), 1);
    EXPECT_EQ(truth("iskey"), 1);
    std::uint16_t key = 0;
    ASSERT_TRUE(pc::keyboard_take(&key));
    EXPECT_EQ(key, 0x1E61);
}

TEST_F(ConditionTest, WaitLoopEndsWhenAKeyComes) {
    // The key is there before the script starts, so the first check already falls through the goto
    // and got is set.
    pc::keyboard_push(pc::KEY_ENTER);
    EXPECT_EQ(run_body({":wait", "if not iskey goto wait", "set got 1"}), 0);
    EXPECT_EQ(var("got"), "1");
}

} // namespace
} // namespace script_test
