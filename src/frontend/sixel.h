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

#include "frontend/picture.h"

namespace frontend {

// The largest image side this encoder writes.
inline constexpr int SIXEL_MAX_SIDE = 4096;

// Appends the picture as a sixel image of width x height pixels (the picture
// scaled to it, each pixel taking the colour of the nearest picture pixel).
// 0, or -1 when the picture or the size is not usable (nothing appended).
int append_sixel_picture(const Picture& picture, int width, int height, std::string& out);

} // namespace frontend
