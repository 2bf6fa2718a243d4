// The run loop's quick keyword lookups give what the scanner's lookups give.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "script/conditions.h"
#include "script/keyword_index.h"
#include "script/script.h"
#include "text/scanner.h"

namespace {

// Words around the keywords: case, white space, prefixes, longer words, and
// characters that fold onto letters with c | 0x20 as word_is folds.
const char* const WORDS[] = {
    "set",     "SET",     "Set x",     " \tset",     "se",      "sets",      "set\tx",
    "s",       "",        "   ",       "getchar",    "GetChar", "getstring", "getcha",
    "if",      "IF then", "i",         "iff",        "else",    "endif",     "endif;",
    "ENDIF",   "goto",    "goTo top",  "return",     "runmenu", "runscript", "mkdir",
    "execute", "sedit",   "interrupt", "breakpoint", "display", "inp",       "outp",
    "trim",    "unset",   "isless",    "ISLESS 1 2", "isequal", "isgreater", "inrange",
    "isdir",   "isfile",  "isdev",     "issame",     "iskey",   "\005et",    "s\x05t",
    "i\x06",   "@lse",    "isle\x13s", "isles",      ":top",    "{set}",
};

TEST(KeywordIndex, FindsWhatFindKeywordFinds) {
    const script::KeywordIndex<script::SCRIPT_COMMAND_COUNT> commands(script::SCRIPT_COMMANDS);
    const script::KeywordIndex<script::CONDITION_COUNT> conditions(script::CONDITIONS);
    for (const char* word : WORDS) {
        EXPECT_EQ(commands.find(word), text::find_keyword(word, script::SCRIPT_COMMANDS)) << word;
        // The word's end is where next_word would have stopped before skipping.
        const char* end = nullptr;
        if (commands.find(word, &end) >= 0) {
            EXPECT_EQ(text::skip_space(end), text::next_word(word)) << word;
        }
        EXPECT_EQ(conditions.find(word), text::find_keyword(word, script::CONDITIONS)) << word;
    }
}

// Long keywords share one length set; their lengths still decide.
TEST(KeywordIndex, LongKeywords) {
    const std::array<const char*, 4> table = {"abcdefghijklmnop", "abcdefghijklmnopq",
                                              "abcdefghijklmno", ""};
    const script::KeywordIndex<3> index(table);
    for (const char* word : {"abcdefghijklmnop", "ABCDEFGHIJKLMNOPQ x", "abcdefghijklmno",
                             "abcdefghijklmnopqr", "abcdefghijklmn", "abcdefghijklmnoq"})
        EXPECT_EQ(index.find(word), text::find_keyword(word, table)) << word;
}

TEST(KeywordIndex, QuickWordIsAnswersAsWordIs) {
    for (const char* keyword : {"not", "then", "else", "endif"}) {
        for (const char* word : WORDS)
            EXPECT_EQ(text::word_is_quick(word, keyword), text::word_is(word, keyword) != 0)
                << word << " " << keyword;
        // (Built with append: g++ 12 at -O3 warns falsely on "literal" + string.)
        const std::string k(keyword);
        for (const std::string& word : {k, std::string(" ").append(k), k + "x", k.substr(1),
                                        std::string("\t").append(k).append(" rest")})
            EXPECT_EQ(text::word_is_quick(word.c_str(), keyword),
                      text::word_is(word.c_str(), keyword) != 0)
                << word << " " << keyword;
    }
}

} // namespace
