// Colours of the PC text screen on a terminal.
#include "frontend/terminal_palette.h"

#include <cstring>

namespace frontend {

namespace {

// Maps PC text attributes (foreground in the low four bits, background in the high four) to the
// terminal's SGR sequences, in a colour mode that colour_mode_for picks from the hints it is
// given. look_of reduces an attribute to what the mode can really show, and both append_sgr and
// cells_look_alike compare those reduced looks, so attributes that differ only in something the
// mode drops count as equal. The colours come from this table, indexed by PC colour number; no
// state is kept between calls, so the caller passes in the attribute now in force.
constexpr Rgb VGA[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

int distance(Rgb a, int r, int g, int b) {
    int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

// Weighted brightness scaled by 1000 to stay in integers; good only for comparing two colours.
int luma(int pc_colour) {
    Rgb c = VGA[pc_colour & 15];
    return 299 * c.r + 587 * c.g + 114 * c.b;
}

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// The parameters that set one side (foreground or background) in a mode.
void append_colour(ColourMode mode, bool background, int pc_colour, std::string& out) {
    switch (mode) {
    case ColourMode::TRUECOLOR: {
        Rgb c = VGA[pc_colour];
        out += background ? "48;2;" : "38;2;";
        append_number(out, c.r);
        out += ';';
        append_number(out, c.g);
        out += ';';
        append_number(out, c.b);
        break;
    }
    case ColourMode::INDEXED256:
        out += background ? "48;5;" : "38;5;";
        append_number(out, xterm256_index(VGA[pc_colour]));
        break;
    case ColourMode::ANSI16:
        // Colours 8-15 use the bright ranges from 90 and 100: light red, 12, as foreground gives
        // 90 + 1 = 91.
        append_number(out, (pc_colour & 8 ? (background ? 100 : 90) : (background ? 40 : 30)) +
                               ansi_index(pc_colour));
        break;
    case ColourMode::ANSI8:
        append_number(out, (background ? 40 : 30) + ansi_index(pc_colour));
        break;
    case ColourMode::MONO: break;
    }
}

// What a terminal of the mode shows for an attribute, as comparable parts.
struct Look {
    int fg, bg;
    bool bold, reverse;
};

Look look_of(ColourMode mode, int attr) {
    int fg = attr & 15, bg = (attr >> 4) & 15;
    switch (mode) {
    // Bold stands in for a bright foreground; a bright background loses its intensity, so 0x87
    // looks the same as 0x07.
    case ColourMode::ANSI8: return {fg & 7, bg & 7, (fg & 8) != 0, false};
    // Reverse is chosen by brightness: 0x70 (black on grey) is reversed, 0x1F (white on blue) is
    // bold only, and equal colours stay unreversed.
    case ColourMode::MONO: return {0, 0, (fg & 8) != 0 || bg == 15, luma(bg) > luma(fg)};
    default: return {fg, bg, false, false};
    }
}

} // namespace

Rgb vga_colour(int pc_colour) {
    return VGA[pc_colour & 15];
}

// The search starts at 16 because terminals let users redefine the first 16 entries. Brown (170,
// 85, 0) is nearest to cube levels 175, 95, 0, so 16 + 3*36 + 1*6 = 130.
int xterm256_index(Rgb colour) {
    int best = 16, best_d = 1 << 30;
    for (int i = 0; i < 216; ++i) {
        int d = distance(colour, CUBE_LEVELS[i / 36], CUBE_LEVELS[i / 6 % 6], CUBE_LEVELS[i % 6]);
        if (d < best_d) best = 16 + i, best_d = d;
    }
    // The grey ramp must be strictly nearer to beat the cube: for (170, 170, 170), level 168 beats
    // cube level 175 and gives 248.
    for (int i = 0; i < 24; ++i) {
        int level = 8 + 10 * i;
        int d = distance(colour, level, level, level);
        if (d < best_d) best = 232 + i, best_d = d;
    }
    return best;
}

// PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap:
// blue 1 becomes 4, brown 6 becomes 3. The intensity bit is dropped and left to the caller.
int ansi_index(int pc_colour) {
    return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

ColourMode colour_mode_for(const ColourHints& hints) {
    struct Named {
        const char* name;
        ColourMode mode;
    };
    static constexpr Named NAMES[] = {
        {"truecolor", ColourMode::TRUECOLOR},
        {"24bit", ColourMode::TRUECOLOR},
        {"256", ColourMode::INDEXED256},
        {"16", ColourMode::ANSI16},
        {"8", ColourMode::ANSI8},
        {"mono", ColourMode::MONO},
    };
    // The match is exact and case-sensitive; an unknown name falls through to the other hints.
    if (hints.setting)
        for (const Named& n : NAMES)
            if (std::strcmp(hints.setting, n.name) == 0) return n.mode;
    if (hints.no_color && *hints.no_color) return ColourMode::MONO;
    const char* colorterm = hints.colorterm;
    const int colours = hints.terminfo_colours;
    // Tested before COLORTERM, which therefore cannot give colour to a type whose terminfo has
    // fewer than 8 colours or, at -1, no count.
    if (colours < 8 && !hints.terminfo_rgb) return ColourMode::MONO;
    if (hints.terminfo_rgb) return ColourMode::TRUECOLOR;
    if (colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourMode::TRUECOLOR;
    if (colours >= 256 || (hints.xterm_version && *hints.xterm_version) || hints.answers_colour_256)
        return ColourMode::INDEXED256;
    if (colours >= 16) return ColourMode::ANSI16;
    return ColourMode::ANSI8;
}

// Cells hold the character in the low byte and the attribute in the high one. In truecolor 0x0720
// and 0x0F00 are alike: both blank on black.
bool cells_look_alike(ColourMode mode, std::uint16_t a, std::uint16_t b) {
    if (a == b) return true;
    auto blank = [](std::uint16_t cell) {
        const unsigned char c = cell & 0xFF;
        return c == 0x00 || c == 0x20 || c == 0xFF;
    };
    if (!blank(a) || !blank(b)) return false;
    const Look la = look_of(mode, a >> 8), lb = look_of(mode, b >> 8);
    // What a blank shows: the background, or in mono whether it is reversed.
    return mode == ColourMode::MONO ? la.reverse == lb.reverse : la.bg == lb.bg;
}

// A negative from means the terminal's state is unknown and forces the full reset form. In ANSI8,
// going from 0x07 to 0x1F changes bold and background only, so "1;44" is sent rather than
// "0;1;37;44".
void append_sgr(ColourMode mode, int from, int to, std::string& out) {
    Look want = look_of(mode, to);
    auto add = [](std::string& params, const char* p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    auto add_colour = [mode](std::string& params, bool background, int pc_colour) {
        if (!params.empty()) params += ';';
        append_colour(mode, background, pc_colour, params);
    };
    // Everything set afresh after a reset.
    std::string reset = "0";
    if (want.bold) add(reset, "1");
    if (want.reverse) add(reset, "7");
    if (mode != ColourMode::MONO) {
        add_colour(reset, false, want.fg);
        add_colour(reset, true, want.bg);
    }
    std::string params = reset;
    if (from >= 0) {
        // Only what changed, unless the reset says it in fewer bytes (as "0"
        // does for "22;27").
        Look have = look_of(mode, from);
        std::string changes;
        if (have.bold != want.bold) add(changes, want.bold ? "1" : "22");
        if (have.reverse != want.reverse) add(changes, want.reverse ? "7" : "27");
        if (mode != ColourMode::MONO) {
            if (have.fg != want.fg) add_colour(changes, false, want.fg);
            if (have.bg != want.bg) add_colour(changes, true, want.bg);
        }
        // Different attributes can share one look; then nothing is written.
        if (changes.empty()) return;
        if (changes.size() <= reset.size()) params = changes;
    }
    out += "\x1b[";
    out += params;
    out += 'm';
}

} // namespace frontend
