// The kit's display control and drawing: the display type, graphics mode on
// and off, the shown and the drawing page, colours, line patterns, fills and
// rectangles.
//
// Coordinates are pixels on the 640x480 display; a rectangle (x1, y1)-(x2, y2)
// covers x1 <= x < x2 and y1 <= y < y2, so the rectangle of the cells from
// (row, col), width w and height h is (col*8, row*16)-((col+w)*8, (row+h)*16).
// Drawing is clipped to the display and goes to the drawing page.
#pragma once

#include <cstdint>

namespace gx {

// The one display type the kit drives: VGA 640x480 in 16 colours.
constexpr int DISPLAY_VGA_640X480X16 = 7;

// Line patterns: bit 15 is the first pixel of a line, set bits are drawn in
// the drawing colour, clear bits leave the pixel as it was.
constexpr std::uint16_t LINE_SOLID = 0xFFFF;
constexpr std::uint16_t LINE_DASHED = 0xF0F0;
constexpr std::uint16_t LINE_NONE = 0x0000;

// Rectangle modes: bit 0 the outline, bit 1 the fill.
constexpr int RECT_OUTLINE = 1;
constexpr int RECT_FILL = 2;
constexpr int RECT_FILLED = RECT_OUTLINE | RECT_FILL;

constexpr int FILL_HOLLOW = 0;
constexpr int FILL_SOLID = 1;

// GX_SUCCESS for DISPLAY_VGA_640X480X16, GX_BAD_DISPLAY for anything else.
int select_display(int type);
int selected_display();
// On: the display in graphics mode (int 10h mode 12h), page 0 shown and drawn
// on; needs a selected display. Off: back to text mode 3.
int display_on(bool on);
// Page 0 or 1.
int show_page(int page);
int set_drawing_page(int page);
int drawing_page();
// The drawing page's pixels (640x480 colour numbers).
std::uint8_t* drawing_surface();

// Colours 0-15; others give GX_BAD_ARGUMENT and change nothing.
int set_colour(int colour);
int set_background(int colour);
// Width in pixels (1-8, drawn inward from the rectangle's edge) and pattern.
int set_line(int width, std::uint16_t pattern);
int set_fill(int style, int colour);
// Draws (x1, y1)-(x2, y2) on the drawing page: the fill in the fill colour,
// then the outline in the drawing colour with the line pattern. Corners may
// come in either order; an empty rectangle draws nothing.
int draw_rectangle(int x1, int y1, int x2, int y2, int mode);

void graphics_reset();

} // namespace gx
