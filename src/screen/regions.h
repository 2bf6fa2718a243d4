// Saved rectangles of the screen.
//
// A window laid over the screen keeps the cells it covers in a ScreenRegion;
// restore_region puts them back (in one step, through the hidden page).
#pragma once

#include <cstdint>

#include "pc/memory.h"
#include "screen/text_screen.h"

namespace screen {

// A saved rectangle of the screen.
struct ScreenRegion {
    std::int16_t row, col, width, height; // in cells
    Cell* cells;                          // the saved cells row after row, or null
    pc::FarPtr image; // graphics mode: descriptor of the kit's buffer of the pixels, or 0
    // The rectangle `cells` was saved from: the part of row/col/width/height
    // that lies on the 80x25 screen. restore_region puts back exactly these
    // cells (and pixels) even if row/col/width/height changed since.
    std::int16_t cells_width, cells_height;
    std::int16_t cells_row, cells_col;
};

// Reads the cells under the region's rectangle, clipped to the 80x25 screen,
// into a newly allocated `cells` buffer (replacing one it had), and with an
// `image` its pixels into that buffer at the same place. The region owns the
// cells: release with free_region_cells. Nothing is saved (cells null, gives
// 0) when no part of the rectangle is on the screen; -1 when there is no
// memory.
int save_region(ScreenRegion& region);
// Releases the saved cells (cells becomes null). Safe on an empty region.
void free_region_cells(ScreenRegion& region);

// Puts the saved cells (and image) back; gives 0. The region keeps its buffers.
int restore_region(const ScreenRegion& region);
// A window's screen restore: unless `nosave`, restore_region on the saved
// region, then the saved cursor state is put back. Gives 0.
int restore_saved_screen(const ScreenRegion& saved_region, const CursorState& saved_cursor,
                         bool nosave);

} // namespace screen
