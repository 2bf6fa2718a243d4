// The shown screen as a picture of colour numbers, and PNG files of it.
//
// Both modes give a 640-pixel-wide picture: graphics mode the 640x480 frame
// buffer as the display shows it (pointer included), text mode the text page
// drawn with the video ROM's 8x16 font, one cell per 8x16 pixels (640x400).
// Text mode follows the terminal presenter: attribute bit 7 is a bright
// background, never blinking, and the hardware cursor is drawn, steady, in
// the cell's foreground colour over the scan lines of its shape. Colours are
// the exact VGA palette of the PC's 16 colour numbers.
//
// PNG files are written with libpng's simplified API as 16-colour paletted
// images and read back as colour numbers (golden-image tests).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/presenter.h"

namespace frontend {

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;
constexpr int PICTURE_WIDTH = pc::GRAPHICS_WIDTH;
constexpr int TEXT_PICTURE_HEIGHT = pc::SCREEN_ROWS * GLYPH_HEIGHT;
constexpr int GRAPHICS_PICTURE_HEIGHT = pc::GRAPHICS_HEIGHT;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // colour numbers 0-15, row after row
};

// The picture of a frame: its pixels in graphics mode, else its text page
// drawn with the font (256 glyphs of 16 bytes, CP437 order, bit 7 leftmost).
void picture_from_frame(const pc::Frame& frame, std::span<const std::uint8_t> font, Picture& out);
// The same with the video ROM's font.
void picture_from_frame(const pc::Frame& frame, Picture& out);

// Draws one cell's glyph (character, attribute) at pixel (x, y) of the picture.
void draw_glyph(Picture& picture, int x, int y, std::uint8_t character, std::uint8_t attribute,
                std::span<const std::uint8_t> font);

// 0xAARRGGBB of a colour number (opaque).
std::uint32_t picture_argb(int colour);
// The colour number of an exact VGA colour (0xRRGGBB; the top byte is not
// looked at), or -1.
int picture_colour(std::uint32_t rgb);

// Writes the picture as a 16-colour PNG. 0, or -1 with *error saying why.
int write_png(const char* path, const Picture& picture, std::string* error);
// The same picture as a PNG in memory (appended to out), its palette only the
// colours it uses. 0, or -1 with *error.
int png_bytes(const Picture& picture, std::string& out, std::string* error);
// Reads PNG bytes (at most 4096 pixels a side) the same way.
int read_png_bytes(std::string_view bytes, Picture& out, std::string* error);
// Reads a PNG whose colours are all VGA palette colours into colour numbers.
// 0, or -1 with *error (unreadable, not a PNG, a colour outside the palette).
int read_png(const char* path, Picture& out, std::string* error);

// The first pixel where two pictures differ, as "x,y: a != b", or "" when
// they are equal (a size difference is reported too).
std::string picture_difference(const Picture& a, const Picture& b);

} // namespace frontend
