// The inline walks answer as the word scanner does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/scanner.h"
#include "values/quick_scan.h"

namespace {

TEST(QuickScan, SpaceIsTheScannersSpaceForEveryCharacter) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(values::quick::is_space(static_cast<char>(c)),
                  text::is_space(static_cast<char>(c)))
            << c;
}

TEST(QuickScan, WalksStopWhereTheScannersStop) {
    // Every character once as a word, between words and around white space.
    std::vector<std::string> texts = {"", " ", "word", "  two words ", "\t\n\v\f\r x", "a\x1c b"};
    for (int c = 1; c < 256; ++c) {
        const std::string ch(1, static_cast<char>(c));
        texts.push_back(ch + "x y");
        texts.push_back("x" + ch + "y z");
        texts.push_back(" " + ch + " " + ch);
    }
    for (const std::string& s : texts) {
        const char* t = s.c_str();
        EXPECT_EQ(values::quick::skip_space(t), text::skip_space(t)) << s;
        EXPECT_EQ(values::quick::skip_to_space(t), text::skip_to_space(t)) << s;
        EXPECT_EQ(values::quick::next_word(t), text::next_word(t)) << s;
    }
}

} // namespace
