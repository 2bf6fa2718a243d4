// Terminal presenter's renderer and colours: the output is run through a
// terminal emulator (libvterm) and the emulated screen is compared with the frame.
#include "frontend/terminal_render.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "frontend/terminal.h"
#include "frontend/terminal_probe.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "text/cp437.h"

namespace {

using frontend::ColourMode;
using frontend::ScreenRenderer;

constexpr int CELLS = pc::SCREEN_ROWS * pc::SCREEN_COLUMNS;

// A terminal emulator of the given size fed with the renderer's output.
class Emulator {
  public:
    Emulator(int rows, int columns) : columns_(columns) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        return c;
    }
    char32_t glyph(int row, int column) const {
        VTermScreenCell c = cell(row, column);
        return c.chars[0] ? c.chars[0] : U' ';
    }
    VTermPos cursor() const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }
    std::string row_text(int row) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) {
            char32_t g = glyph(row, c);
            s += g < 128 ? static_cast<char>(g) : '#';
        }
        return s;
    }

  private:
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

struct TestFrame {
    std::array<std::uint16_t, CELLS> cells{};
    pc::Frame frame() const {
        return {cells.data(), cursor_row, cursor_column, 6, 7, visible, nullptr};
    }
    int cursor_row = 0, cursor_column = 0;
    bool visible = false;
};

// Glyphs that show no foreground: only their background can be seen.
bool blank_glyph(char32_t g) {
    return g == U' ' || g == text::cp437_to_unicode(0x00) || g == text::cp437_to_unicode(0xFF);
}

// Every cell of the emulated screen shows the frame's glyph and VGA colours
// (a blank only its background).
void expect_screen_matches(const Emulator& emu, const TestFrame& f, int top, int left,
                           const char* what) {
    int mismatches = 0;
    for (int r = 0; r < pc::SCREEN_ROWS; ++r)
        for (int c = 0; c < pc::SCREEN_COLUMNS; ++c) {
            std::uint16_t cell = f.cells[r * pc::SCREEN_COLUMNS + c];
            char32_t want = text::cp437_to_unicode(static_cast<unsigned char>(cell));
            VTermScreenCell got = emu.cell(top + r, left + c);
            char32_t glyph = got.chars[0] ? got.chars[0] : U' ';
            frontend::Rgb fg = frontend::vga_colour(cell >> 8 & 15);
            frontend::Rgb bg = frontend::vga_colour(cell >> 12 & 15);
            bool fg_ok =
                blank_glyph(want) || (VTERM_COLOR_IS_RGB(&got.fg) && got.fg.rgb.red == fg.r &&
                                      got.fg.rgb.green == fg.g && got.fg.rgb.blue == fg.b);
            bool same_glyph = glyph == want || (blank_glyph(glyph) && blank_glyph(want));
            bool ok = same_glyph && fg_ok && VTERM_COLOR_IS_RGB(&got.bg) &&
                      got.bg.rgb.red == bg.r && got.bg.rgb.green == bg.g && got.bg.rgb.blue == bg.b;
            if (!ok && ++mismatches <= 3)
                ADD_FAILURE() << what << ": cell " << r << "," << c << " glyph "
                              << static_cast<std::uint32_t>(glyph) << " want "
                              << static_cast<std::uint32_t>(want);
        }
    EXPECT_EQ(mismatches, 0) << what;
}

TestFrame sample_frame() {
    TestFrame f;
    for (int i = 0; i < CELLS; ++i)
        f.cells[i] = static_cast<std::uint16_t>(((i * 7) & 0xFF) << 8 | (i & 0xFF));
    return f;
}

TEST(TerminalRender, FullFrameCentredWithGlyphsAndColours) {
    Emulator emu(31, 100);
    ScreenRenderer r(ColourMode::TRUECOLOR, true);
    r.set_terminal_size(31, 100);
    TestFrame f = sample_frame(); // every character code, every attribute incl. bit 7
    std::string out;
    r.render(f.frame(), out);
    emu.write(out);
    EXPECT_EQ(r.origin_row(), 3);
    EXPECT_EQ(r.origin_column(), 10);
    expect_screen_matches(emu, f, 3, 10, "full frame");
    // Outside the centred screen the terminal stays blank.
    EXPECT_EQ(emu.glyph(2, 10), U' ');
    EXPECT_EQ(emu.glyph(3, 9), U' ');
    EXPECT_EQ(emu.glyph(28, 90), U' ');
}

TEST(TerminalRender, UnchangedFrameWritesNothing) {
    ScreenRenderer r(ColourMode::INDEXED256, true);
    TestFrame f = sample_frame();
    f.visible = true;
    f.cursor_row = 5;
    f.cursor_column = 7;
    std::string out;
    r.render(f.frame(), out);
    ASSERT_FALSE(out.empty());
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(out, "");
}

// A run of random changes: after each diff the emulated terminal equals the frame.
TEST(TerminalRender, DiffsKeepTerminalEqualToFrame) {
    Emulator emu(25, 80);
    ScreenRenderer r(ColourMode::TRUECOLOR, true);
    TestFrame f;
    f.cells.fill(0x0720);
    std::string out;
    r.render(f.frame(), out);
    emu.write(out);
    std::mt19937 rng(42);
    for (int step = 0; step < 200; ++step) {
        int changes = static_cast<int>(rng() % 40);
        for (int k = 0; k < changes; ++k) {
            int at = static_cast<int>(rng() % CELLS);
            int run = static_cast<int>(rng() % 12);
            std::uint16_t cell = static_cast<std::uint16_t>(rng() & 0xFFFF);
            for (int i = at; i < at + run && i < CELLS; ++i)
                f.cells[i] = (rng() % 3) ? cell : static_cast<std::uint16_t>(rng() & 0xFFFF);
        }
        f.visible = rng() % 2;
        f.cursor_row = static_cast<int>(rng() % 25);
        f.cursor_column = static_cast<int>(rng() % 80);
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        if (f.visible) {
            VTermPos p = emu.cursor();
            EXPECT_EQ(p.row, f.cursor_row);
            EXPECT_EQ(p.col, f.cursor_column);
        }
    }
    expect_screen_matches(emu, f, 0, 0, "after 200 diffs");
}

// Two emulated terminals show the same: glyphs, colours, bold and reverse
// everywhere, and the cursor.
void expect_same_terminal(const Emulator& got, const Emulator& want, int rows, int columns,
                          const std::string& what) {
    int mismatches = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            VTermScreenCell a = got.cell(r, c), b = want.cell(r, c);
            bool ok = got.glyph(r, c) == want.glyph(r, c);
            if (blank_glyph(got.glyph(r, c)) && blank_glyph(want.glyph(r, c))) {
                // Only what shows as the background: the foreground when reversed.
                const VTermColor& a_back = a.attrs.reverse ? a.fg : a.bg;
                const VTermColor& b_back = b.attrs.reverse ? b.fg : b.bg;
                ok = vterm_color_is_equal(&a_back, &b_back);
            } else {
                ok = ok && vterm_color_is_equal(&a.fg, &b.fg) &&
                     vterm_color_is_equal(&a.bg, &b.bg) && a.attrs.bold == b.attrs.bold &&
                     a.attrs.reverse == b.attrs.reverse;
            }
            if (!ok && ++mismatches <= 3)
                ADD_FAILURE() << what << ": cell " << r << "," << c << " glyph "
                              << static_cast<std::uint32_t>(got.glyph(r, c)) << " want "
                              << static_cast<std::uint32_t>(want.glyph(r, c));
        }
    EXPECT_EQ(mismatches, 0) << what;
}

