// Code page 437 round trips.
#include "text/cp437.h"

#include <gtest/gtest.h>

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
