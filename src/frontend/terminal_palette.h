// Colours of the PC text screen on a terminal: the VGA palette, the colour
// capability a terminal has, and the SGR sequences that set an attribute.
#pragma once

#include <cstdint>
#include <string>

namespace frontend {

// How a terminal is told colours, from the best to the least.
enum class ColourMode : std::uint8_t {
    TRUECOLOR,  // 24-bit RGB: the exact VGA palette
    INDEXED256, // xterm 256 colours: the nearest fixed colours of the cube and grey ramp
    ANSI16,     // 8 colours plus 8 bright ones (90-97, 100-107)
    ANSI8,      // 8 colours; a bright foreground is shown bold, a bright background dim
    MONO,       // no colour: bold and reverse video
};

struct Rgb {
    std::uint8_t r, g, b;
};

// The VGA colour of a PC colour number (0-15).
Rgb vga_colour(int pc_colour);
// The nearest of the fixed xterm colours 16-255 (they do not depend on the
// terminal's configured 16-colour palette).
int xterm256_index(Rgb colour);
// ANSI colour number (0-7: 1 is red) of a PC colour's low three bits (1 is blue).
int ansi_index(int pc_colour);

// What tells a terminal's colours: terminfo, the environment, a query.
struct ColourHints {
    int terminfo_colours = -1;
    bool terminfo_rgb = false;           // the RGB or Tc flag
    const char* colorterm = nullptr;     // COLORTERM
    const char* setting = nullptr;       // MENU_COLOURS
    const char* no_color = nullptr;      // NO_COLOR
    const char* xterm_version = nullptr; // XTERM_VERSION: xterm itself, which has 256
    bool answers_colour_256 = false;     // the terminal answered a query for colour 255
};

// The mode for a terminal: the setting (MENU_COLOURS: "truecolor", "256",
// "16", "8" or "mono") wins, then NO_COLOR (not empty: mono). Otherwise, for
// a terminal with colours, COLORTERM "truecolor"/"24bit" or the terminfo RGB
// flag give true colour, and 256 colours come from terminfo, from xterm
// (whose usual TERM=xterm entry says 8) or from the terminal's answer to a
// colour query; else the terminfo colour count decides.
ColourMode colour_mode_for(const ColourHints& hints);

// Whether two cells look the same in a mode: equal, or both blank (a space,
// NUL or 0xFF shows no foreground) on a background that looks the same.
bool cells_look_alike(ColourMode mode, std::uint16_t a, std::uint16_t b);

// Appends the SGR sequence that changes the terminal from attribute `from`
// (-1: unknown, so everything is set afresh) to attribute `to`. Bit 7 of an
// attribute is a bright background, never blinking. Only the parts that
// change are set, or everything after a reset where that is shorter; nothing
// is appended when the two look the same.
void append_sgr(ColourMode mode, int from, int to, std::string& out);

} // namespace frontend