// Random diffs in every colour mode, with and without plain CR/LF/BS motions,
// centred or not: after each diff the terminal looks exactly as after a full
// repaint of the frame by a fresh renderer. The changes mix new glyphs in the
// same colours, new colours under the same glyphs, single cells and runs.
TEST(TerminalRender, DiffsLookLikeFullRepaintInEveryMode) {
    struct Case {
        ColourMode mode;
        bool plain_controls;
        int rows, columns;
    };
    const Case cases[] = {
        {ColourMode::TRUECOLOR, false, 25, 80}, {ColourMode::TRUECOLOR, true, 31, 100},
        {ColourMode::INDEXED256, true, 25, 80}, {ColourMode::INDEXED256, false, 27, 81},
        {ColourMode::ANSI16, true, 25, 80},     {ColourMode::ANSI16, false, 30, 90},
        {ColourMode::ANSI8, true, 25, 80},      {ColourMode::ANSI8, true, 26, 83},
        {ColourMode::MONO, true, 25, 80},       {ColourMode::MONO, false, 28, 84},
    };
    for (const Case& k : cases) {
        std::string what = "mode " + std::to_string(static_cast<int>(k.mode)) + " plain " +
                           std::to_string(k.plain_controls) + " " + std::to_string(k.columns) +
                           "x" + std::to_string(k.rows);
        Emulator emu(k.rows, k.columns);
        emu.write("\x1b[?7l");
        ScreenRenderer r(k.mode, true, k.plain_controls);
        r.set_terminal_size(k.rows, k.columns);
        TestFrame f;
        f.cells.fill(0x1720);
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        std::mt19937 rng(7);
        for (int step = 0; step < 120; ++step) {
            int changes = static_cast<int>(rng() % 12);
            for (int n = 0; n < changes; ++n) {
                int at = static_cast<int>(rng() % CELLS);
                int run = 1 + static_cast<int>(rng() % 16);
                auto attribute = static_cast<std::uint16_t>(rng() & 0xFF00);
                int kind = static_cast<int>(rng() % 3);
                for (int i = at; i < at + run && i < CELLS; ++i) {
                    std::uint16_t& cell = f.cells[i];
                    if (kind == 0) // colours only
                        cell = static_cast<std::uint16_t>(attribute | (cell & 0xFF));
                    else if (kind == 1) // glyph only
                        cell = static_cast<std::uint16_t>((cell & 0xFF00) | (rng() & 0xFF));
                    else
                        cell = static_cast<std::uint16_t>(rng() & 0xFFFF);
                    if (rng() % 4 == 0) ++i; // leave gaps of unchanged cells
                }
            }
            f.visible = rng() % 3 != 0;
            f.cursor_row = static_cast<int>(rng() % 25);
            f.cursor_column = static_cast<int>(rng() % 80);
            out.clear();
            r.render(f.frame(), out);
            emu.write(out);
            if (step % 10 != 9) continue;
            Emulator reference(k.rows, k.columns);
            reference.write("\x1b[?7l");
            ScreenRenderer fresh(k.mode, true, k.plain_controls);
            fresh.set_terminal_size(k.rows, k.columns);
            std::string full;
            fresh.render(f.frame(), full);
            reference.write(full);
            expect_same_terminal(emu, reference, k.rows, k.columns,
                                 what + " step " + std::to_string(step));
            if (f.visible) {
                EXPECT_EQ(emu.cursor().row, r.origin_row() + f.cursor_row) << what;
                EXPECT_EQ(emu.cursor().col, r.origin_column() + f.cursor_column) << what;
            }
        }
    }
}

// Each kind of cursor motion, chosen as the shortest, lands where it should.
TEST(TerminalRender, ShortestCursorMotions) {
    struct Case {
        bool plain_controls;
        int from_row, from_column, to_row, to_column;
        const char* motion;
    };
    const Case cases[] = {
        {false, 5, 10, 5, 11, "\x1b[C"},      // CUF 1
        {false, 5, 10, 5, 30, "\x1b[20C"},    // CUF n
        {false, 5, 10, 5, 9, "\x1b[D"},       // CUB 1
        {false, 5, 10, 5, 2, "\x1b[8D"},      // CUB n
        {true, 5, 10, 5, 8, "\b\b"},          // BS
        {false, 5, 10, 6, 10, "\x1b[B"},      // CUD 1
        {true, 5, 10, 7, 10, "\n\n"},         // LF
        {true, 5, 10, 12, 10, "\x1b[7B"},     // CUD n
        {false, 5, 10, 4, 10, "\x1bM"},       // RI
        {false, 5, 10, 2, 10, "\x1b[3A"},     // CUU n
        {true, 5, 60, 6, 0, "\n\r"},          // LF CR
        {true, 5, 60, 5, 1, "\r\x1b[C"},      // CR CUF
        {false, 5, 60, 6, 0, "\x1b[7H"},      // CUP, first column
        {false, 20, 70, 0, 0, "\x1b[H"},      // CUP, home
        {false, 20, 70, 3, 30, "\x1b[4;31H"}, // CUP
        {true, 5, 10, 6, 9, "\n\b"},
    };
    for (const Case& c : cases) {
        ScreenRenderer r(ColourMode::TRUECOLOR, false, c.plain_controls);
        Emulator emu(25, 80);
        TestFrame f;
        f.cells.fill(0x0720);
        f.visible = true;
        f.cursor_row = c.from_row;
        f.cursor_column = c.from_column;
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        f.cursor_row = c.to_row;
        f.cursor_column = c.to_column;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        EXPECT_EQ(out, c.motion) << c.from_row << "," << c.from_column << " -> " << c.to_row << ","
                                 << c.to_column;
        EXPECT_EQ(emu.cursor().row, c.to_row);
        EXPECT_EQ(emu.cursor().col, c.to_column);
    }
}

// The screen demo's highlight move: two 16-cell items swap colours, after a
// full frame that ended in the status line's colours. In each mode it is the
// text, one SGR per row and two motions (CUP, then down a line and back).
TEST(TerminalRender, HighlightMoveBytesPerMode) {
    struct Case {
        ColourMode mode;
        std::size_t bytes;
    };
    // The cursor rests on the highlighted item (hidden): the move starts
    // there and ends with a step back to the new one (CUB 16).
    const Case cases[] = {
        {ColourMode::TRUECOLOR, 32 + 30 + 31 + 6 + 5},
        {ColourMode::INDEXED256, 32 + 19 + 19 + 6 + 5},
        {ColourMode::ANSI16, 32 + 8 + 8 + 6 + 5},
        {ColourMode::ANSI8, 32 + 10 + 10 + 6 + 5},
    };
    for (const Case& c : cases) {
        ScreenRenderer r(c.mode, true, true);
        Emulator emu(25, 80);
        TestFrame f;
        f.cells.fill(0x17B1);
        std::fill(f.cells.end() - 80, f.cells.end(), 0x7020);
        for (int col = 32; col < 48; ++col) {
            f.cells[10 * 80 + col] = static_cast<std::uint16_t>(0x7000 | 'A');
            f.cells[11 * 80 + col] = static_cast<std::uint16_t>(0x1E00 | 'B');
        }
        f.cursor_row = 10;
        f.cursor_column = 32;
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        for (int col = 32; col < 48; ++col) {
            f.cells[10 * 80 + col] = static_cast<std::uint16_t>(0x1E00 | 'A');
            f.cells[11 * 80 + col] = static_cast<std::uint16_t>(0x7000 | 'B');
        }
        f.cursor_row = 11;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        EXPECT_EQ(out.size(), c.bytes)
            << static_cast<int>(c.mode) << " " << ::testing::PrintToString(out);
        if (c.mode == ColourMode::TRUECOLOR) expect_screen_matches(emu, f, 0, 0, "highlight");
    }
}

TEST(TerminalRender, HighlightMoveWritesOnlyTheTwoRows) {
    ScreenRenderer r(ColourMode::TRUECOLOR, false);
    TestFrame f;
    f.cells.fill(0x1720);
    for (int c = 30; c < 50; ++c) {
        f.cells[10 * 80 + c] = 0x7041; // highlighted item
        f.cells[11 * 80 + c] = 0x1F42;
    }
    std::string out;
    r.render(f.frame(), out);
    for (int c = 30; c < 50; ++c) {
        f.cells[10 * 80 + c] = 0x1F41;
        f.cells[11 * 80 + c] = 0x7042;
    }
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[11;31H"), 0u);
    EXPECT_NE(out.find("\x1b[12;31H"), std::string::npos);
    EXPECT_LT(out.size(), 120u);
}

TEST(TerminalRender, SmallTerminalGetsNoticeThenScreenOnEnlarge) {
    ScreenRenderer r(ColourMode::TRUECOLOR, true);
    r.set_terminal_size(11, 60); // one row short of the floor
    EXPECT_TRUE(r.below_floor());
    TestFrame f = sample_frame();
    std::string out;
    r.render(f.frame(), out);
    Emulator small(11, 60);
    small.write(out);
    bool found = false;
    for (int row = 0; row < 11; ++row)
        if (small.row_text(row).find("Terminal too small") != std::string::npos) found = true;
    EXPECT_TRUE(found);
    out.clear();
    r.render(f.frame(), out); // nothing new to say
    EXPECT_EQ(out, "");
    r.set_terminal_size(25, 80);
    Emulator big(25, 80);
    r.render(f.frame(), out);
    big.write(out);
    expect_screen_matches(big, f, 0, 0, "after enlarging");
}

// The margins of a larger terminal are black, around the screen and around
// the too-small notice, whether clearing paints the background or not; runs
// of one character go out as a repeat where the terminal has it.
TEST(TerminalRender, MarginsAreBlackAndRunsAreRepeated) {
    auto black = [](const VTermScreenCell& c) {
        return VTERM_COLOR_IS_RGB(&c.bg) && c.bg.rgb.red == 0 && c.bg.rgb.green == 0 &&
               c.bg.rgb.blue == 0;
    };
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce);
        frontend::TerminalFeatures features;
        features.erase_in_background = bce;
        features.repeat = true;
        ScreenRenderer r(ColourMode::TRUECOLOR, false, true, features);
        r.set_terminal_size(31, 100); // screen at rows 3-27, columns 10-89
        Emulator emu(31, 100);
        emu.write("\x1b[48;2;255;255;255m\x1b[2J"); // a white terminal
        TestFrame f;
        f.cells.fill(0x0720);
        for (int c = 0; c < 80; ++c)
            f.cells[5 * 80 + c] = 0x1F3D; // a row of '=' on blue
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        for (auto [row, col] : {std::pair{0, 0}, {30, 99}, {3, 5}, {15, 95}, {10, 40}})
            EXPECT_TRUE(black(emu.cell(row, col))) << row << "," << col;
        expect_screen_matches(emu, f, 3, 10, "black frame");
        EXPECT_NE(out.find("=\x1b[79b"), std::string::npos) << ::testing::PrintToString(out);
        if (bce) {
            EXPECT_LT(out.size(), 120u); // the black blanks are not written
        }

        r.set_terminal_size(10, 39);
        Emulator small(10, 39);
        small.write("\x1b[48;2;255;255;255m\x1b[2J");
        out.clear();
        r.render(f.frame(), out);
        small.write(out);
        for (auto [row, col] : {std::pair{0, 0}, {9, 38}, {5, 1}})
            EXPECT_TRUE(black(small.cell(row, col))) << "notice " << row << "," << col;
    }
}

