// The kit's text: fonts built from the video ROM, text colours, characters
// and texts drawn on the drawing page, and the clipping rectangle.
//
// A glyph is drawn as a whole 8x16 cell: set bits in the foreground colour,
// clear bits in the background colour. Pixels outside the display, and with
// clipping on outside the clipping rectangle, are not drawn.
#pragma once

#include <cstdint>

namespace gx {

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;
constexpr int FONT_GLYPHS = 256;
// The video BIOS selector of its 8x16 character set (int 10h AX=1130h, BH).
constexpr std::uint8_t ROM_FONT_8X16 = 0x06;

// A font record: 256 glyphs of 16 rows, bit 7 the leftmost pixel.
struct Font {
    bool built;
    int height;
    std::uint8_t glyphs[FONT_GLYPHS * GLYPH_HEIGHT];
};

// Builds the font from the ROM set the video BIOS names for the selector;
// GX_NO_FONT when the BIOS gives no 16-line set there.
int font_build_rom(Font& font, std::uint8_t selector);
// The font later text is drawn with; the record must outlive its use.
int font_make_current(const Font* font);
// Clears the record; it stops being the current font.
int font_release(Font& font);

int set_text_colours(int foreground, int background);
int draw_char(unsigned char c, int x, int y);
// The characters of a NUL-terminated text side by side from (x, y).
int draw_text(const char* text, int x, int y);
// Clipping rectangle (x1, y1)-(x2, y2), half-open, and clipping on or off.
int set_text_clip(int x1, int y1, int x2, int y2);
int text_clip_on(bool on);

// The record of drawn text beside a page (pc::display_page_text): 80x25
// cells, attribute << 8 | character where a whole glyph was drawn at the
// cell, 0 where not. Fills and partial glyphs clear the cells they touch;
// lines leave them (text under a frame's line is still that text); copies
// carry the cells they cover wholly.
// Clears the cells the pixel rectangle touches (clipped to the screen).
void text_record_clear(std::uint16_t* record, long long x1, long long y1, long long x2,
                       long long y2);
// The record of the rectangle (already clipped) from one record to another;
// a null from clears.
void text_record_copy(const std::uint16_t* from, std::uint16_t* to, int x1, int y1, int x2, int y2);

void text_reset();

} // namespace gx
