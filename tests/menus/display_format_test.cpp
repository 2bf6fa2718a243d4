// The using format of a display item: huge widths and precisions give the
// same first characters as the written format, in every accepted form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menus/display_format.h"

using namespace menus;

namespace {

constexpr std::size_t FIELD = 512;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// What the format gives as written, cut to the field: the reference.
std::string written(const char* format, const FormatArgument& a) {
    int n = 0;
    switch (a.kind) {
    case 'i': n = std::snprintf(nullptr, 0, format, static_cast<int>(a.number)); break;
    case 'l': n = std::snprintf(nullptr, 0, format, a.number); break;
    case 's': n = std::snprintf(nullptr, 0, format, a.text); break;
    default: n = std::snprintf(nullptr, 0, format, a.pointer);
    }
    std::vector<char> whole(static_cast<std::size_t>(n) + 1);
    switch (a.kind) {
    case 'i': std::snprintf(whole.data(), whole.size(), format, static_cast<int>(a.number)); break;
    case 'l': std::snprintf(whole.data(), whole.size(), format, a.number); break;
    case 's': std::snprintf(whole.data(), whole.size(), format, a.text); break;
    default: std::snprintf(whole.data(), whole.size(), format, a.pointer);
    }
    return std::string(whole.data()).substr(0, FIELD - 1);
}
#pragma GCC diagnostic pop

std::string capped(const char* format, const FormatArgument& a) {
    char out[FIELD];
    const std::size_t n = format_capped(out, sizeof out, format, a);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

} // namespace

// Widths and precisions up to a few hundred thousand against snprintf as
// written, for every conversion the using word takes and the flags that move
// the padding (left, zeros, sign, alternate form).
TEST(DisplayFormat, CappedGivesTheWrittenFieldStart) {
    const std::string long_text(3000, 'x');
    const FormatArgument arguments[] = {
        {'i', -42, nullptr, nullptr},
        {'l', 2147483647L, nullptr, nullptr},
        {'s', 0, "hello", nullptr},
        {'s', 0, long_text.c_str(), nullptr},
        {'p', 0, nullptr, reinterpret_cast<void*>(0xB8000000u)},
    };
    const char* conversions[] = {"d", "i", "o", "u", "x", "X", "c", "hd", "s", "p"};
    const char* flags[] = {"", "-", "0", "+", " ", "#"};
    const char* sizes[] = {"",         "600",      "200000",        ".600",    ".200000",
                           "9.200000", "200000.5", "200000.200000", "515.510", "3.1000"};
    int compared = 0;
    for (const FormatArgument& a : arguments)
        for (const char* conv : conversions) {
            const bool text_conv = std::strcmp(conv, "s") == 0;
            const bool pointer_conv = std::strcmp(conv, "p") == 0;
            if ((a.kind == 's') != text_conv || (a.kind == 'p') != pointer_conv) continue;
            // %hd takes no long; %lc is a wide character, which no field shows.
            if (a.kind == 'l' && (conv[0] == 'h' || conv[0] == 'c')) continue;
            const FormatArgument& arg = a;
            for (const char* flag : flags)
                for (const char* size : sizes) {
                    const std::string length = a.kind == 'l' ? "l" : "";
                    const std::string format =
                        "<" + std::string("%") + flag + size + length + conv + "> 100%%";
                    SCOPED_TRACE(format);
                    EXPECT_EQ(capped(format.c_str(), arg), written(format.c_str(), arg));
                    ++compared;
                }
        }
    EXPECT_GT(compared, 0);
}

// Widths and precisions far beyond any field: the field is all padding (or
// zeros) as written would give, and nothing is formatted beyond it.
TEST(DisplayFormat, HugeWidthAndPrecision) {
    const FormatArgument number{'i', 7, nullptr, nullptr};
    const FormatArgument text{'s', 0, "abc", nullptr};
    EXPECT_EQ(capped("%99999999d", number), std::string(FIELD - 1, ' '));
    EXPECT_EQ(capped("%-99999999d|", number), "7" + std::string(FIELD - 2, ' '));
    EXPECT_EQ(capped("%.99999999d", number), std::string(FIELD - 1, '0'));
    EXPECT_EQ(capped("%099999999999999999999d", number), std::string(FIELD - 1, '0'));
    EXPECT_EQ(capped("%.99999999s|", text), "abc|");
    EXPECT_EQ(capped("%99999999.1s", text), std::string(FIELD - 1, ' '));
    EXPECT_EQ(capped("[%-9999999999s]", text), "[abc" + std::string(FIELD - 5, ' '));
    EXPECT_EQ(capped("%%d %5d", number), "%d     7");
}