// Blanks whose foreground alone differs are written in the colours at hand:
// "A", ten spaces of another foreground and "B" take a single colour change.
TEST(TerminalRender, BlanksKeepTheCurrentColours) {
    for (ColourMode mode : {ColourMode::INDEXED256, ColourMode::ANSI16, ColourMode::MONO}) {
        ScreenRenderer r(mode, false, true);
        Emulator emu(25, 80);
        TestFrame f;
        f.cells.fill(0x0720);
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        f.cells[5 * 80 + 10] = 0x1F41;
        for (int c = 11; c < 21; ++c)
            f.cells[5 * 80 + c] = 0x1E20;
        f.cells[5 * 80 + 21] = 0x1F42;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        std::size_t sgrs = 0;
        for (std::size_t at = out.find("m"); at != std::string::npos; at = out.find("m", at + 1))
            ++sgrs;
        EXPECT_LE(sgrs, 1u) << static_cast<int>(mode) << " " << ::testing::PrintToString(out);
        EXPECT_EQ(emu.row_text(5).substr(10, 12), "A          B");
    }
}

// Runs of a box character go out as one REP on a terminal that repeats any
// character, as copies on one that repeats only ASCII (tmux) or nothing
// (GNU screen); the emulator's screen is the frame either way.
TEST(TerminalRender, BoxRunsRepeatWhereTheTerminalRepeatsThem) {
    struct Case {
        frontend::RepeatTerminal terminal;
        bool box_repeated;
        bool ascii_repeated;
    };
    const Case cases[] = {
        {{true, false, false}, true, true},  // xterm: rep in terminfo
        {{false, true, false}, false, true}, // tmux
        {{true, true, false}, false, true},  // tmux under a TERM whose entry has rep
        {{true, false, true}, false, false}, // GNU screen
        {{false, false, false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.box_repeated) + " " +
                     ::testing::PrintToString(c.ascii_repeated));
        frontend::TerminalFeatures features;
        frontend::decide_repeat(c.terminal, &features);
        EXPECT_EQ(features.repeat_any, c.box_repeated);
        EXPECT_EQ(features.repeat, c.ascii_repeated);
        ScreenRenderer r(ColourMode::TRUECOLOR, false, true, features);
        Emulator emu(25, 80);
        TestFrame f;
        f.cells.fill(0x0720);
        for (int col = 2; col < 78; ++col) {
            f.cells[3 * 80 + col] = 0x1FCD; // a row of double lines
            f.cells[4 * 80 + col] = 0x1F2D; // and of '-'
        }
        f.cells[6 * 80 + 5] = f.cells[6 * 80 + 6] = 0x1FCD; // two: copies are shorter
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        expect_screen_matches(emu, f, 0, 0, "runs");
        EXPECT_EQ(out.find("\xe2\x95\x90\x1b[75b") != std::string::npos, c.box_repeated);
        EXPECT_EQ(out.find("-\x1b[75b") != std::string::npos, c.ascii_repeated);
        EXPECT_EQ(out.find("\xe2\x95\x90\x1b[1b"), std::string::npos);
    }
}

TEST(TerminalRender, LastColumnOfTerminalDoesNotScroll) {
    Emulator emu(25, 80);
    ScreenRenderer r(ColourMode::TRUECOLOR, false);
    TestFrame f = sample_frame();
    std::string out = "\x1b[?7l"; // the presenter turns auto-margins off
    r.render(f.frame(), out);
    f.cells[24 * 80 + 79] = 0x4F58;
    f.cells[24 * 80 + 78] = 0x4F59;
    r.render(f.frame(), out);
    emu.write(out);
    expect_screen_matches(emu, f, 0, 0, "bottom-right");
}

