// Saved rectangles of the screen: save, release and restore.
#include "screen/regions.h"

#include <cstdlib>

#include "base/settings.h"
#include "screen/input.h"
#include "screen/pages.h"

namespace screen {

int save_region(ScreenRegion& region) {
    free_region_cells(region);
    if (region.width <= 0 || region.height <= 0) return 0;
    std::size_t count =
        static_cast<std::size_t>(region.width) * static_cast<std::size_t>(region.height);
    Cell* cells = static_cast<Cell*>(std::calloc(count, sizeof(Cell)));
    if (!cells) return -1;
    for (std::int16_t r = 0; r < region.height; ++r)
        screen_read_cells(cells +
                              static_cast<std::size_t>(r) * static_cast<std::size_t>(region.width),
                          static_cast<std::int16_t>(region.row + r), region.col, region.width);
    region.cells = cells;
    region.cells_width = region.width;
    region.cells_height = region.height;
    return 0;
}

void free_region_cells(ScreenRegion& region) {
    std::free(region.cells);
    region.cells = nullptr;
    region.cells_width = 0;
    region.cells_height = 0;
}

int restore_region(const ScreenRegion& region) {
    bool mouse = base::settings().USEMOUSE != 0;
    if (mouse) mouse_hide();
    begin_hidden_update();
    if (region.cells) {
        // The saved size, when known, bounds what is read from the buffer.
        std::int16_t width = region.cells_width > 0 ? region.cells_width : region.width;
        std::int16_t height = region.cells_height > 0 ? region.cells_height : region.height;
        for (std::int16_t r = 0; r < height && width > 0; ++r)
            screen_write_cells(region.cells +
                                   static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                               static_cast<std::int16_t>(region.row + r), region.col, width);
    }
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
