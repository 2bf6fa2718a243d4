// Word scanner and keyword lookup.
#include "text/scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace text;

namespace {

// The tests expect positions in this list, so a new word belongs after "text" at 9. The empty
// string ends the list. "textcolor" stands before "text" on purpose: it is the earlier prefix
// match that an exact match has to beat.
constexpr const char* MENU_WORDS[] = {
    "background", "textcolor", "dims",  "at",      "name", "hotkey",    "border",
    "set",        "box",       "text",  "display", "item", "separator", "runscript",
    "noescape",   "flushkeys", "match", "nosave",  ""};
constexpr const char* COLOURS[] = {"black", "blue",      "green",  "cyan",    "red",     "magenta",
                                   "brown", "white",     "gray",   "ltblue",  "ltgreen", "ltcyan",
                                   "ltred", "ltmagenta", "yellow", "btwhite", ""};

} // namespace

TEST(Scanner, CharacterClasses) {
    for (char c : std::string("\t\n\v\f\r "))
        EXPECT_TRUE(is_space(c));
    EXPECT_FALSE(is_space('\0'));
    // A byte above 127 is negative where char is signed, so this also checks that the lookup copes
    // with such values.
    EXPECT_FALSE(is_space(static_cast<char>(0xA0)));
    EXPECT_EQ(char_class(0xE9), CHAR_NONE);
    EXPECT_TRUE(is_digit('7'));
    EXPECT_TRUE(is_lower('q'));
    EXPECT_TRUE(is_upper('Q'));
}

TEST(Scanner, NextWord) {
    const char* t = "  set   x=1";
    // Three walks: over the leading spaces, over "set", then over the gap to "x=1".
    EXPECT_STREQ(next_word(t), "x=1");
    const char* one = "word";
    // With no second word the result is the terminator of the text, not null.
    EXPECT_EQ(next_word(one), one + 4);
    EXPECT_STREQ(skip_space("   "), "");
}

// Case and leading white space are ignored, but the word must end where the keyword ends: "menus"
// is too long and "men" too short.
TEST(Scanner, WordIs) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"menu", 1}, {"MeNu", 1}, {"  menu main", 1}, {"menu\tx", 1}, {"menus", 0},
                 {"men", 0},  {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(word_is(c.text, "menu"), c.expected) << c.text;
}

TEST(Scanner, KeywordLookups) {
    // "text" also begins "textcolor" at 1, yet the exact entry at 9 wins. "tex" has no exact
    // entry, so the first one it begins is taken, 1. find_keyword accepts whole words only and
    // gives -1 for it.
    EXPECT_EQ(lookup_keyword("text", MENU_WORDS), 9);
    EXPECT_EQ(lookup_keyword("tex", MENU_WORDS), 1);
    EXPECT_EQ(lookup_keyword("zzz", MENU_WORDS), -1);
    EXPECT_EQ(find_keyword("tex", MENU_WORDS), -1);
    // An abbreviation goes to the first entry it begins: "gr" gives green at 2, not gray at 8, and
    // "lt" gives ltblue at 9. "blackx" is longer than the entry it resembles and fails.
    struct Case {
        const char* word;
        int expected;
    } colours[] = {{"b", 0},  {"bl", 0},   {"blu", 1},    {"gr", 2},
                   {"lt", 9}, {"BTW", 15}, {"blackx", -1}};
    for (const auto& c : colours)
        EXPECT_EQ(lookup_keyword(c.word, COLOURS), c.expected) << c.word;
    // The end marker itself must never count as a match.
    const char* empty[] = {""};
    EXPECT_EQ(lookup_keyword("x", empty), -1);
    // Leading white space is not skipped here: the word before the space is empty, and an empty
    // word begins the first entry.
    EXPECT_EQ(find_keyword_prefix(" x", MENU_WORDS), 0);
}

TEST(Scanner, KeywordEntriesStayInStep) {
    using Handler = int (*)();
    static constexpr KeywordEntry<Handler> entries[] = {{"one", [] { return 1; }},
                                                        {"two", [] { return 2; }}};
    constexpr auto words = keyword_words(entries);
    constexpr auto handlers = keyword_handlers(entries);
    // The word list has one element more than the handlers, its empty end marker. An index found
    // in the words therefore fits the handlers directly: "TWO" gives 1, whose handler returns 2.
    static_assert(words.size() == handlers.size() + 1);
    EXPECT_EQ(handlers[find_keyword("TWO", words)](), 2);
    EXPECT_STREQ(words.back(), "");
}

