// Sixel images of pictures, for terminals with sixel graphics.
//
// The image is one DCS string: "ESC P 0;1;0 q" (pixels left unset keep what
// is under them; the raster attributes set a 1:1 pixel aspect), the raster
// attributes "1;1;width;height", the colour numbers the picture holds as
// colour registers 0-15 in RGB percent (the VGA palette, rounded to whole
// percent), then bands
// of six pixel rows ("-" between them, the last one partial when the height
// is no multiple of six), each band one pass per colour it holds ("$" between
// passes) with runs of four or more equal sixels compressed ("!count"), and
// ST ("ESC \") at the end.
#pragma once

#include <string>
#include <vector>

#include "frontend/picture.h"

namespace frontend {

// The largest image side this encoder writes.
inline constexpr int SIXEL_MAX_SIDE = 4096;

// The picture pixel each of `target` image pixels along one side shows, for
// a side of `source` pixels: the nearest pixel, except that a picture of
// whole 8x16 cells (cell 8 or 16, source a multiple of it) shrunk keeps
// whole glyph rows and columns, leaving out first those at a cell's edges
// (which the font keeps blank), so text stays legible.
std::vector<int> scaled_positions(int source, int target, int cell);
// The picture scaled to width x height that way.
Picture scaled_picture(const Picture& picture, int width, int height);

// Appends the picture as a sixel image of width x height pixels (the picture
// scaled to it by scaled_positions).
// 0, or -1 when the picture or the size is not usable (nothing appended).
int append_sixel_picture(const Picture& picture, int width, int height, std::string& out);

} // namespace frontend
