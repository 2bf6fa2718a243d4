// Graphics mode on a character terminal: each 8x16-pixel cell of the 640x480
// screen becomes the text cell (a CP437 character in two colours) that shows
// it best, so the terminal presenter draws it with its usual renderer.
//
// A cell whose pixels are exactly the glyph of the text layer's cell (the
// shadow page the frame carries) is that cell: text, and everything drawn as
// characters, comes out exact. Text comes first after it too: the kit's
// record of the text it drew (frame.drawn_text), any glyph the pixels are in
// two colours, the recorded text under a frame's line. A frame's solid
// outline takes the double forms, a dashed one the single forms. A cell drawn with thin lines of one colour
// (frames are pixel rectangles, their lines at a cell's edge) becomes the
// box-drawing character with the same arms, an arm being a line that goes on
// into the neighbouring cell. Any other cell (an image) becomes
// the font's glyph nearest to it in two colours: its most frequent colour
// and the most frequent of the rest.
// The glyphs tried are the drawing ones (symbols, shades, box-drawing and
// block characters); a line a pixel off still finds its box character, and
// a thin line never vanishes into a blank. The 25 text rows are shown (pixel rows 0-399); the
// 80 pixel rows below them hold no text cell.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/presenter.h"

namespace frontend {

using CellPage = std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>;

// The page is read without the mouse pointer (frame.page_pixels, when the
// frame has it): the terminal's own pointer stands for it.
// Fills out with the text cells of a graphics frame (frame.pixels not null),
// using the font (256 glyphs x 16 bytes, CP437 order, bit 7 leftmost). Gives
// the number of cells that are not exactly their shadow cell.
int graphics_cells(const pc::Frame& frame, std::span<const std::uint8_t> font, CellPage& out);
// The same with the video ROM's font.
int graphics_cells(const pc::Frame& frame, CellPage& out);

} // namespace frontend