TEST(TerminalRender, CursorShapeAndVisibility) {
    struct Shape {
        int start, end, style;
    };
    // The input field's overwrite (6-7), insert (1-2) and moving (7-0) shapes
    // must look different; 0-7 is a full block.
    const Shape shapes[] = {{6, 7, 3},  {13, 14, 3}, {7, 7, 3}, {0, 7, 1}, {1, 7, 1}, {4, 7, 1},
                            {0, 15, 1}, {1, 2, 5},   {0, 0, 5}, {2, 4, 5}, {7, 0, 1}};
    for (const Shape& s : shapes)
        EXPECT_EQ(frontend::cursor_style_for(static_cast<std::uint8_t>(s.start),
                                             static_cast<std::uint8_t>(s.end)),
                  s.style)
            << s.start << "-" << s.end;
    ScreenRenderer r(ColourMode::TRUECOLOR, true, true);
    TestFrame f;
    f.cells.fill(0x0720);
    f.visible = true;
    f.cursor_row = 3;
    f.cursor_column = 4;
    std::string out;
    r.render(f.frame(), out);
    EXPECT_NE(out.find("\x1b[4;5H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    // Typing on the cursor's row: the cursor is not hidden for it.
    f.cells[3 * 80 + 4] = 0x0761;
    f.cursor_column = 5;
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(out, "a");
    f.cells[3 * 80 + 5] = 0x0762;
    f.cursor_column = 4;
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(out, "b\b\b");
    // A change elsewhere hides it while the cells are written.
    f.cells[7 * 80 + 4] = 0x0763;
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(out, "\x1b[?25l\x1b[4Bc\x1b[4A\b\x1b[?25h");
    out.clear();
    f.visible = false;
    r.render(f.frame(), out);
    EXPECT_EQ(out, "\x1b[?25l");
}

TEST(TerminalPalette, NearestFixedColoursOf256) {
    // The VGA palette on the cube and grey ramp of xterm's 256 colours.
    const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(frontend::xterm256_index(frontend::vga_colour(c)), expected[c]) << c;
    EXPECT_EQ(frontend::ansi_index(1), 4); // PC blue is ANSI blue (4)
    EXPECT_EQ(frontend::ansi_index(4), 1); // PC red is ANSI red (1)
    EXPECT_EQ(frontend::ansi_index(6), 3);
    EXPECT_EQ(frontend::ansi_index(14), 3);
}

TEST(TerminalPalette, ColourModeChoice) {
    struct Case {
        int colours;
        bool rgb;
        const char* colorterm;
        const char* setting;
        ColourMode mode;
        const char* no_color = nullptr;
        const char* xterm_version = nullptr;
        bool answers_256 = false;
    };
    const Case cases[] = {
        {256, false, nullptr, nullptr, ColourMode::INDEXED256},
        {256, false, "truecolor", nullptr, ColourMode::TRUECOLOR},
        {256, false, "24bit", nullptr, ColourMode::TRUECOLOR},
        {256, true, nullptr, nullptr, ColourMode::TRUECOLOR},
        {16, false, nullptr, nullptr, ColourMode::ANSI16},
        {8, false, nullptr, nullptr, ColourMode::ANSI8},
        {-1, false, "truecolor", nullptr, ColourMode::MONO},
        {256, false, "truecolor", "8", ColourMode::ANSI8},
        {8, false, nullptr, "truecolor", ColourMode::TRUECOLOR},
        {256, false, nullptr, "bogus", ColourMode::INDEXED256},
        // NO_COLOR (not empty) asks for none; the program's own setting still wins.
        {256, true, "truecolor", nullptr, ColourMode::MONO, "1"},
        {256, false, nullptr, nullptr, ColourMode::INDEXED256, ""},
        {256, false, nullptr, "16", ColourMode::ANSI16, "1"},
        // TERM=xterm says 8 colours; xterm itself and a terminal that answers
        // the colour query have 256.
        {8, false, nullptr, nullptr, ColourMode::INDEXED256, nullptr, "XTerm(379)"},
        {8, false, "truecolor", nullptr, ColourMode::TRUECOLOR, nullptr, "XTerm(379)"},
        {16, false, nullptr, nullptr, ColourMode::INDEXED256, nullptr, nullptr, true},
        {-1, false, nullptr, nullptr, ColourMode::MONO, nullptr, "XTerm(379)"},
    };
    for (const Case& c : cases) {
        frontend::ColourHints hints;
        hints.terminfo_colours = c.colours;
        hints.terminfo_rgb = c.rgb;
        hints.colorterm = c.colorterm;
        hints.setting = c.setting;
        hints.no_color = c.no_color;
        hints.xterm_version = c.xterm_version;
        hints.answers_colour_256 = c.answers_256;
        EXPECT_EQ(frontend::colour_mode_for(hints), c.mode)
            << c.colours << " " << (c.setting ? c.setting : "-") << " "
            << (c.no_color ? c.no_color : "-") << " " << (c.xterm_version ? "xterm" : "-");
    }
}

TEST(TerminalPalette, SgrPerMode) {
    struct Case {
        ColourMode mode;
        int from, to;
        const char* sgr;
    };
    const Case cases[] = {
        {ColourMode::TRUECOLOR, -1, 0x1F, "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
        {ColourMode::TRUECOLOR, 0x1F, 0x1E, "\x1b[38;2;255;255;85m"},
        {ColourMode::TRUECOLOR, 0x1F, 0x9F, "\x1b[48;2;85;85;255m"}, // bit 7: bright background
        {ColourMode::INDEXED256, -1, 0x4E, "\x1b[0;38;5;227;48;5;124m"},
        {ColourMode::ANSI16, -1, 0x9E, "\x1b[0;93;104m"},
        {ColourMode::ANSI8, -1, 0x1E, "\x1b[0;1;33;44m"},
        {ColourMode::ANSI8, 0x1E, 0x16, "\x1b[22m"},
        {ColourMode::ANSI8, 0x17, 0x97, ""}, // bright background shown dim: same look
        {ColourMode::MONO, -1, 0x70, "\x1b[0;7m"},
        {ColourMode::MONO, 0x07, 0x0F, "\x1b[1m"},
        {ColourMode::MONO, 0x07, 0x17, ""},
        // Only the side that changed, or a reset where that is shorter.
        {ColourMode::INDEXED256, 0x1E, 0x1F, "\x1b[38;5;231m"},
        {ColourMode::INDEXED256, 0x1E, 0x4E, "\x1b[48;5;124m"},
        {ColourMode::INDEXED256, 0x70, 0x1E, "\x1b[38;5;227;48;5;19m"},
        {ColourMode::ANSI16, 0x70, 0x7F, "\x1b[97m"},
        {ColourMode::ANSI16, 0x70, 0xF0, "\x1b[107m"},
        {ColourMode::ANSI8, 0x1F, 0x46, "\x1b[0;33;41m"}, // not 22;33;41
        {ColourMode::ANSI8, 0x1F, 0x47, "\x1b[22;41m"},
        {ColourMode::ANSI8, 0x1F, 0x17, "\x1b[22m"},
        {ColourMode::MONO, 0x0F, 0x70, "\x1b[0;7m"}, // not 22;7
        {ColourMode::MONO, 0x7F, 0x07, "\x1b[0m"},   // not 22;27
    };
    for (const Case& c : cases) {
        std::string out;
        frontend::append_sgr(c.mode, c.from, c.to, out);
        EXPECT_EQ(out, c.sgr) << static_cast<int>(c.mode) << " " << c.from << "->" << c.to;
    }
}

TEST(TerminalRender, MousePositionInDriverUnits) {
    ScreenRenderer r(ColourMode::TRUECOLOR, true);
    r.set_terminal_size(35, 100); // screen at rows 5-29, columns 10-89
    int x = 0, y = 0;
    r.driver_position(22, 11, &x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 48);
    r.driver_position(0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    r.driver_position(99, 34, &x, &y);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 192);
}

// ---- The Linux console's font ----

std::string glyph_of(const frontend::GlyphTable& t, unsigned char code) {
    return std::string(t[code].bytes, t[code].size);
}

TEST(ConsoleGlyphs, StandInsForWhatTheFontLacks) {
    // Without the font's map: what console-setup's fonts have stays, the rest stands in.
    const frontend::GlyphTable assumed = frontend::console_glyph_table({});
    const std::vector<char32_t> with_single_lines = {U'─', U'│', U'┌', U'┐', U'└', U'┘', U'►'};
    const frontend::GlyphTable single = frontend::console_glyph_table(with_single_lines);
    const frontend::GlyphTable ascii = frontend::console_glyph_table({U'é'}); // no box drawing
    struct Case {
        unsigned char code;
        const char *assumed, *single, *ascii;
    };
    const Case cases[] = {
        {0xC9, "╔", "┌", "+"}, {0xCD, "═", "─", "-"}, {0xB3, "│", "│", "|"},
        {0x10, "▶", "►", ">"}, {0xB2, "▒", "#", "#"}, {0x18, "↑", "^", "^"},
        {0x01, "o", "o", "o"}, {0x41, "A", "A", "A"}, {0x82, "é", "?", "é"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyph_of(assumed, c.code), c.assumed) << int(c.code);
        EXPECT_EQ(glyph_of(single, c.code), c.single) << int(c.code);
        EXPECT_EQ(glyph_of(ascii, c.code), c.ascii) << int(c.code);
    }
    // The renderer writes them.
    ScreenRenderer r(ColourMode::ANSI8, false);
    r.set_glyphs(ascii);
    TestFrame f;
    f.cells.fill(0xE1C9); // on a bright background
    std::string out;
    r.render(f.frame(), out);
    EXPECT_EQ(out.find("╔"), std::string::npos);
    EXPECT_NE(out.find("++++"), std::string::npos);
    // No SGR sets blinking (5) for the bright background.
    for (std::size_t at = out.find("\x1b["); at != std::string::npos;
         at = out.find("\x1b[", at + 1)) {
        std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::string params = ";" + out.substr(at + 2, end - at - 2) + ";";
        EXPECT_EQ(params.find(";5;"), std::string::npos) << ::testing::PrintToString(params);
    }
}

// ---- Terminals smaller than the page: the viewport ----

TEST(TerminalViewport, MovesOnlyAsFarAsTheFocusNeeds) {
    using frontend::Focus;
    using frontend::Viewport;
    struct Case {
        const char* what;
        Viewport view;
        Focus focus;
        bool centre;
        int top, left;
    };
    const Case cases[] = {
        {"inside: no move", {0, 0, 24, 80}, {23, 10, 5}, false, 0, 0},
        {"row 24 of 24 rows", {0, 0, 24, 80}, {24, 10, 5}, false, 1, 0},
        {"back to row 0", {1, 0, 24, 80}, {0, 10, 5}, false, 0, 0},
        {"below by three", {0, 0, 12, 40}, {14, 0, 1}, false, 3, 0},
        {"the item's text is seen too", {0, 0, 20, 60}, {5, 50, 20}, false, 0, 10},
        {"wider than the view: its start", {0, 20, 20, 40}, {5, 10, 60}, false, 0, 10},
        {"left of the view", {0, 30, 20, 40}, {5, 2, 4}, false, 0, 2},
        {"no focus: stays", {2, 5, 20, 60}, {-1, 0, 1}, false, 2, 5},
        {"centred", {0, 0, 12, 40}, {12, 38, 4}, true, 6, 20},
        {"centred, kept on the page", {0, 0, 12, 40}, {24, 79, 1}, true, 13, 40},
    };
    for (const Case& c : cases) {
        Viewport v = c.centre ? frontend::viewport_centre(c.view, c.focus)
                              : frontend::viewport_follow(c.view, c.focus);
        EXPECT_EQ(v.top, c.top) << c.what;
        EXPECT_EQ(v.left, c.left) << c.what;
    }
    // A new size keeps the view on the page.
    Viewport v = frontend::viewport_sized({13, 40, 12, 40}, 24, 80);
    EXPECT_EQ(v.top, 1);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.rows, 24);
    // The focus runs over the item's text, marked letter included.
    TestFrame f;
    f.cells.fill(0x1F20);
    const std::uint16_t item[] = {0x70 ^ 0xF8, 0x70, 0x70, 0x70, 0x1F};
    for (int i = 0; i < 5; ++i)
        f.cells[3 * 80 + 10 + i] = static_cast<std::uint16_t>(item[i] << 8 | 'x');
    f.cursor_row = 3;
    f.cursor_column = 10;
    Focus focus = frontend::frame_focus(f.frame(), 40);
    EXPECT_EQ(focus.row, 3);
    EXPECT_EQ(focus.width, 4);
    // A text cursor on blanks (an empty field, the end of a line) is its cell.
    f.cursor_row = 5;
    focus = frontend::frame_focus(f.frame(), 40);
    EXPECT_EQ(focus.width, 1);
}

// A page whose every row is distinct: row r holds the letter 'A' + r.
TestFrame lettered_frame() {
    TestFrame f;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            f.cells[r * 80 + c] =
                static_cast<std::uint16_t>(((r % 7) + 1) << 12 | 0x0F00 | ('A' + r));
    return f;
}

// The emulated terminal's glyph at (row, column) is the page's at (top + row,
// left + column), except the marker corners.
void expect_view_shows(const Emulator& emu, const TestFrame& f, int top, int left, int rows,
                       int columns, const char* what) {
    int mismatches = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if ((r == 0 || r == rows - 1) && (c == 0 || c >= columns - 2)) continue;
            std::uint16_t cell = f.cells[(top + r) * 80 + left + c];
            char32_t want = text::cp437_to_unicode(static_cast<unsigned char>(cell));
            if (emu.glyph(r, c) != want && ++mismatches <= 3)
                ADD_FAILURE() << what << ": terminal cell " << r << "," << c;
        }
}

TEST(TerminalRender, EightyByTwentyFourFollowsTheFocusAndScrollsItsLines) {
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce);
        frontend::TerminalFeatures features;
        features.erase_in_background = bce;
        ScreenRenderer r(ColourMode::TRUECOLOR, false, true, features);
        r.set_terminal_size(24, 80);
        Emulator emu(24, 80);
        TestFrame f = lettered_frame();
        f.cursor_row = 5;
        f.cursor_column = 10;
        std::string out;
        r.render(f.frame(), out);
        emu.write(out);
        expect_view_shows(emu, f, 0, 0, 24, 80, "rows 0-23");
        EXPECT_EQ(emu.cursor().row, 5);
        EXPECT_EQ(emu.cursor().col, 10);
        // Down to row 23: no move. To row 24: rows 1-24, by one scroll of the lines.
        f.cursor_row = 23;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        EXPECT_EQ(r.view().top, 0);
        f.cursor_row = 24;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        EXPECT_EQ(r.view().top, 1);
        EXPECT_NE(out.find("\x1b"
                           "D"),
                  std::string::npos)
            << ::testing::PrintToString(out);
        EXPECT_LT(out.size(), bce ? 260u : 360u) << ::testing::PrintToString(out);
        expect_view_shows(emu, f, 1, 0, 24, 80, "rows 1-24");
        EXPECT_EQ(emu.cursor().row, 23); // the terminal's last row shows page row 24
        EXPECT_EQ(emu.cursor().col, 10);
        // Back up to row 0: one reverse index.
        f.cursor_row = 0;
        out.clear();
        r.render(f.frame(), out);
        emu.write(out);
        EXPECT_NE(out.find("\x1bM"), std::string::npos);
        expect_view_shows(emu, f, 0, 0, 24, 80, "rows 0-23 again");
        // A click on the terminal's row 10 is page row 10 again.
        int x = 0, y = 0;
        r.driver_position(3, 10, &x, &y);
        EXPECT_EQ(y, 80);
    }
}

