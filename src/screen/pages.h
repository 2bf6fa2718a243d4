// Screen save and restore, the hidden-page technique and the timer wait.
//
// A window laid over the screen keeps the cells it covers in a ScreenRegion;
// restore_region puts them back. With USEPAGE1 on, a drawing operation first
// copies page 0 to page 1 and shows page 1, draws on page 0 out of view and
// then shows page 0 again, so the change appears in one step. The page copy
// goes through the video BIOS with USEINT10 on, otherwise by memory copy.
#pragma once

#include <cstdint>

#include "screen/text_screen.h"

namespace menus {
struct Menu;
}

namespace screen {

// A saved rectangle of the screen.
struct ScreenRegion {
    std::int16_t row, col, width, height; // in cells
    Cell* cells;                          // the saved cells row after row, or null
    void* image;                          // graphics mode: the kit's pixel buffer, or null
    // Size of the rectangle `cells` was saved from; restore_region puts back
    // exactly that many cells even if row/col/width/height changed since.
    std::int16_t cells_width, cells_height;
};

// Reads the width x height cells under the region's rectangle into a newly
// allocated `cells` buffer (replacing one it had). The region owns it:
// release with free_region_cells. Nothing is saved (cells null, gives 0) for
// an empty rectangle; -1 when there is no memory.
int save_region(ScreenRegion& region);
// Releases the saved cells (cells becomes null). Safe on an empty region.
void free_region_cells(ScreenRegion& region);

// Puts the saved cells (and image) back; gives 0. The region keeps its buffers.
int restore_region(const ScreenRegion& region);
// A menu's screen restore: unless `nosave`, restore_region on the saved
// region, then the saved cursor state is put back. Gives 0.
int restore_menu_screen(const ScreenRegion& saved_region, const CursorState& saved_cursor,
                        bool nosave);
// The same for a menu record: its saved_region and saved_cursor, unless its
// style has MENU_NOSAVE.
int restore_menu_screen(const menus::Menu& menu);

// With USEPAGE1 on: copy the screen to page 1 and show it / show page 0 again.
void begin_hidden_update();
void end_hidden_update();

// Screen segment of the memory copy: B800h for a colour display, B000h for
// monochrome (from the colour_display setting).
std::uint16_t screen_segment();
// Copies the 2000 cells of text page 0 to page 1.
void copy_page0_to_page1(std::uint16_t segment);

// Returns after n ticks of the BIOS timer (about 18.2 a second); n <= 0
// returns at once. A wait across midnight still ends.
void wait_ticks(std::int16_t n);

// Whether this build can show the graphics screen (it has no graphics kit or
// window presenter yet).
bool graphics_available();
// Graphics-mode set-up and teardown: 0 or an exit code 5-9.
int graphics_setup();
void graphics_teardown();

void pages_reset();

} // namespace screen
