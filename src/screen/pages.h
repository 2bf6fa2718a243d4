// The hidden-page technique and the page copy.
//
// With USEPAGE1 on, a drawing operation first copies page 0 to page 1 and
// shows page 1, draws on page 0 out of view and then shows page 0 again, so
// the change appears in one step. The page copy goes through the video BIOS
// with USEINT10 on, otherwise by memory copy.
#pragma once

#include <cstdint>

namespace screen {

// How a drawing uses the pages: through the hidden page or straight onto
// page 0, and the page copy through the video BIOS or by memory copy.
struct PageUse {
    bool hidden_page;
    bool bios_copy;
};
// As the settings say (USEPAGE1, USEINT10).
PageUse page_use();

// With use.hidden_page: copy the screen to page 1 and show it / show page 0
// again. In graphics mode the whole display's pixels are copied, or with the
// _cells form only those of a cell rectangle (a region being restored). The
// forms without a PageUse take page_use().
void begin_hidden_update(PageUse use);
void begin_hidden_update();
void begin_hidden_update_cells(int row, int col, int width, int height, PageUse use);
void begin_hidden_update_cells(int row, int col, int width, int height);
void end_hidden_update(PageUse use);
void end_hidden_update();

// Screen segment of the memory copy: B800h for a colour display, B000h for
// monochrome (from the colour_display setting).
std::uint16_t screen_segment();
// Copies the 2000 cells of text page 0 to page 1 (through the video BIOS with
// bios_copy, by memory copy otherwise; the first form as USEINT10 says).
void copy_page0_to_page1(std::uint16_t segment);
void copy_page0_to_page1(std::uint16_t segment, bool bios_copy);

// Releases the graphics-mode resources.
void pages_reset();

} // namespace screen
