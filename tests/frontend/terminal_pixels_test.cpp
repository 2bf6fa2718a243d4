// Pixels on terminals: the answers to the pixel query, the setting, and the
// kitty picture read back from what is written.
#include "frontend/terminal_pixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using frontend::PixelProtocol;

TEST(TerminalPixels, AnswersToTheQuery) {
    struct Case {
        const char* name;
        std::string answers;
        bool complete;
        PixelProtocol protocol;
        std::string rest;
    };
    const Case cases[] = {
        {"kitty before DA1", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, PixelProtocol::KITTY, ""},
        {"DA1 only (tmux)", "\x1b[?1;2c", true, PixelProtocol::NONE, ""},
        {"kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, PixelProtocol::NONE,
         ""},
        {"keys typed around",
         "a\x1b[?62;4c"
         "b",
         true, PixelProtocol::NONE, "ab"},
        {"no DA1 yet", "\x1b_Gi=31;OK\x1b\\", false, PixelProtocol::KITTY, ""},
        {"nothing", "", false, PixelProtocol::NONE, ""},
        {"a cursor key is no DA1", "\x1b[A", false, PixelProtocol::NONE, "\x1b[A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontend::pixel_answers_complete(c.answers), c.complete);
        std::string rest;
        EXPECT_EQ(frontend::pixel_protocol_from_answers(c.answers, &rest), c.protocol);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(TerminalPixels, Setting) {
    EXPECT_EQ(frontend::pixel_protocol_setting(nullptr), PixelProtocol::UNKNOWN);
    EXPECT_EQ(frontend::pixel_protocol_setting("auto"), PixelProtocol::UNKNOWN);
    EXPECT_EQ(frontend::pixel_protocol_setting("kitty"), PixelProtocol::KITTY);
    EXPECT_EQ(frontend::pixel_protocol_setting("off"), PixelProtocol::NONE);
}

std::string base64_decode(const std::string& s) {
    std::string out;
    int bits = 0, value = 0;
    for (char ch : s) {
        int v = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                : ch >= '0' && ch <= '9' ? ch - '0' + 52
                : ch == '+'              ? 62
                : ch == '/'              ? 63
                                         : -1;
        if (v < 0) continue;
        value = value << 6 | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

TEST(TerminalPixels, KittyPictureIsThePngOfThePicture) {
    frontend::Picture p{640, 400, std::vector<std::uint8_t>(640 * 400)};
    std::uint32_t noise = 1; // noise does not compress: many chunks
    for (std::uint8_t& px : p.pixels) {
        noise = noise * 1103515245u + 12345u;
        px = static_cast<std::uint8_t>(noise >> 28);
    }
    std::string out;
    ASSERT_EQ(frontend::append_kitty_picture(p, 80, 25, out), 0);
    // The old picture removed, then the new one in chunks of escape sequences.
    EXPECT_EQ(out.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\", 0), 0u);
    EXPECT_NE(out.find("\x1b_Ga=T,f=100,i=1,c=80,r=25,C=1,q=2,m=1;"), std::string::npos);
    std::string data;
    int chunks = 0;
    for (std::size_t at = out.find(";", out.find("a=T")); at != std::string::npos;) {
        std::size_t end = out.find("\x1b\\", at);
        data += out.substr(at + 1, end - at - 1);
        ++chunks;
        std::size_t next = out.find("\x1b_Gm=", end);
        at = next == std::string::npos ? next : out.find(';', next);
    }
    EXPECT_GT(chunks, 1);
    EXPECT_NE(out.find("\x1b_Gm=0;"), std::string::npos);
    std::string path =
        (std::filesystem::temp_directory_path() / ("kitty_" + std::to_string(getpid()) + ".png"))
            .string();
    std::ofstream(path, std::ios::binary) << base64_decode(data);
    frontend::Picture back;
    std::string error;
    ASSERT_EQ(frontend::read_png(path.c_str(), back, &error), 0) << error;
    EXPECT_EQ(frontend::picture_difference(p, back), "");
    std::remove(path.c_str());
}

} // namespace
