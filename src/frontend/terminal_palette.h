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

// The mode for a terminal: the setting (MENU_COLOURS: "truecolor", "256",
// "16", "8" or "mono") wins; otherwise COLORTERM "truecolor"/"24bit" or the
// terminfo RGB flag give true colour, else the terminfo colour count decides.
ColourMode colour_mode_for(int terminfo_colours, bool terminfo_rgb, const char* colorterm,
                           const char* setting);

// Appends the SGR sequence that changes the terminal from attribute `from`
// (-1: unknown, so everything is set afresh) to attribute `to`. Bit 7 of an
// attribute is a bright background, never blinking. Only the parts that
// change are set, or everything after a reset where that is shorter; nothing
// is appended when the two look the same.
void append_sgr(ColourMode mode, int from, int to, std::string& out);

} // namespace frontend
