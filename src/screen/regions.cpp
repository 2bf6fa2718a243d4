// Saved rectangles of the screen: save, release and restore.
#include "screen/regions.h"

#include <algorithm>
#include <cstdlib>

#include "base/settings.h"
#include "screen/graphics_mode.h"
#include "screen/input.h"
#include "screen/pages.h"

namespace screen {

namespace {

// The part [start, start + length) of 0..limit - 1, as its first index and
// length; the length is 0 when nothing of it is inside.
struct Span {
    int start, length;
};

Span clip(int start, int length, int limit) {
    const int first = std::max(start, 0);
    const int end = std::min(start + std::max(length, 0), limit);
    return end > first ? Span{first, end - first} : Span{first, 0};
}

} // namespace

int save_region(ScreenRegion& region) {
    free_region_cells(region);
    // Only what lies on the screen can be saved: a rectangle of any size
    // costs at most one screen of cells (and of pixels).
    const Span rows = clip(region.row, region.height, SCREEN_ROWS);
    const Span cols = clip(region.col, region.width, SCREEN_COLUMNS);
    if (rows.length == 0 || cols.length == 0) return 0;
    if (region.image) save_image(region.image, rows.start, cols.start, cols.length, rows.length);
    const std::size_t count = static_cast<std::size_t>(rows.length * cols.length);
    Cell* cells = static_cast<Cell*>(std::calloc(count, sizeof(Cell)));
    if (!cells) return -1;
    for (int r = 0; r < rows.length; ++r)
        screen_read_cells(cells + static_cast<std::size_t>(r * cols.length),
                          static_cast<std::int16_t>(rows.start + r),
                          static_cast<std::int16_t>(cols.start),
                          static_cast<std::int16_t>(cols.length));
    region.cells = cells;
    region.cells_row = static_cast<std::int16_t>(rows.start);
    region.cells_col = static_cast<std::int16_t>(cols.start);
    region.cells_width = static_cast<std::int16_t>(cols.length);
    region.cells_height = static_cast<std::int16_t>(rows.length);
    return 0;
}

void free_region_cells(ScreenRegion& region) {
    std::free(region.cells);
    region.cells = nullptr;
    region.cells_width = 0;
    region.cells_height = 0;
    region.cells_row = 0;
    region.cells_col = 0;
}

int restore_region(const ScreenRegion& region) {
    bool mouse = base::settings().USEMOUSE != 0;
    if (mouse) mouse_hide();
    // Exactly the rectangle that was saved goes back: its cells and the
    // pixels saved with them.
    const std::int16_t row = region.cells_row, col = region.cells_col;
    const std::int16_t width = region.cells_width, height = region.cells_height;
    begin_hidden_update_cells(row, col, width, height);
    if (region.cells) {
        for (std::int16_t r = 0; r < height && width > 0; ++r)
            screen_write_cells(region.cells +
                                   static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                               static_cast<std::int16_t>(row + r), col, width);
    }
    if (region.image) restore_image(region.image, row, col, width, height);
    end_hidden_update();
    if (mouse) mouse_show();
    return 0;
}

int restore_saved_screen(const ScreenRegion& saved_region, const CursorState& saved_cursor,
                         bool nosave) {
    if (nosave) return 0;
    restore_region(saved_region);
    screen_set_cursor_state(saved_cursor);
    return 0;
}

} // namespace screen
