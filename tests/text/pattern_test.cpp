// Pattern matcher: tables of pattern, subject and options with the expected match.
#include "text/pattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

using text::OPT_ANCHOR_END;
using text::OPT_ANCHOR_START;
using text::OPT_NO_ENVIRONMENT;
using text::OPT_NO_ESCAPES;
using text::OPT_RAW_PATTERN;
using text::OPT_TRACE;

constexpr std::uint16_t SET = 12; // what the set command passes
constexpr int NONE = -2;          // no match expected

struct Case {
    const char* pattern;
    const char* subject;
    std::uint16_t options;
    int start; // NONE for no match
    int end;
};

void expect_case(const Case& c) {
    std::string before = c.subject;
    const text::PatternMatch* m = text::match_pattern(c.pattern, c.subject, c.options);
    SCOPED_TRACE(testing::Message() << "pattern '" << c.pattern << "' subject '" << c.subject
                                    << "' options " << c.options);
    EXPECT_EQ(before, c.subject);
    if (c.start == NONE) {
        EXPECT_EQ(m, nullptr);
        return;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->start, c.start);
    EXPECT_EQ(m->end, c.end);
}

class PatternTest : public testing::Test {
  protected:
    void SetUp() override { text::pattern_reset(); }
    void TearDown() override { text::pattern_reset(); }
};

TEST_F(PatternTest, WildcardsAndAnchors) {
    const Case cases[] = {
        {"ab*", "xxABcd", SET, 2, 3}, // '*' takes the shortest stretch
        {"a*c", "AxcYc", SET, 0, 2},
        {"^a*c", "xAc", SET, NONE, 0},
        {"a*c", "xAc", SET, 1, 2},
        {"c$", "abc", SET, 2, 2},
        {"c$", "abcd", SET, NONE, 0},
        {"", "", SET, 0, -1},
        {"", "a", SET, NONE, 0},
        {"a", "", SET, NONE, 0},
        {"*", "abc", SET, 0, -1},
        {"***b", "abc", SET, 0, 1},
        {"a??d", "xabcd", SET, 1, 4},
        {"a??", "xab", SET, NONE, 0},
        {"a$b", "xa$b", SET, 1, 3},             // '$' not at the end is a literal
        {"b", "ab", OPT_ANCHOR_START, NONE, 0}, // anchors from the options word
        {"a", "ab", OPT_ANCHOR_END, NONE, 0},
        {"b", "ab", OPT_ANCHOR_END, 1, 1},
        {"a*$", "abc", SET, 0, 2},
        {"^*", "abc", SET, 0, -1},
    };
    for (const Case& c : cases)
        expect_case(c);
}

TEST_F(PatternTest, SetsGroupsAndNegation) {
    const Case cases[] = {
        {"[0-9]", "ab7", SET, 2, 2},
        {"[a-z]", "12Q", SET, 2, 2}, // folded range A-Z matches either case
        {"[a-z]", "12Q", 0, NONE, 0},
        {"[xq]", "abQ", SET, 2, 2},
        {"[\\d_]", "ab_", SET, 2, 2},
        {"[\\]x]", "a]", 0, 1, 1},
        {"[a-]", "x-", 0, 1, 1},
        {"[ab", "ab", 0, NONE, 0},    // no closing ']'
        {"x[!ab]", "xabxc", 0, 3, 3}, // look-ahead uses no character
        {"[!ab]c", "abc", 0, 2, 2},
        {"[*ab]c", "ababc", 0, 0, 4},
        {"x[*ab]$", "xabab", 0, 0, 4},
        {"x[*ab]$", "xababc", 0, NONE, 0},
        {"[**]b", "b", 0, 0, 0}, // an iteration using nothing ends the repetition
        // A set inside a group is a set, not the end of the group at its ']'.
        {"[*[0-9]]x", "a123x", 0, 1, 4},
        {"[*[0-9]]", "123ab", SET, 0, 2},
        {"x[![ab]]", "xc", SET, 0, 0},
        {"x[![ab]]", "xa", SET, NONE, 0},
        {"[*a$]", "a$a$", 0, 0, 3}, // '$' inside a group is a literal
        {"!x", "xxy", 0, 2, 2},
        {"a!x", "a", 0, NONE, 0}, // '!' needs a character
        {"!*", "a*b", 0, 1, 1},
        {"![ab]c", "acbc", 0, 1, 1}, // negated set with the rest of the pattern
        {"a!", "a!", 0, 0, 1},       // a final '!' is a literal
        {"]", "a]", 0, 1, 1},        // a ']' outside a set is a literal
    };
    for (const Case& c : cases)
        expect_case(c);
}

