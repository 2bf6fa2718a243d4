// Text screen primitives: reading and writing character cells and moving the
// cursor, through the video BIOS on page 0 (text mode) or onto the graphics
// screen with a shadow copy of the cells (graphics mode).
//
// Callers never test the graphics setting: they call the screen operations
// below with cell coordinates (row 0-24, column 0-79, row first) and cell
// values. Beneath them, the BIOS video operations are each one or a few
// int 10h calls; they also serve start-up and the page technique.
#pragma once

#include <cstdint>

#include "gx/text.h"

namespace screen {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
// Graphics mode: cell (row, col) is the 8x16 pixels at x = col * 8, y = row * 16,
// one glyph of the kit's font.
constexpr int CELL_WIDTH = gx::GLYPH_WIDTH;
constexpr int CELL_HEIGHT = gx::GLYPH_HEIGHT;

// The pixels of a block of cells: (x1, y1) its top left, (x2, y2) the
// corner after its bottom right, as the kit's copies and rectangles take them.
struct PixelRect {
    int x1, y1, x2, y2;
};
constexpr PixelRect cell_pixels(int row, int col, int width, int height) {
    return {col * CELL_WIDTH, row * CELL_HEIGHT, (col + width) * CELL_WIDTH,
            (row + height) * CELL_HEIGHT};
}

// A screen cell: attribute << 8 | character. An attribute is background << 4
// | foreground, colours 0-15 in PC order. Operations that take only an
// attribute take an attribute word: the attribute in the high byte.
using Cell = std::uint16_t;

constexpr Cell make_cell(unsigned char character, std::uint8_t attribute) {
    return static_cast<Cell>((attribute << 8) | character);
}
constexpr std::uint8_t cell_attribute(Cell c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr unsigned char cell_character(Cell c) {
    return static_cast<unsigned char>(c);
}

// Cursor state in the order of the record: page, shape, row, col, then the
// graphics mode's pointer style and colour.
struct CursorState {
    std::int16_t page;
    std::int16_t shape; // start scan line << 8 | end scan line
    std::int16_t row;
    std::int16_t col;
    std::int16_t pointer_style;
    std::int16_t pointer_colour;
};

// Start line 1, end line 0: the shape that hides the text cursor while drawing.
constexpr std::int16_t CURSOR_HIDDEN = 0x0100;
// The shape reported in graphics mode.
constexpr std::int16_t GRAPHICS_CURSOR_SHAPE = 0x0100;

// True while the display runs in graphics mode: the GRAPHICS setting, from
// the graphics set-up (which installs the shadow page) to its teardown.
bool graphics_mode();

// ---- Screen operations (the rest of the system calls only these) ----

void screen_set_cursor(std::int16_t row, std::int16_t col);
void screen_get_cursor_state(CursorState& state);
void screen_set_cursor_state(const CursorState& state);
// count cells from (row, col) rightward.
void screen_read_cells(Cell* dest, std::int16_t row, std::int16_t col, std::int16_t count);
void screen_write_cells(const Cell* src, std::int16_t row, std::int16_t col, std::int16_t count);
void screen_fill_cells(Cell cell, std::int16_t row, std::int16_t col, std::int16_t count);
Cell screen_read_cell(std::int16_t row, std::int16_t col);
// A NUL-terminated text from (row, col) rightward, all in one attribute word.
void screen_write_text(std::int16_t row, std::int16_t col, const char* text,
                       std::uint16_t attr_word);
// Graphics mode only: blanks the rectangle in the shadow page (the caller
// paints the screen itself).
void shadow_blank(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
                  std::uint16_t attr_word);

// ---- BIOS video operations (int 10h, display page 0 unless a page is named) ----

void bios_get_cursor_state(CursorState& state);
void bios_set_cursor_state(const CursorState& state);
void bios_set_cursor(std::int16_t row, std::int16_t col);
// The cursor of the given page (int 10h AH=02h).
void bios_move_cursor(std::uint8_t page, int row, int col);
void bios_write_text(std::int16_t row, std::int16_t col, const char* text, std::uint16_t attr_word);
void bios_write_cells(const Cell* src, std::int16_t row, std::int16_t col, std::int16_t count);
void bios_fill_cells(Cell cell, std::int16_t row, std::int16_t col, std::int16_t count);
void bios_read_cells(Cell* dest, std::int16_t row, std::int16_t col, std::int16_t count);
Cell bios_read_cell(std::int16_t row, std::int16_t col);
void bios_set_page(std::int16_t page);
void bios_set_mode(std::int16_t mode);

// ---- Shadow page (graphics mode) ----

constexpr int SHADOW_PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;
// The 4000-byte shadow page: cell (row, col) at byte (row * 80 + col) * 2,
// character then attribute. Installed by the graphics set-up, nullptr
// otherwise; the layer does not own it.
void set_shadow_page(std::uint8_t* page);
std::uint8_t* shadow_page();

// Forgets the shadow page.
void text_screen_reset();

} // namespace screen