TEST(TerminalRender, HiddenEdgesShowMarkersAndClicksMapThroughTheView) {
    ScreenRenderer r(ColourMode::TRUECOLOR, false);
    r.set_terminal_size(20, 60);
    Emulator emu(20, 60);
    TestFrame f = lettered_frame();
    f.cursor_row = 2;
    f.cursor_column = 2;
    std::string out;
    r.render(f.frame(), out);
    emu.write(out);
    EXPECT_EQ(emu.glyph(19, 59), U'↓');
    EXPECT_EQ(emu.glyph(19, 58), U'→');
    EXPECT_EQ(emu.glyph(0, 59), U'A'); // nothing above
    EXPECT_TRUE(emu.cell(19, 59).attrs.reverse || emu.cell(19, 59).bg.rgb.red == 0xAA);
    f.cursor_row = 24;
    f.cursor_column = 79;
    out.clear();
    r.render(f.frame(), out);
    emu.write(out);
    EXPECT_EQ(r.view().top, 5);
    EXPECT_EQ(r.view().left, 20);
    EXPECT_EQ(emu.glyph(0, 59), U'↑');
    EXPECT_EQ(emu.glyph(19, 0), U'←');
    EXPECT_EQ(emu.glyph(19, 59), U'Y'); // the focus itself is never covered
    expect_view_shows(emu, f, 5, 20, 20, 60, "bottom-right view");
    int x = 0, y = 0;
    r.driver_position(0, 0, &x, &y);
    EXPECT_EQ(x, 20 * 8);
    EXPECT_EQ(y, 5 * 8);
    // Blank black cells beyond an edge are no content: no marker.
    TestFrame blank;
    blank.cells.fill(0x0720);
    blank.cells[0] = 0x1F41;
    ScreenRenderer b(ColourMode::TRUECOLOR, false);
    b.set_terminal_size(24, 80);
    Emulator e2(24, 80);
    out.clear();
    b.render(blank.frame(), out);
    e2.write(out);
    EXPECT_EQ(e2.glyph(23, 79), U' ');
}

TEST(TerminalRender, ResizeCentresTheViewOnTheFocusAndTopLeftAlignmentHasNoMargin) {
    ScreenRenderer r(ColourMode::TRUECOLOR, false);
    r.set_terminal_size(25, 80);
    TestFrame f = lettered_frame();
    f.cursor_row = 20;
    f.cursor_column = 70;
    std::string out;
    r.render(f.frame(), out);
    r.set_terminal_size(12, 40);
    out.clear();
    r.render(f.frame(), out);
    EXPECT_EQ(r.view().top, 13); // centred (14) and kept on the page
    EXPECT_EQ(r.view().left, 40);
    ScreenRenderer t(ColourMode::TRUECOLOR, false);
    t.set_alignment(frontend::Alignment::TOP_LEFT);
    t.set_terminal_size(31, 100);
    EXPECT_EQ(t.origin_row(), 0);
    EXPECT_EQ(t.origin_column(), 0);
    EXPECT_EQ(frontend::alignment_setting("top-left"), frontend::Alignment::TOP_LEFT);
    EXPECT_EQ(frontend::alignment_setting(nullptr), frontend::Alignment::CENTRE);
    EXPECT_EQ(frontend::alignment_setting("middle"), frontend::Alignment::CENTRE);
}

// ---- The presenter itself, on a pseudo-terminal ----

class TerminalPresenter : public ::testing::Test {
  protected:
    // The terminal type the presenter is made for.
    virtual const char* terminal_type() const { return "xterm-256color"; }
    void SetUp() override {
        const char* term = std::getenv("TERM");
        saved_term_ = term ? term : "";
        setenv("TERM", terminal_type(), 1);
        unsetenv("MENU_COLOURS");
        unsetenv("COLORTERM");
        unsetenv("XTERM_VERSION");
        unsetenv("NO_COLOR");
        termios modes{};
        cfmakeraw(&modes);
        modes.c_lflag |= ICANON | ECHO | ISIG; // as a shell leaves it
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, &modes, &size), 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        reader_ = std::thread([this] { read_master(); });
        pc::pc_reset();
        presenter_ = frontend::make_terminal_presenter_on(ttyname(slave_));
        ASSERT_NE(presenter_, nullptr);
    }
    void TearDown() override {
        presenter_.reset();
        frontend::terminal_reset();
        stop_ = true;
        reader_.join();
        close(master_);
        close(slave_);
        setenv("TERM", saved_term_.c_str(), 1);
    }
    // The terminal side: reads all the presenter writes, so it never blocks;
    // answers the device attributes query, once, with answer_.
    void read_master() {
        char buf[8192];
        bool answered = false;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buf, static_cast<std::size_t>(n));
            if (!answered && !answer_.empty() && received_.find("\x1b[c") != std::string::npos) {
                answered = true;
                if (write(master_, answer_.data(), answer_.size()) < 0) break;
            }
        }
    }
    // What the presenter wrote since the last call (once it has gone quiet).
    std::string output() {
        std::size_t seen = static_cast<std::size_t>(-1);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::lock_guard<std::mutex> lock(mutex_);
            if (received_.size() == seen) break;
            seen = received_.size();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        std::string s;
        s.swap(received_);
        return s;
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    tcflag_t local_modes() {
        termios t{};
        tcgetattr(slave_, &t);
        return t.c_lflag;
    }
    std::vector<std::uint16_t> take_keys() {
        std::vector<std::uint16_t> keys;
        std::uint16_t k;
        while (pc::keyboard_take(&k))
            keys.push_back(k);
        return keys;
    }

    int master_ = -1, slave_ = -1;
    std::unique_ptr<pc::Presenter> presenter_;
    std::thread reader_;
    std::mutex mutex_;
    std::string received_;
    std::string answer_; // set before the first frame
    std::string saved_term_;
    std::atomic<bool> stop_{false};
};