TEST_F(PatternTest, EscapesAndClasses) {
    const Case cases[] = {
        {"\\d", "ab3", SET, 2, 2},
        {"\\a", "--b", SET, 2, 2},
        {"\\w", "ab c", SET, 2, 2},
        {"b\\w", "ab", SET, 1, 1}, // \w also matches the end without using it
        {"\\*", "a*", SET, 1, 1},
        {"\\\\", "a\\", SET, 1, 1},
        {"a\\$", "a$b", SET, 0, 1}, // an escaped final '$' is no anchor
        {"\\x41", "zA", 0, 1, 1},
        {"\\n", "a\nb", 0, 1, 1},
        {"\\t\\e", "\t\x1b", 0, 0, 1},
        {"\\A\\Z", "x\x01\x1a", 0, 1, 2},
        {"\\q\\s\\p", "\"'|", 0, 0, 2},
        {"\\i\\o\\g", "<>`", 0, 0, 2},
        {"\\z", "a\xff", 0, 1, 1},
        {"\\%", "a%", 0, 1, 1},
        {"\\n", "n", OPT_NO_ESCAPES, 0, 0}, // kept as backslash n: a literal n
        {"a\\0b", "xa", 0, 1, 1},           // a NUL byte ends the pattern
        {"^a", "x^a", OPT_RAW_PATTERN, 1, 2},
        {"a*", "ab a*", OPT_RAW_PATTERN | OPT_NO_ESCAPES, 3, 4}, // nothing special
        {"ABC", "abc", 0, NONE, 0},
        {"ABC", "abc", 8, 0, 2},
        {"abc", "ABC", 3 << 2, 0, 2},
    };
    for (const Case& c : cases)
        expect_case(c);
}

TEST_F(PatternTest, EnvironmentValues) {
    ::setenv("PATTERN_TEST_DIR", "C:\\DOS*", 1);
    ::unsetenv("PATTERN_TEST_UNSET");
    const Case cases[] = {
        {"%PATTERN_TEST_DIR%", "x c:\\dos*", SET, 2, 8}, // specials in the value are literal
        {"a%PATTERN_TEST_UNSET%b", "xab", SET, 1, 2},
        {"%PATTERN_TEST_DIR%", "%PATTERN_TEST_DIR%", SET | OPT_NO_ENVIRONMENT, 0, 17},
        {"ab%open", "xab", SET, 1, 2}, // no closing '%': the pattern ends there
    };
    for (const Case& c : cases)
        expect_case(c);
    ::unsetenv("PATTERN_TEST_DIR");
}

TEST_F(PatternTest, RecordIsStableAndHoldsPreparedTexts) {
    const text::PatternMatch* a = text::match_pattern("b*d", "abcde", SET);
    ASSERT_NE(a, nullptr);
    text::PatternMatch first = *a;
    const text::PatternMatch* b = text::match_pattern("b*d", "abcde", SET);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(0, std::memcmp(&first, b, sizeof first));
    EXPECT_STREQ(b->pattern, "B*D");
    EXPECT_STREQ(b->subject, "ABCDE");
    EXPECT_STREQ(b->matched, "BCD");
    EXPECT_EQ(text::pattern_options() & OPT_ANCHOR_END, 0);
    text::match_pattern("^a$", "a", 0);
    EXPECT_EQ(text::pattern_options() & (text::OPT_ANCHOR_START | text::OPT_ANCHOR_END),
              text::OPT_ANCHOR_START | text::OPT_ANCHOR_END);
}

// A pattern that does not fit its 511 characters would mean something else
// when cut: it matches nothing. A longer subject is cut to the buffer.
TEST_F(PatternTest, PatternThatDoesNotFitMatchesNothing) {
    const std::string as(2000, 'a');
    const std::string fits(511, 'a');
    const text::PatternMatch* m = text::match_pattern(fits.c_str(), as.c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->start, 0);
    EXPECT_EQ(m->end, 510);
    EXPECT_EQ(std::strlen(m->subject), text::PATTERN_BUFFER_SIZE - 1);
    EXPECT_EQ(text::match_pattern("b", (as + "b").c_str(), 0), nullptr);

    std::string stars;
    for (int i = 0; i < 255; ++i)
        stars += "\\*"; // 510 characters when prepared
    ASSERT_NE(text::match_pattern(stars.c_str(), std::string(300, '*').c_str(), 0), nullptr);
    const std::string too_long[] = {
        fits + "q",    // cut, it would remove 511 a's from a text without q
        fits + "a",    // one character more than the buffer
        stars + "\\*", // the last pair does not fit
        stars + "ab",
    };
    for (const std::string& p : too_long) {
        EXPECT_EQ(text::match_pattern(p.c_str(), as.c_str(), SET), nullptr) << p.size();
        EXPECT_EQ(text::match_pattern(p.c_str(), as.c_str(), text::OPT_RAW_PATTERN), nullptr);
    }

    // An environment value longer than the buffer: no match, never an overrun.
    ::setenv("PATTERN_TEST_LONG", std::string(3000, 'a').c_str(), 1);
    EXPECT_EQ(text::match_pattern("%PATTERN_TEST_LONG%", as.c_str(), 0), nullptr);
    EXPECT_LT(std::strlen(text::match_pattern("", "", 0)->pattern), text::PATTERN_BUFFER_SIZE);
    ::unsetenv("PATTERN_TEST_LONG");
}