// Both outputs start at 99, so a 99 in the table means that number was left untouched. In "5, 10"
// the space after the comma stops the parse, with two characters consumed. "70000" wraps to 16
// bits: 70000 - 65536 = 4464.
TEST(Scanner, NumberPair) {
    struct Case {
        const char* text;
        int first, second, consumed;
    } cases[] = {
        {"10,5 x", 10, 5, 4}, {"-3,-4", -3, -4, 5}, {"7", 7, 99, 1},        {"5, 10", 5, 99, 2},
        {",8", 99, 8, 2},     {"-", 99, 99, 1},     {"70000", 4464, 99, 5},
    };
    for (const auto& c : cases) {
        std::int16_t a = 99, b = 99;
        const char* end = parse_number_pair(c.text, &a, &b);
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

TEST(Scanner, CopyWordAndLengths) {
    char buf[64];
    const char* t = "\"two words\" next";
    // The quotes are dropped and the result points just behind the closing one, with the following
    // space not yet skipped.
    const char* end = copy_word(buf, t);
    EXPECT_STREQ(buf, "two words");
    EXPECT_STREQ(end, " next");
    const char* open = "\"open";
    // Without a closing quote the word runs to the end of the text, five characters on.
    EXPECT_EQ(copy_word(buf, open), open + 5);
    EXPECT_STREQ(buf, "open");
    // A quote inside a word is an ordinary character; only one at the start allows spaces.
    copy_word(buf, "ab\"c d");
    EXPECT_STREQ(buf, "ab\"c");
    EXPECT_STREQ(copy_word(buf, "\"abc\"def"), "def");
    EXPECT_EQ(skip_word("\"abc\"def"), std::strchr("\"abc\"def", 'd'));
    // The length counts the opening quote but not the closing one: 4 for "abc" in quotes, 1 for an
    // empty pair.
    EXPECT_EQ(word_length("\"abc\""), 4u);
    EXPECT_EQ(word_length("\"\""), 1u);
    EXPECT_EQ(word_length("abc"), 3u);
    EXPECT_EQ(word_length(" x"), 0u);
    // Four bytes hold three characters and the terminator, so the word is cut to "abc".
    char small[4];
    copy_word(small, sizeof small, "abcdef");
    EXPECT_STREQ(small, "abc");
    // The plain copy gives quotes no meaning and stops at the first space.
    copy_plain_word(buf, "\"a b\" c");
    EXPECT_STREQ(buf, "\"a");
}

TEST(Scanner, CaseAndExtensions) {
    char t[] = "Drive c:";
    text_to_upper(t);
    EXPECT_STREQ(t, "DRIVE C:");
    text_to_lower(t);
    EXPECT_STREQ(t, "drive c:");
    // Only a dot behind the last backslash starts an extension, so "dir.x\menu" keeps its
    // directory and gains one. In ".abc" the whole name is the extension.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {{"menu", "menu.dat"},
                 {"setup.cfg", "setup.dat"},
                 {"file.", "file.dat"},
                 {"dir.x\\menu", "dir.x\\menu.dat"},
                 {".abc", ".dat"},
                 {"", ".dat"},
                 {"C:\\TOOLS\\MENU.EXE", "C:\\TOOLS\\MENU.dat"},
                 {"a:b", "a:b.dat"}};
    for (const auto& c : cases) {
        // The replacement happens in place and may lengthen the text, so each path is copied to a
        // roomy buffer first.
        char path[260];
        copy_text(path, sizeof path, c.path);
        replace_extension(path, ".dat");
        EXPECT_STREQ(path, c.expected) << c.path;
    }
    // "ab.dat" needs seven bytes with its terminator; six are given, so the last letter is lost.
    char tiny[6] = "ab";
    replace_extension(tiny, ".dat", sizeof tiny);
    EXPECT_STREQ(tiny, "ab.da");
}

// The walks stop exactly at the six white-space characters of the "C" locale,
// for every character, as words, between words and around white space.
TEST(Scanner, WalksStopAtTheSixSpacesForEveryCharacter) {
    // Tab to carriage return are five consecutive codes; the space makes six. The reference walks
    // below use this test instead of the scanner's own table.
    auto c_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto ref_skip_space = [&](const char* p) {
        while (c_space(*p))
            ++p;
        return p;
    };
    auto ref_skip_to_space = [&](const char* p) {
        while (*p != '\0' && !c_space(*p))
            ++p;
        return p;
    };
    std::vector<std::string> texts = {"", " ", "word", "  two words ", "\t\n\v\f\r x", "a\x1c b"};
    // Starts at 1 because a zero byte would end the text.
    for (int c = 1; c < 256; ++c) {
        EXPECT_EQ(is_space(static_cast<char>(c)), c_space(static_cast<char>(c))) << c;
        const std::string ch(1, static_cast<char>(c));
        texts.push_back(ch + "x y");
        texts.push_back("x" + ch + "y z");
        // When the character is itself white space, this text is all spaces and the walks must
        // stop at the terminator.
        texts.push_back(" " + ch + " " + ch);
    }
    // The walks return pointers into the same text, so equality means they stopped at the same
    // character.
    for (const std::string& s : texts) {
        const char* t = s.c_str();
        EXPECT_EQ(skip_space(t), ref_skip_space(t)) << s;
        EXPECT_EQ(skip_to_space(t), ref_skip_to_space(t)) << s;
        EXPECT_EQ(next_word(t), ref_skip_space(ref_skip_to_space(ref_skip_space(t)))) << s;
    }
}
