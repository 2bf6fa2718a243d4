// Substitution: the thirteen forms in their order, unclosed forms, the text
// forms of every tag, the file-name modifiers and the bound of the buffer.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/substitute.h"
#include "values_fixture.h"

namespace {

using namespace values;
using values_test::ValuesTest;

class SubstituteTest : public ValuesTest {
  protected:
    void SetUp() override {
        ValuesTest::SetUp();
        set("n type int 5");
        set("m type int -5");
        set("h type int type hex ff");
        set("hm type int type hex -1");
        set("lh type long type hex 10000");
        set("lm type long -1");
        set("lhm type long type hex -1");
        set("p type ptr 0b8000000h");
        set("f C:\\UTIL\\SETUP.EXE");
        set("list type int array 3 1 2 3");
        set("ref $n");
        set("empty");
    }
    static std::string subst(const char* source) {
        char buf[2048];
        EXPECT_EQ(substitute_text(buf, source), 0) << source;
        return buf;
    }
};

struct Case {
    const char* source;
    const char* result;
};

TEST_F(SubstituteTest, Forms) {
    const Case cases[] = {
        // References
        {"count=${n}", "count=5"},
        {"count=%n%", "count=5"},
        {"$n items", "5 items"},
        {"$n\titems", "5\titems"},
        {"at end $n", "at end 5"},
        {"$n, x", " x"}, // the name is "n,"
        {"${ N }", "5"},
        {"%N more%", "5"},
        {"${undefined}|%undefined%|$undefined |", "|| |"},
        {"$undefined|", ""},
        // Escapes and protected references
        {"{$n}", "$n"},
        {"{%n%}", "%n%"},
        {"{$}", "$"},
        {"{%}", "%"},
        {"{%a%b%}", "%a%b%"},
        {"$$n", "$n"},
        {"100%%", "100%"},
        {"50%% done", "50% done"},
        {"'a $n b'", "a $n b"},
        {"it''s", "it's"},
        {"x 'a' $n", "x a 5"},
        {"a $ b", "a $ b"},
        {"cost in $", "cost in "},
        {"{ $n }", "{ 5 }"},
        // Values are not scanned again
        {"${ref}", "$n"},
        // Text forms of the tags
        {"${m} ${h} ${hm} ${lh} ${lm} ${lhm}", "-5 FF FFFF 10000 -1 FFFFFFFF"},
        {"${p}", "B800:0000"},
        {"[${list}]", "[]"},
        {"[${empty}]", "[]"},
        // Unclosed forms copy the rest unchanged
        {"text ${n", "text ${n"},
        {"$n 50% done $n", "5 50% done $n"},
        {"$n {%abc $n", "5 {%abc $n"},
        {"$n {$abc $n", "5 {$abc $n"},
        {"$n 'abc $n", "5 'abc $n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subst(c.source), c.result) << c.source;
}

TEST_F(SubstituteTest, Modifiers) {
    const Case cases[] = {
        {"${f}:e", "EXE"},
        {"${f}:h", "C:\\UTIL"},
        {"${f}:r", "C:\\UTIL\\SETUP"},
        {"${f}:h:h", "C:"},
        {"${f}:8", "C:\\UTIL\\"},
        {"${f}:0|", "|"},
        {"${f}:99", "C:\\UTIL\\SETUP.EXE"},
        {"${f}:r:e", "C:\\UTIL\\SETUP"},
        {"${f}:e:2", "EX"},
        {"${f}:E", "C:\\UTIL\\SETUP.EXEE"},
        {"${f}:e} rest", "EXE rest"},
        {"${f}: rest", "C:\\UTIL\\SETUP.EXE rest"},
        {"[${empty}:e:h:r:3]", "[]"},
        {"${n}:h", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subst(c.source), c.result) << c.source;
}

// The modifiers of a missing variable work on an empty text, not on what the
// buffer held before.
TEST_F(SubstituteTest, ModifiersOfAMissingVariable) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(substitute_text(buf, "[${nosuch}:e:h:2]"), 0);
    EXPECT_STREQ(buf, "[]");
}

TEST_F(SubstituteTest, ModifiersWithoutAnExtensionOrDirectory) {
    set("g name");
    set("d dir.x\\file");
    EXPECT_EQ(subst("${g}:e ${g}:h ${g}:r"), "name name name");
    EXPECT_EQ(subst("${d}:e|${d}:r|${d}:h"), "dir.x\\file|dir.x\\file|dir.x");
}

TEST_F(SubstituteTest, ApplyModifiersGivesThePositionAfterThem) {
    char text[] = "A:\\B.TXT";
    const char* source = ":r:h} tail";
    EXPECT_STREQ(apply_modifiers(text, source), " tail");
    EXPECT_STREQ(text, "A:");
}

TEST_F(SubstituteTest, EnvironmentVariablesAreFound) {
    ::setenv("MENU_SUBST_TEST", "C:\\DOS", 1);
    EXPECT_EQ(subst("path=${menu_subst_test};%Menu_Subst_Test%"), "path=C:\\DOS;C:\\DOS");
    ::unsetenv("MENU_SUBST_TEST");
}

TEST_F(SubstituteTest, FormatValueIsBounded) {
    char buf[8];
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_PTR, 0xB8000000}), 7u);
    EXPECT_STREQ(buf, "B800:00");
    EXPECT_EQ(format_value(buf, 1, Value{TYPE_INT, 5}), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_INT | TYPE_ARRAY, 5}), 0u);
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_STR, 0}), 0u);
    EXPECT_EQ(format_value(buf, 0, Value{TYPE_INT, 5}), 0u);
}

// Every buffer size from 0 up: nothing is written past the buffer, the
// result is always terminated, and a cut result is a prefix of the whole.
TEST_F(SubstituteTest, DestinationBoundIsKept) {
    set(("big " + std::string(300, 'z')).c_str());
    const char* sources[] = {"a ${n} b %n% c $big d {$x} 'q' $$ ${p} ${list} e",
                             "$big$big ${big} %big% 50% done"};
    for (const char* source : sources) {
        char full[2048];
        ASSERT_EQ(substitute_text(full, source), 0);
        const std::size_t len = std::strlen(full);
        for (std::size_t size = 0; size <= len + 3; ++size) {
            std::vector<char> buf(size + 16, '#');
            const int r = substitute_text(buf.data(), size, source);
            for (std::size_t i = size; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], '#') << "size " << size << " wrote at " << i;
            if (size == 0) {
                EXPECT_EQ(r, -1);
                continue;
            }
            const std::string got(buf.data());
            EXPECT_EQ(got, std::string(full).substr(0, size - 1)) << size;
            EXPECT_EQ(r, size > len ? 0 : -1) << size;
        }
    }
}

TEST_F(SubstituteTest, CutValueStillTakesItsModifiers) {
    char buf[10];
    EXPECT_EQ(substitute_text(buf, "${f}:h"), -1);
    EXPECT_STREQ(buf, "C:\\UTIL");
}

} // namespace
