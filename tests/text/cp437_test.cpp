// Code page 437 round trips.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace text;

TEST(Cp437, EveryGlyphByteRoundTrips) {
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(c))), c) << c;
}

TEST(Cp437, KnownGlyphsAndUnknowns) {
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(unicode_to_cp437(U'\u2550'), 0xCD);
    EXPECT_EQ(unicode_to_cp437(U'\u4E00'), '?');
    EXPECT_EQ(unicode_to_cp437(0x1F600), '?');
    char buf[4];
    ASSERT_EQ(cp437_to_utf8(0xDB, buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "\u2588");
}

TEST(Cp437, Utf8FitOfTexts) {
    struct Case {
        const char* text;
        Utf8Fit fit;
    };
    const Case cases[] = {
        {"plain ascii", UTF8_ASCII},   {"Z\xC3\xBCrich \xE2\x95\x94", UTF8_CP437},
        {"\xC9\xCD\xCD\xBB", UTF8_NO}, // CP437 frame: no valid sequence
        {"\xC2\xB3", UTF8_NO},         // valid, but superscript three has no CP437 form
        {"\xE2\x82\xAC", UTF8_NO},     // the euro sign neither
        {"\xC3\xBF", UTF8_CP437},      // y with diaeresis: CP437 has it
        {"\xC0\xAF", UTF8_NO},         // overlong
        {"\xED\xA0\x80", UTF8_NO},     // surrogate
        {"\xE2\x95", UTF8_NO},         // cut at the end
        {"\xF0\x9F\x98\x80", UTF8_NO}, // outside the basic plane
        {"\xC2\x85", UTF8_NO},         // a C1 control
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_fit(c.text, std::strlen(c.text)), c.fit) << c.text;
    EXPECT_EQ(utf8_fit_join(UTF8_CP437, UTF8_ASCII), UTF8_CP437);
    EXPECT_EQ(utf8_fit_join(UTF8_CP437, UTF8_NO), UTF8_NO);

    char text[] = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xB3";
    EXPECT_EQ(utf8_to_cp437(text, std::strlen(text)), 8u);
    EXPECT_STREQ(text, "Gr\x81\xE1 ? \xB3");
}