TEST_F(TerminalPresenter, TakesTerminalPresentsAndGivesItBack) {
    // Until the first frame the terminal is untouched, so that usage text
    // and option errors print normally and stay after the exit.
    EXPECT_TRUE(local_modes() & ICANON);
    EXPECT_EQ(output(), "");
    termios shell{};
    tcgetattr(slave_, &shell);
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    EXPECT_FALSE(local_modes() & (ICANON | ECHO | ISIG)); // raw: Ctrl-C is a key
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_FALSE(raw.c_oflag & ONLCR); // a line feed goes out as it is
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    std::string out = output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos); // alternate screen
    Emulator emu(25, 80);
    emu.write(out);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            std::uint16_t cell = f.cells[r * 80 + c];
            ASSERT_EQ(emu.glyph(r, c), text::cp437_to_unicode(static_cast<unsigned char>(cell)));
        }
    presenter_->present(f.frame());
    EXPECT_EQ(output(), ""); // nothing changed, nothing written
    presenter_.reset();
    out = output();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos);
    // The shell's modes exactly as they were.
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_iflag, shell.c_iflag);
    EXPECT_EQ(after.c_oflag, shell.c_oflag);
    EXPECT_EQ(after.c_lflag, shell.c_lflag);
    EXPECT_EQ(after.c_cflag, shell.c_cflag);
}

// The terminal reports the mouse only once the program uses it (resets the
// driver); before, and after the program, the terminal's own selection works.
TEST_F(TerminalPresenter, MouseIsReportedOnlyWhileTheProgramUsesIt) {
    const char* const reporting[] = {"\x1b[?1000h", "\x1b[?1002h", "\x1b[?1006h"};
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    presenter_->wait_input(0);
    std::string out = output();
    for (const char* on : reporting)
        EXPECT_EQ(out.find(on), std::string::npos) << on;
    pc::mouse_driver_reset(); // int 33h AX=0, as the program does with -m
    presenter_->wait_input(0);
    out = output();
    for (const char* on : reporting)
        EXPECT_NE(out.find(on), std::string::npos) << on;
    presenter_->present(f.frame());
    EXPECT_EQ(output(), ""); // once
    // Lent to a shell and taken back: on again.
    presenter_->suspend();
    EXPECT_NE(output().find("\x1b[?1000l"), std::string::npos);
    presenter_->resume();
    EXPECT_NE(output().find("\x1b[?1006h"), std::string::npos);
    presenter_.reset();
    EXPECT_NE(output().find("\x1b[?1000l"), std::string::npos);
}

TEST_F(TerminalPresenter, KeysArriveAsKeyWordsAndNoneIsLost) {
    EXPECT_FALSE(presenter_->wait_input(0));
    type("a\x03\x1b[A\x1b[1;5P");
    EXPECT_TRUE(presenter_->wait_input(1000));
    EXPECT_EQ(take_keys(),
              (std::vector<std::uint16_t>{0x1E61, 0x2E03, pc::KEY_UP, pc::KEY_CTRL_F1}));
    // A paste longer than the BIOS buffer: delivered in turns, in order.
    std::string paste(40, 'x');
    type(paste);
    std::vector<std::uint16_t> got;
    for (int turn = 0; turn < 20 && got.size() < paste.size(); ++turn) {
        presenter_->wait_input(200);
        for (std::uint16_t k : take_keys())
            got.push_back(k);
    }
    EXPECT_EQ(got, std::vector<std::uint16_t>(40, 0x2D78));
}

TEST_F(TerminalPresenter, LoneEscComesAfterTheDelay) {
    type("\x1b");
    EXPECT_TRUE(presenter_->wait_input(-1));
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{pc::KEY_ESC});
    // An Esc-prefixed sequence is one key, not Esc and letters.
    type("\x1bOB");
    EXPECT_TRUE(presenter_->wait_input(-1));
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{pc::KEY_DOWN});
}

TEST_F(TerminalPresenter, ClickReadAtOnceIsSeenPressedThenReleased) {
    EXPECT_EQ(pc::mouse_driver_buttons(), 3);
    type("\x1b[<0;13;7M\x1b[<0;13;7m");
    EXPECT_TRUE(presenter_->wait_input(1000));
    EXPECT_EQ(pc::mouse_button_state(), 1);
    EXPECT_EQ(pc::mouse_x(), 96); // column 12
    EXPECT_EQ(pc::mouse_y(), 48); // row 6
    EXPECT_TRUE(presenter_->wait_input(1000));
    EXPECT_EQ(pc::mouse_button_state(), 0);
}

TEST_F(TerminalPresenter, SuspendLendsTerminalAndResumeRepaints) {
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    output();
    presenter_->suspend();
    EXPECT_NE(output().find("\x1b[?1049l"), std::string::npos);
    EXPECT_TRUE(local_modes() & ICANON);
    presenter_->resume();
    EXPECT_FALSE(local_modes() & ICANON);
    std::string out = output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    Emulator emu(25, 80);
    emu.write(out);
    EXPECT_EQ(emu.glyph(24, 79), text::cp437_to_unicode(static_cast<unsigned char>(f.cells[1999])));
}

TEST_F(TerminalPresenter, ResizeCentresOrShowsNotice) {
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    output();
    winsize small{1, 1, 0, 0};
    ioctl(master_, TIOCSWINSZ, &small);
    raise(SIGWINCH); // the kernel sends it to the terminal's own process group only
    presenter_->wait_input(50);
    output();
    small = winsize{10, 30, 0, 0};
    ioctl(master_, TIOCSWINSZ, &small);
    raise(SIGWINCH);
    type("a");
    presenter_->wait_input(100);
    Emulator narrow(10, 30);
    narrow.write(output());
    bool notice = false;
    for (int r = 0; r < 10; ++r)
        notice = notice || narrow.row_text(r).find("Terminal too small") != std::string::npos;
    EXPECT_TRUE(notice);
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{}); // not typed into a hidden screen
    winsize big{31, 100, 0, 0};
    ioctl(master_, TIOCSWINSZ, &big);
    raise(SIGWINCH);
    EXPECT_TRUE(presenter_->wait_input(200));
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{0x1E61}); // kept, not lost
    Emulator wide(31, 100);
    wide.write(output());
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(wide.glyph(3 + r, 10 + c),
                      text::cp437_to_unicode(static_cast<unsigned char>(f.cells[r * 80 + c])));
}

// A terminal that tells no size (0x0) is taken as 80x24, said once at the end.
TEST_F(TerminalPresenter, ZeroSizeIsTakenAsEightyByTwentyFour) {
    winsize none{0, 0, 0, 0};
    ioctl(master_, TIOCSWINSZ, &none);
    TestFrame f = lettered_frame();
    presenter_->present(f.frame());
    raise(SIGWINCH); // told again: still one line at the end
    presenter_->wait_input(50);
    Emulator emu(24, 80);
    emu.write(output());
    expect_view_shows(emu, f, 0, 0, 24, 80, "0x0");
    testing::internal::CaptureStderr();
    presenter_.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "menu: the terminal did not tell its size (0x0); it was taken as 80x24\n");
}

TEST_F(TerminalPresenter, OnlyOneAtATime) {
    EXPECT_EQ(frontend::make_terminal_presenter_on(ttyname(slave_)), nullptr);
    EXPECT_EQ(frontend::make_terminal_presenter_on("/nonexistent/tty"), nullptr);
}

