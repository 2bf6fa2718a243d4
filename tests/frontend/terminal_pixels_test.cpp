// Pixels on terminals: the answers to the pixel query, the setting, the
// kitty picture read back from what is written, and sixel images.
#include "frontend/sixel.h"
#include "frontend/terminal_pixels.h"

#include "../support/pixel_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using frontend::PixelProtocol;

// Feeds raw terminal input to the two parsers. Completeness hangs on the DA1 reply alone: a kitty
// OK by itself already parses as KITTY but is still incomplete, so the two results are checked
// separately.
TEST(TerminalPixels, AnswersToTheQuery) {
    struct Case {
        const char* name;
        std::string answers;
        bool complete;
        PixelProtocol protocol;
        // The bytes left once the answers are taken out, in their order: "a", a DA1 reply and "b"
        // leave "ab". An arrow key starts like an answer but has to survive whole.
        std::string rest;
    };
    const Case cases[] = {
        {"kitty before DA1", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, PixelProtocol::KITTY, ""},
        {"DA1 only (tmux)", "\x1b[?1;2c", true, PixelProtocol::NONE, ""},
        {"kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, PixelProtocol::NONE,
         ""},
        {"keys typed around",
         "a\x1b[?62;22c"
         "b",
         true, PixelProtocol::NONE, "ab"},
        {"sixel in DA1 (xterm -ti vt340)", "\x1b[?63;1;2;4;6;9;15;16;22;28c", true,
         PixelProtocol::SIXEL, ""},
        {"sixel last", "x\x1b[?62;4c", true, PixelProtocol::SIXEL, "x"},
        {"sixel first", "\x1b[?4;62c", true, PixelProtocol::SIXEL, ""},
        {"14 and 42 are not 4", "\x1b[?62;14;42c", true, PixelProtocol::NONE, ""},
        {"kitty preferred to sixel", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", true, PixelProtocol::KITTY,
         ""},
        {"kitty error, sixel", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4;22c", true,
         PixelProtocol::SIXEL, ""},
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

TEST(TerminalPixels, NoApcQueryWhereAnApcIsATitle) {
    struct Case {
        // Values as getenv would give them, null for an unset variable. The row with two empty
        // strings requires empty to count as unset.
        const char *tmux, *sty, *term;
        // One sign is enough: a tmux or sty value decides even under an xterm TERM, and a screen
        // or tmux TERM decides with both of the others null.
        bool title;
    } cases[] = {
        {"tmux-socket,1,0", nullptr, "xterm-256color", true},
        {nullptr, "1234.pts-0.host", "xterm", true},
        {nullptr, nullptr, "screen-256color", true},
        {nullptr, nullptr, "tmux-256color", true},
        {"", "", "xterm-kitty", false},
        {nullptr, nullptr, "xterm", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::apc_is_title(c.tmux, c.sty, c.term), c.title)
            << (c.term ? c.term : "(no TERM)");
}

TEST(TerminalPixels, KittyStringsGoThroughTmuxPassthrough) {
    // The literals are split after \x1b because a hex escape swallows the hex digits that follow:
    // "\x1b7" would be one character, not ESC and 7. In the result just the APC string is wrapped,
    // with each ESC inside it doubled, while the cursor save, move and restore stay outside the
    // wrapper.
    EXPECT_EQ(frontend::tmux_passthrough("\x1b"
                                         "7\x1b[3;4H\x1b_Ga=T,i=1;AAAA\x1b\\\x1b"
                                         "8"),
              "\x1b"
              "7\x1b[3;4H\x1bPtmux;\x1b\x1b_Ga=T,i=1;AAAA\x1b\x1b\\\x1b\\\x1b"
              "8");
    EXPECT_EQ(frontend::tmux_passthrough("plain \x1b[0m text"), "plain \x1b[0m text");
    // An APC string without its terminator comes back as it went in, not wrapped by half.
    EXPECT_EQ(frontend::tmux_passthrough("\x1b_Gunended"), "\x1b_Gunended");
}

TEST(TerminalPixels, Setting) {
    // No setting and "auto" both leave the protocol open, which is a different value from the NONE
    // that "off" gives.
    EXPECT_EQ(frontend::pixel_protocol_setting(nullptr), PixelProtocol::UNKNOWN);
    EXPECT_EQ(frontend::pixel_protocol_setting("auto"), PixelProtocol::UNKNOWN);
    EXPECT_EQ(frontend::pixel_protocol_setting("kitty"), PixelProtocol::KITTY);
    EXPECT_EQ(frontend::pixel_protocol_setting("sixel"), PixelProtocol::SIXEL);
    EXPECT_EQ(frontend::pixel_protocol_setting("off"), PixelProtocol::NONE);
}

using pixel_terminal::base64_decode;

TEST(TerminalPixels, KittyPictureIsThePngOfThePicture) {
    frontend::Picture p{640, 400, std::vector<std::uint8_t>(640 * 400)};
    std::uint32_t noise = 1; // noise does not compress: many chunks
    for (std::uint8_t& px : p.pixels) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same picture on every
        // run.
        noise = noise * 1103515245u + 12345u;
        // The top four bits give 0 to 15, so each pixel is a valid colour. The low bits of such a
        // generator repeat after short periods and would compress well.
        px = static_cast<std::uint8_t>(noise >> 28);
    }
    std::string out;
    ASSERT_EQ(frontend::append_kitty_picture(p, 80, 25, out), 0);
    // The old picture removed, then the new one in chunks of escape sequences.
    EXPECT_EQ(out.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\", 0), 0u);
    // The keys carry the 80 columns and 25 rows passed in, and m=1 says that more chunks follow,
    // so this match also needs a picture too big for one chunk.
    EXPECT_NE(out.find("\x1b_Ga=T,f=100,i=1,c=80,r=25,C=1,q=2,m=1;"), std::string::npos);
    std::string data;
    int chunks = 0;
    // Joins the payloads. The search starts at a=T because the removal sequence before it has no
    // data. Each turn takes what lies between the semicolon and ESC \, then jumps to the next
    // continuation chunk, until none is found. Base64 contains neither a semicolon nor ESC, so the
    // first match is the real delimiter.
    for (std::size_t at = out.find(";", out.find("a=T")); at != std::string::npos;) {
        std::size_t end = out.find("\x1b\\", at);
        data += out.substr(at + 1, end - at - 1);
        ++chunks;
        std::size_t next = out.find("\x1b_Gm=", end);
        at = next == std::string::npos ? next : out.find(';', next);
    }
    EXPECT_GT(chunks, 1);
    EXPECT_NE(out.find("\x1b_Gm=0;"), std::string::npos);
    // The process id keeps test runs going on at the same time from sharing a file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("kitty_" + std::to_string(getpid()) + ".png"))
            .string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before read_png opens it.
    std::ofstream(path, std::ios::binary) << base64_decode(data);
    frontend::Picture back;
    std::string error;
    ASSERT_EQ(frontend::read_png(path.c_str(), back, &error), 0) << error;
    EXPECT_EQ(frontend::picture_difference(p, back), "");
    std::remove(path.c_str());
}

// How much of the screen a sixel image may cover: never the terminal's last row.
TEST(TerminalPixels, SixelPictureRows) {
    struct Case {
        int origin_row, terminal_rows, rows;
    };
    // The rows below the origin less the last one, held between 0 and 25: origin 2 of 30 leaves
    // 27, cut to 25, and origin 20 of 20 would be -1 and gives 0.
    const Case cases[] = {{0, 25, 24}, {0, 26, 25}, {2, 30, 25}, {12, 50, 25}, {20, 20, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(frontend::sixel_picture_rows(c.origin_row, c.terminal_rows), c.rows)
            << c.origin_row << " of " << c.terminal_rows;
}

// The colour registers of the VGA colours in RGB percent.
const char* const SIXEL_REGISTERS[16] = {
    "#0;2;0;0;0",      "#1;2;0;0;67",      "#2;2;0;67;0",      "#3;2;0;67;67",
    "#4;2;67;0;0",     "#5;2;67;0;67",     "#6;2;67;33;0",     "#7;2;67;67;67",
    "#8;2;33;33;33",   "#9;2;33;33;100",   "#10;2;33;100;33",  "#11;2;33;100;100",
    "#12;2;100;33;33", "#13;2;100;33;100", "#14;2;100;100;33", "#15;2;100;100;100"};

// The registers an image of the picture defines: its colours alone.
std::string palette_of(const frontend::Picture& p) {
    std::string s;
    // Goes by colour number, not by first appearance: a picture that starts with 1, 1, 2, 0 still
    // defines register 0 first.
    for (int c = 0; c < 16; ++c)
        if (std::find(p.pixels.begin(), p.pixels.end(), c) != p.pixels.end())
            s += SIXEL_REGISTERS[c];
    return s;
}

frontend::Picture picture_of(int width, const std::vector<std::uint8_t>& pixels) {
    // The height follows from the pixel count, 21 pixels at width 3 being 7 rows. The count must
    // be a multiple of the width, since the division drops a remainder.
    return {width, static_cast<int>(pixels.size()) / width, pixels};
}

TEST(Sixel, TinyPicturesExactly) {
    struct Case {
        const char* name;
        frontend::Picture picture;
        std::string body; // between the palette and ST
    };
    // A sixel character is 63 plus one bit per row, the top row being bit 0. In the first case
    // colour 0 fills rows 1 to 5 of the first band, 63 + 62 = 125, which is "}", and colour 1 has
    // the top row alone, 63 + 1 = 64, "@". "$" goes back to the start of the band and "-" on to
    // the next. A run is compressed from four on because "!3@" is no shorter than "@@@".
    const Case cases[] = {
        // Two bands, the second one row; per band one pass per colour used,
        // the empty sixels at a pass's end left out.
        {"bands and passes",
         picture_of(3, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         "#0}}}$#1@@$#2??@-#0@@$#1??@"},
        {"a run of three is written out", picture_of(3, {15, 15, 15}), "#15@@@"},
        {"a run of four is compressed", picture_of(4, {15, 15, 15, 15}), "#15!4@"},
        {"runs in a row", picture_of(10, {7, 7, 7, 7, 7, 7, 0, 7, 7, 7}), "#0!6?@$#7!6@?@@@"},
        {"six rows in one sixel", picture_of(1, {9, 9, 9, 9, 9, 9}), "#9~"},
        {"seven rows in two bands", picture_of(1, {9, 9, 9, 9, 9, 9, 9}), "#9~-#9@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text already in the buffer shows that the picture is appended and does not replace it.
        std::string out = "before";
        ASSERT_EQ(frontend::append_sixel_picture(c.picture, c.picture.width, c.picture.height, out),
                  0);
        EXPECT_EQ(out, "before\x1bP0;1;0q\"1;1;" + std::to_string(c.picture.width) + ";" +
                           std::to_string(c.picture.height) + palette_of(c.picture) + c.body +
                           "\x1b\\");
    }
}

TEST(Sixel, UnusablePicturesAppendNothing) {
    std::string out;
    // In turn: an empty picture, three pixels for a 2x2 size, a target width of zero and a target
    // height beyond what is accepted. They share one buffer, so the last check covers them all.
    EXPECT_EQ(frontend::append_sixel_picture(frontend::Picture{}, 8, 8, out), -1);
    EXPECT_EQ(frontend::append_sixel_picture(frontend::Picture{2, 2, {1, 2, 3}}, 2, 2, out), -1);
    EXPECT_EQ(frontend::append_sixel_picture(picture_of(1, {1}), 0, 1, out), -1);
    EXPECT_EQ(frontend::append_sixel_picture(picture_of(1, {1}), 1, 100000, out), -1);
    EXPECT_EQ(out, "");
}

using pixel_terminal::decode_sixel;

// The screen's picture goes through 67 bands (the last one four rows) and
// back unchanged; every pixel is set exactly once.
TEST(Sixel, ScreenPictureReadsBack) {
    frontend::Picture p{640, 400, std::vector<std::uint8_t>(640 * 400)};
    std::uint32_t noise = 7;
    // The left half of each row is a single colour, the row number modulo 16, and exercises the
    // run compression; the right half is noise.
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        // Runs of a colour with noise between them.
        p.pixels[i] = i % 640 < 320 ? static_cast<std::uint8_t>((i / 640) % 16)
                                    : static_cast<std::uint8_t>(noise >> 28);
    }
    std::string out;
    ASSERT_EQ(frontend::append_sixel_picture(p, 640, 400, out), 0);
    // The separator stands between bands and not after the last, hence one fewer than the 67
    // bands. Sixel data runs from "?" to "~", so a "-" can't be part of it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '-'), 66);
    frontend::Picture back;
    ASSERT_TRUE(decode_sixel(out, back));
    EXPECT_EQ(frontend::picture_difference(p, back), "");
}

// A terminal whose cells are not 8x16 gets the picture scaled to its cells,
// each pixel the nearest picture pixel.
TEST(Sixel, ScaledToTheCells) {
    frontend::Picture p = picture_of(2, {1, 2, 3, 4});
    std::string out;
    ASSERT_EQ(frontend::append_sixel_picture(p, 4, 3, out), 0);
    frontend::Picture back;
    ASSERT_TRUE(decode_sixel(out, back));
    // Rows 0, 1 and 2 of the result come from 0*2/3, 1*2/3 and 2*2/3 rounded down, that is rows 0,
    // 0 and 1; the columns double.
    EXPECT_EQ(
        frontend::picture_difference(back, picture_of(4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4})),
        "");
}

// A screen-like picture: a backdrop of noise, a box of items, one highlighted.
frontend::Picture menu_picture(int highlight, int rows = 25) {
    frontend::Picture p{640, rows * 16, std::vector<std::uint8_t>(640 * 16 * rows, 1)};
    // The seed is the same in each call, so two menus differ in nothing but their highlighted
    // items. The tests of partial updates depend on that.
    std::uint32_t noise = 3;
    for (std::uint8_t& px : p.pixels) {
        noise = noise * 1103515245u + 12345u;
        px = static_cast<std::uint8_t>(noise >> 30);
    }
    // The items take text rows 8 to 15 and columns 30 to 49. The height check keeps the writes
    // inside a picture made with fewer rows.
    for (int item = 0; item < 8; ++item)
        for (int y = 0; y < 16; ++y)
            for (int x = 30 * 8; x < 50 * 8; ++x)
                if ((8 + item) * 16 + y < p.height)
                    p.pixels[static_cast<std::size_t>(((8 + item) * 16 + y) * 640 + x)] =
                        item == highlight ? 15 : ((x + y) % 7 ? 7 : 0);
    return p;
}

// Every update leaves the terminal showing the frame: highlight moves are
// sent as the cells that changed, large changes whole; kitty's images stay
// bounded however many moves there are.
TEST(PixelUpdates, TheTerminalShowsEveryFrame) {
    for (PixelProtocol protocol : {PixelProtocol::SIXEL, PixelProtocol::KITTY}) {
        SCOPED_TRACE(protocol == PixelProtocol::SIXEL ? "sixel" : "kitty");
        // Terminal and screen state are made anew for each protocol: the state records what this
        // terminal has been sent, and the two must stay in step.
        pixel_terminal::PixelTerminal term(30, 90, 8, 16);
        frontend::PixelScreen screen;
        frontend::PixelPlace place;
        ASSERT_TRUE(frontend::pixel_place_for(protocol, 25, 30, 90, 8, 16, 2, 5, &place));
        EXPECT_FALSE(place.scaled);
        std::string out;
        ASSERT_EQ(frontend::append_pixel_update(protocol, menu_picture(0), place, screen, out), 0);
        // Nothing is on the terminal before the first frame, so its size is the measure of a full
        // send that the moves are compared with below.
        const std::size_t whole = out.size();
        ASSERT_TRUE(term.write(out));
        std::size_t largest_move = 0;
        std::size_t most_images = 0;
        // The highlight runs 1 to 6, reaches 7 at step 7, and returns 6 down to 0 by step 14.
        for (int step = 1; step < 60; ++step) {
            // Down through the items and up again, a full change now and then.
            int highlight = step % 14 < 7 ? step % 7 : 7 - step % 7;
            frontend::Picture p = menu_picture(highlight);
            // Steps 20 and 40 become one flat colour, 4 and 8, so nearly the whole picture
            // changes.
            if (step % 20 == 0) std::fill(p.pixels.begin(), p.pixels.end(), step % 16);
            out.clear();
            ASSERT_EQ(frontend::append_pixel_update(protocol, p, place, screen, out), 0);
            ASSERT_TRUE(term.write(out)) << step;
            ASSERT_EQ(frontend::picture_difference(term.shown_at(2, 5, 640, 400), p), "") << step;
            // The flat frame and the step after it, which brings the menu back, are large changes
            // and would spoil the measure of a highlight move.
            if (step % 20 != 0 && step % 20 != 1) largest_move = std::max(largest_move, out.size());
            most_images = std::max(most_images, term.images());
            // The same frame again sends nothing.
            out.clear();
            ASSERT_EQ(frontend::append_pixel_update(protocol, p, place, screen, out), 0);
            EXPECT_EQ(out, "");
        }
        EXPECT_LT(largest_move * 4, whole);
        // The one more is the full picture that the patches lie on.
        EXPECT_LE(most_images, static_cast<std::size_t>(frontend::KITTY_MAX_PATCHES + 1));
        // Guards against passing without the partial path: more than half of the 59 steps must
        // have gone out as changed cells.
        EXPECT_GT(screen.partial_sends, 30);
        out.clear();
        frontend::append_pixel_removal(protocol, screen, out);
        ASSERT_TRUE(term.write(out));
        EXPECT_EQ(term.images(), 0u);
    }
}

// Cell for cell where the terminal has room, else the whole picture fitted
// into the terminal in its own shape (a sixel image off the last row).
TEST(PixelUpdates, PlaceOnTheTerminal) {
    struct Case {
        const char* name;
        PixelProtocol protocol;
        // The picture's height and the terminal's size are in cells, the cell size in pixels. Zero
        // means the terminal gave no cell size.
        int picture_rows, rows, columns, cell_width, cell_height;
        bool ok, scaled;
        // The size in pixels, then the cells it takes up. The zeros in the unscaled and refused
        // rows are placeholders that are not compared.
        int width, height, image_columns, image_rows;
    };
    // For sixel on 80x24 cells of 9x18, 23 usable rows are 414 pixels high, and the 640:400 shape
    // makes the width 414 * 640 / 400 = 662. Cells are rounded to the nearest: 662 / 9 gives 74,
    // 281 / 8 gives 35. Without a cell size sixel is refused, while kitty's expected numbers fit
    // cells of 8x16: 40 columns are 320 pixels, so 200 high, and 12.5 rows become 13.
    const Case cases[] = {
        {"kitty 80x25", PixelProtocol::KITTY, 25, 25, 80, 8, 16, true, false, 0, 0, 0, 0},
        {"sixel 24 of 25 rows", PixelProtocol::SIXEL, 24, 25, 80, 8, 16, true, false, 0, 0, 0, 0},
        {"sixel without a cell size", PixelProtocol::SIXEL, 25, 30, 100, 0, 0, false, false, 0, 0,
         0, 0},
        {"sixel 80x24 of 9x18", PixelProtocol::SIXEL, 25, 24, 80, 9, 18, true, true, 662, 414, 74,
         23},
        {"sixel 40x12 of 8x16", PixelProtocol::SIXEL, 25, 12, 40, 8, 16, true, true, 281, 176, 35,
         11},
        {"kitty 60x20 of 8x16", PixelProtocol::KITTY, 25, 20, 60, 8, 16, true, true, 480, 300, 60,
         19},
        {"kitty 100x10 of 10x20", PixelProtocol::KITTY, 25, 10, 100, 10, 20, true, true, 320, 200,
         32, 10},
        {"kitty without a cell size", PixelProtocol::KITTY, 25, 20, 40, 0, 0, true, true, 320, 200,
         40, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontend::PixelPlace place;
        EXPECT_EQ(frontend::pixel_place_for(c.protocol, c.picture_rows, c.rows, c.columns,
                                            c.cell_width, c.cell_height, 0, 0, &place),
                  c.ok);
        // A refused placement has no further results to check.
        if (!c.ok) continue;
        EXPECT_EQ(place.scaled, c.scaled);
        if (!c.scaled) continue;
        EXPECT_EQ(place.width, c.width);
        EXPECT_EQ(place.height, c.height);
        EXPECT_EQ(place.columns, c.image_columns);
        EXPECT_EQ(place.rows, c.image_rows);
    }
}

} // namespace