TEST_F(PatternTest, PathologicalPatternsGiveTheBacktrackingResult) {
    std::string as(500, 'a');
    EXPECT_EQ(text::match_pattern("*a*a*a*a*a*a*a*a*a*b", as.c_str(), 0), nullptr);
    const text::PatternMatch* m =
        text::match_pattern("*a*a*a*a*a*a*a*a*a*b", (as + "b").c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->start, 0);
    EXPECT_EQ(m->end, 500);
    std::string deep;
    for (int i = 0; i < 250; ++i)
        deep += "*a";
    EXPECT_EQ(text::match_pattern(deep.c_str(), as.c_str(), 0)->end, 249);
    EXPECT_EQ(text::match_pattern((deep + "b").c_str(), as.c_str(), 0), nullptr);
    EXPECT_EQ(text::match_pattern("[*[*a]]b", as.c_str(), 0), nullptr);
}

// Remembering failures must never change a result: compare with the plain walk
// over many small random patterns from the special characters.
TEST_F(PatternTest, MemoGivesThePlainWalkResults) {
    std::mt19937 rng(7);
    const char alphabet[] = "ab*?[]!$\\-d";
    auto random_text = [&](int max_len, const char* chars, int n) {
        std::string s;
        int len = static_cast<int>(rng() % static_cast<unsigned>(max_len + 1));
        for (int i = 0; i < len; ++i)
            s += chars[rng() % static_cast<unsigned>(n)];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string p = random_text(9, alphabet, sizeof alphabet - 1);
        std::string s = random_text(10, "ab!*$]", 6);
        auto options = static_cast<std::uint16_t>(rng() & 0x031F);
        text::set_pattern_memo(false);
        const text::PatternMatch* plain = text::match_pattern(p.c_str(), s.c_str(), options);
        int plain_start = plain ? plain->start : NONE, plain_end = plain ? plain->end : NONE;
        text::set_pattern_memo(true);
        const text::PatternMatch* memo = text::match_pattern(p.c_str(), s.c_str(), options);
        ASSERT_EQ(plain_start, memo ? memo->start : NONE) << p << " / " << s << " / " << options;
        ASSERT_EQ(plain_end, memo ? memo->end : NONE) << p << " / " << s << " / " << options;
    }
}

TEST_F(PatternTest, TracePrintsEveryLiteralComparison) {
    std::string out;
    text::set_pattern_trace(
        [](void* context, const char* line) { *static_cast<std::string*>(context) += line; }, &out);
    text::match_pattern("ab", "xab", OPT_TRACE);
    text::match_pattern("ab", "xab", 0); // without OPT_TRACE: nothing
    text::set_pattern_trace(nullptr, nullptr);
    text::match_pattern("ab", "xab", OPT_TRACE); // no sink: nothing
    EXPECT_EQ(out, "x     xab     ab\n"
                   "a     ab     ab\n"
                   "ab     b     b\n");
}

TEST_F(PatternTest, MatchAtWorksOnTheRecordBuffers) {
    const text::PatternMatch* m = text::match_pattern("c*e", "abcde", 0);
    ASSERT_NE(m, nullptr);
    auto* rec = const_cast<text::PatternMatch*>(m);
    EXPECT_EQ(text::match_at(rec->pattern, rec->subject + 2, rec->matched), 1);
    EXPECT_EQ(rec->end, 4);
    EXPECT_EQ(text::match_at(rec->pattern, rec->subject + 1, rec->matched), 0);
    char outside[] = "c";
    EXPECT_EQ(text::match_at(outside, rec->subject, rec->matched), 0);
}

} // namespace