// A terminal type that cannot be used is named in the one line that says so.
TEST(TerminalType, UnusableTypesAreNamed) {
    struct Case {
        const char* term; // null: unset
        const char* says;
    };
    const Case cases[] = {
        {"dumb", "TERM=dumb cannot place the cursor"},
        {"no-such-terminal-type", "TERM=no-such-terminal-type is a terminal type terminfo"},
        {nullptr, "TERM is not set"},
        {"", "TERM is not set"},
    };
    const char* saved = std::getenv("TERM");
    const std::string saved_term = saved ? saved : "";
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        if (c.term)
            setenv("TERM", c.term, 1);
        else
            unsetenv("TERM");
        std::string why;
        EXPECT_EQ(frontend::make_terminal_presenter_on(ttyname(slave), &why), nullptr);
        EXPECT_EQ(why.find(c.says), 0u) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
    setenv("TERM", "xterm-256color", 1);
    std::string why = "untouched";
    EXPECT_NE(frontend::make_terminal_presenter_on(ttyname(slave), &why), nullptr);
    EXPECT_EQ(why, "");
    frontend::terminal_reset();
    std::string none;
    EXPECT_EQ(frontend::make_terminal_presenter_on("/nonexistent/tty", &none), nullptr);
    EXPECT_EQ(none, "no terminal to show the menu on");
    close(master);
    close(slave);
    if (saved)
        setenv("TERM", saved_term.c_str(), 1);
    else
        unsetenv("TERM");
}

TEST(TerminalProbe, AnswersAreTakenOutAndKeysKeptHoweverTheReadsSplitThem) {
    struct Case {
        std::string input;
        bool colour_255, attributes;
        std::string keys;
    };
    const Case cases[] = {
        {"\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b[?64;1;9c", true, true, ""},
        {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?6c", true, true, ""}, // ended by ST
        {"\x1b[?1;2c", false, true, ""},                                 // no colour answer
        {"\x1b]4;1;rgb:0/0/0\x07", false, false, ""},                    // another colour
        {"a\x1b]4;255;rgb:0/0/0\x07"
         "b\x1b[?6cc",
         true, true, "abc"},                        // keys around them
        {"\x1b[A\x1b", false, false, "\x1b[A\x1b"}, // keys, a lone Esc last
        {"\x1b[?25h", false, false, "\x1b[?25h"},   // not an answer
        {"\x1b[?6", false, false, ""},              // cut off for good: dropped
        {"\x1b]4;255;" + std::string(300, 'x') + "q", false, false,
         std::string(300 + 8 - frontend::MAX_PROBE_ANSWER, 'x') + "q"}, // never ended
        {"", false, false, ""},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {c.input.size() + 1, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(::testing::PrintToString(c.input) + " in pieces of " +
                         std::to_string(piece));
            frontend::ProbeReplies replies;
            std::string keys;
            for (std::size_t at = 0; at < c.input.size(); at += piece)
                frontend::take_probe_answers(replies, std::string_view(c.input).substr(at, piece),
                                             keys);
            frontend::release_probe_partial(replies, keys);
            EXPECT_EQ(replies.colour_255, c.colour_255);
            EXPECT_EQ(replies.attributes, c.attributes);
            EXPECT_EQ(keys, c.keys);
        }
}

// TERM=xterm says 8 colours; a terminal that answers the colour query for
// colour 255 gets the 256-colour palette, one that does not the 8 colours.
class UnderstatedTerminal : public TerminalPresenter {
  protected:
    const char* terminal_type() const override { return "xterm"; }
    // Presents a yellow-on-blue frame; what went to the terminal.
    std::string present_colours() {
        TestFrame f;
        f.cells.fill(0x1E41);
        presenter_->present(f.frame());
        presenter_->wait_input(100);
        return output();
    }
};

TEST_F(UnderstatedTerminal, ThatReportsColour255GetsThe256Palette) {
    answer_ = std::string("\x1b]4;255;rgb:eeee/eeee/eeee\x07") + "q\x1b[?64;1c";
    const std::string out = present_colours();
    EXPECT_NE(out.find("38;5;227;48;5;19"), std::string::npos);
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{0x1071}); // typed during the query
}

TEST_F(UnderstatedTerminal, ThatAnswersOnlyTheAttributesKeepsItsEightColours) {
    answer_ = "\x1b[?64;1c";
    EXPECT_NE(present_colours().find("1;33;44"), std::string::npos);
}

TEST_F(UnderstatedTerminal, ThatAnswersNothingKeepsItsEightColours) {
    EXPECT_NE(present_colours().find("1;33;44"), std::string::npos);
    // Answers that come late are not typed as keys.
    type("\x1b]4;255;rgb:eeee/eeee/eeee\x07");
    type("\x1b[?64;1cx");
    presenter_->wait_input(200);
    EXPECT_EQ(take_keys(), std::vector<std::uint16_t>{0x2D78});
    type("\x1b]4;1;x\x07");
    presenter_->wait_input(100);
    EXPECT_NE(take_keys(), std::vector<std::uint16_t>{}); // afterwards, input is input
}

} // namespace

namespace {

// A terminal that answers the pixel query for kitty graphics gets graphics
// frames as pictures, and text frames as cells again.
TEST_F(TerminalPresenter, KittyTerminalGetsPicturesInGraphicsMode) {
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    output();
    type("\x1b_Gi=31;OK\x1b\\x\x1b[?62;22c"); // the answers, with a key typed between
    std::vector<std::uint8_t> pixels(640 * 480, 1);
    pc::Frame g = f.frame();
    g.pixels = pixels.data();
    presenter_->present(g);
    std::string out = output();
    EXPECT_NE(out.find("\x1b_Gi=31,s=1,v=1,a=q"), std::string::npos); // asked
    EXPECT_NE(out.find("\x1b_Ga=T,f=100,i=1,c=80,r=25,C=1,q=2"), std::string::npos);
    presenter_->wait_input(0);
    EXPECT_EQ(take_keys(), (std::vector<std::uint16_t>{0x2D78}));
    presenter_->present(g);
    EXPECT_EQ(output(), ""); // the same picture: nothing written
    presenter_->present(f.frame());
    out = output();
    EXPECT_NE(out.find("\x1b_Ga=d,d=I,i=1,q=2"), std::string::npos); // the picture removed
    Emulator emu(25, 80);
    emu.write(out); // the whole screen drawn again
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(emu.glyph(r, c), text::cp437_to_unicode(static_cast<unsigned char>(
                                           f.cells[static_cast<std::size_t>(r * 80 + c)])));
}

// A terminal that lists sixel graphics in its device attributes gets
// graphics frames as sixel images drawn for its cell size over the text
// cells, short of its last row (which would scroll it): a terminal of 25 rows
// shows the last screen row as text cells. Without a cell size it gets text
// cells only.
TEST_F(TerminalPresenter, SixelTerminalGetsImagesInGraphicsMode) {
    struct Case {
        const char* name;
        winsize size;
        std::string head; // the image's start; empty: no image
    };
    const Case cases[] = {
        {"26 rows of 8x16", {26, 80, 640, 416}, "\x1bP0;1;0q\"1;1;640;400#1;2"},
        {"25 rows", {25, 80, 640, 400}, "\x1bP0;1;0q\"1;1;640;384#1;2"},
        {"cells of 10x20", {30, 100, 1000, 600}, "\x1bP0;1;0q\"1;1;800;500#1;2"},
        {"no cell size", {30, 100, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        stop_ = false;
        SetUp();
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &c.size), 0);
        TestFrame f = sample_frame();
        presenter_->present(f.frame());
        output();
        type("\x1b[?62;4;22c");
        std::vector<std::uint8_t> pixels(640 * 480, 1);
        for (int x = 0; x < 640; ++x) // a line in the last text row
            pixels[static_cast<std::size_t>((24 * 16 + 8) * 640 + x)] = 15;
        pc::Frame g = f.frame();
        g.pixels = pixels.data();
        presenter_->present(g);
        std::string out = output();
        EXPECT_NE(out.find("\x1b[c"), std::string::npos); // asked
        std::size_t image = out.find("\x1bP");
        if (c.head.empty()) {
            EXPECT_EQ(image, std::string::npos);
        } else {
            ASSERT_NE(image, std::string::npos);
            EXPECT_EQ(out.compare(image, c.head.size(), c.head), 0);
            // Placed at the screen's top-left cell, the cursor kept around it.
            char place[32];
            std::snprintf(place, sizeof place,
                          "\x1b"
                          "7\x1b[?25l\x1b[%d;%dH\x1bP",
                          (c.size.ws_row - 25) / 2 + 1, (c.size.ws_col - 80) / 2 + 1);
            EXPECT_NE(out.find(place), std::string::npos);
            EXPECT_EQ(out.compare(out.size() - 4, 4,
                                  "\x1b\\\x1b"
                                  "8"),
                      0);
        }
        EXPECT_NE(out.find("\xe2\x94\x80"), std::string::npos); // the cells: the line as ─
        presenter_->present(g);
        EXPECT_EQ(output(), ""); // the same picture: nothing written
    }
}

// A click on a picture scaled to a small terminal means the pixel shown
// there, not a cell of the text view.
TEST_F(TerminalPresenter, ClickOnAScaledPictureIsItsPixel) {
    winsize small{24, 60, 480, 384}; // kitty scales the 80x25 cells to 60x19
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    output();
    type("\x1b_Gi=31;OK\x1b\\\x1b[?62c");
    std::vector<std::uint8_t> pixels(640 * 480, 1);
    pc::Frame g = f.frame();
    g.pixels = pixels.data();
    presenter_->present(g);
    ASSERT_NE(output().find("c=60,r=19"), std::string::npos);
    type("\x1b[<0;31;5M"); // the cell at column 30, row 4 (from 0)
    EXPECT_TRUE(presenter_->wait_input(1000));
    EXPECT_EQ(pc::mouse_x(), 61 * 640 / 120);
    EXPECT_EQ(pc::mouse_y(), 9 * 400 / 38);
}

// A resize while the program waits: the picture comes back at its new place
// and scale within the same wait, without a key or a new frame; a terminal
// too small for the screen gets it scaled to fit.
TEST_F(TerminalPresenter, ResizeSendsThePictureAgainWithinTheWait) {
    struct Case {
        const char* name;
        const char* answer;
        winsize before, after;
        std::string again; // what the picture sent again starts with
        int row, column;   // where it is placed (1-based)
    };
    const Case cases[] = {
        {"sixel, larger",
         "\x1b[?62;4;22c",
         {26, 80, 640, 416},
         {30, 90, 720, 480},
         "\x1bP0;1;0q\"1;1;640;400",
         3,
         6},
        {"sixel, smaller",
         "\x1b[?62;4;22c",
         {26, 80, 640, 416},
         {20, 60, 480, 320},
         "\x1bP0;1;0q\"1;1;480;300",
         1,
         1},
        {"kitty, larger",
         "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
         {25, 80, 640, 400},
         {31, 100, 800, 496},
         "\x1b_Ga=T,f=100,i=1,c=80,r=25,",
         4,
         11},
        {"kitty, smaller",
         "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
         {25, 80, 640, 400},
         {24, 60, 480, 384},
         "\x1b_Ga=T,f=100,i=1,c=60,r=19,",
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        stop_ = false;
        SetUp();
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &c.before), 0);
        TestFrame f = sample_frame();
        presenter_->present(f.frame());
        output();
        type(c.answer);
        std::vector<std::uint8_t> pixels(640 * 480, 1);
        pc::Frame g = f.frame();
        g.pixels = pixels.data();
        presenter_->present(g);
        ASSERT_NE(output().find(c.again.substr(0, 4)), std::string::npos);
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &c.after), 0);
        raise(SIGWINCH);
        EXPECT_FALSE(presenter_->wait_input(100)); // no key comes
        std::string out = output();
        std::size_t image = out.find(c.again);
        ASSERT_NE(image, std::string::npos) << ::testing::PrintToString(out.substr(0, 200));
        char place[32];
        std::snprintf(place, sizeof place, "\x1b[%d;%dH", c.row, c.column);
        EXPECT_LT(out.rfind(place, image), image);
        // The same frame after it sends nothing more.
        presenter_->present(g);
        EXPECT_EQ(output(), "");
    }
}

// Inside tmux the pixel query is DA1 alone: tmux would take the kitty
// query's APC string as the pane title. The title is pushed when the
// terminal is taken and popped when it is given back.
TEST_F(TerminalPresenter, InsideTmuxOnlyDeviceAttributesAreAsked) {
    setenv("TMUX", "tmux-socket,1,0", 1);
    TestFrame f = sample_frame();
    presenter_->present(f.frame());
    std::string out = output();
    EXPECT_NE(out.find("\x1b[22;0t"), std::string::npos);
    type("\x1b[?62;22c");
    std::vector<std::uint8_t> pixels(640 * 480, 1);
    pc::Frame g = f.frame();
    g.pixels = pixels.data();
    presenter_->present(g);
    out = output();
    unsetenv("TMUX");
    EXPECT_NE(out.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
    frontend::terminal_reset();
    EXPECT_NE(output().find("\x1b[23;0t"), std::string::npos);
}

} // namespace

namespace {

// The menu program on a pseudo-terminal of the given size, its output read
// into a terminal emulator: what a screen reader sees.
class ProgramOnTerminal {
  public:
    ProgramOnTerminal(int rows, int columns, const std::string& definition) : emu_(rows, columns) {
        dir_ = std::filesystem::temp_directory_path() /
               ("menu_reader_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "t.dat") << definition;
        const std::string program = MENU_BINARY_DIR "/menu";
        const std::string file = (dir_ / "t.dat").string();
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            unsetenv("MENU_HEADLESS_KEYS");
            unsetenv("MENU_PRESENTER");
            unsetenv("MENU_COLOURS");
            unsetenv("MENU_LOCKDOWN");
            execl(program.c_str(), program.c_str(), "-f", file.c_str(), nullptr);
            _exit(127);
        }
        if (master_ >= 0) fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~ProgramOnTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool started() const { return pid_ > 0 && master_ >= 0; }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The text from the terminal's cursor to the end of its row.
    std::string at_cursor() const {
        VTermPos p = emu_.cursor();
        return emu_.row_text(p.row).substr(static_cast<std::size_t>(p.col));
    }
    // Reads the program's output until the text at the cursor starts with
    // the words (up to 10 s); true when it does.
    bool cursor_reaches(const std::string& words) {
        return pump_until([&] { return at_cursor().compare(0, words.size(), words) == 0; });
    }
    // The exit status once the program has ended (up to 10 s); -1 if not.
    int exit_status() {
        int result = -1;
        pump_until([&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            pid_ = -1;
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        });
        return result;
    }
    const Emulator& emulator() const { return emu_; }

  private:
    // Reads the program's output until done() holds or 10 s have passed on
    // the clock: once the program has let go of the terminal every poll
    // returns at once, so a count of polls would be no time at all.
    template <class Done> bool pump_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            pump(10);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
        }
    }
    // Takes what the program wrote, waiting up to wait_ms for it to write.
    void pump(int wait_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return;
        char buf[8192];
        ssize_t n;
        bool read_any = false;
        while ((n = read(master_, buf, sizeof buf)) > 0) {
            emu_.write(std::string(buf, static_cast<std::size_t>(n)));
            read_any = true;
        }
        // A hang-up with nothing to read: the wait the poll did not do.
        if (!read_any) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    }

    Emulator emu_;
    std::filesystem::path dir_;
    int master_ = -1;
    pid_t pid_ = -1;
};

} // namespace

// The terminal's own cursor rests on the current item's first character
// after every move, hidden or not, and on the message box's text while one
// waits, in an 80x24 terminal whose view follows it to row 24 and back.
TEST(ScreenReader, TerminalCursorRestsOnTheCurrentItemAfterEveryMove) {
    if (access(MENU_BINARY_DIR "/menu", X_OK) != 0) GTEST_SKIP() << "menu is not built";
    ProgramOnTerminal run(24, 80, R"(menu main at 0,10 dims 25,40 border single hotkey F2 nowhere
item "Row one" at 1,2 return 1
item "Row eight" at 8,2 return 8
item "Right of it" at 8,20 return 9
item "Row twenty-three" at 23,2 return 23
item "Row twenty-four" at 24,2 return 24
)");
    ASSERT_TRUE(run.started());
    struct Step {
        const char* key;
        const char* item;
        int terminal_row;
    };
    const Step steps[] = {
        {"", "Row one", 1},
        {"\x1b[B", "Row eight", 8},
        {"\x1b[C", "Right of it", 8},
        {"\x1b[D", "Row eight", 8},
        {"\x1b[B", "Row twenty-three", 23},
        {"\x1b[B", "Row twenty-four", 23}, // the view is rows 1-24 now
        {"\x1b[A", "Row twenty-three", 22},
        {"\x1b[5~", "Row one", 0}, // PgUp: row 1 is in view, the view stays
        {"\x1b[6~", "Row twenty-four", 23},
        {"\x1bOQ", "error: can not find menu: nowhere", 10}, // F2: a message box
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        run.type(s.key);
        EXPECT_TRUE(run.cursor_reaches(s.item)) << "at the cursor: " << run.at_cursor();
        EXPECT_EQ(run.emulator().cursor().row, s.terminal_row);
    }
    run.type("x"); // the box goes, and the menu ends as a failed hotkey makes it
    EXPECT_EQ(run.exit_status(), 254);
}
