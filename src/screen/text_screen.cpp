// Text screen primitives over the video BIOS (text mode) or the shadow page
// (graphics mode; the glyphs themselves are drawn by the graphics kit layer).
#include "screen/text_screen.h"

#include <algorithm>

#include "base/settings.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "pc/interrupts.h"
#include "screen/screen_state.h"

namespace screen {

namespace {

// Gives the pointer by reference, so set_shadow_page and text_screen_reset assign through it
// straight into the run state.
std::uint8_t*& shadow() {
    return screen_state().shadow;
}

// Keeps the low eight bits, the width of a BIOS register half: 80 stays 80, while -1 becomes 255.
std::uint8_t low(int v) {
    return static_cast<std::uint8_t>(v);
}

// int 10h with the registers built by the caller.
pc::Registers video_call(std::uint8_t ah, std::uint8_t al = 0) {
    // Zeroed first, so a register the caller leaves alone goes to the BIOS as 0.
    pc::Registers r{};
    r.set_ah(ah);
    r.set_al(al);
    return r;
}

// Function 09h writes at the page's cursor and leaves the cursor where it is, so callers have to
// move it before each call.
void write_char(std::uint8_t page, unsigned char c, std::uint8_t attr, std::uint16_t count) {
    pc::Registers r = video_call(0x09, c);
    r.set_bh(page);
    r.set_bl(attr);
    r.cx = count;
    pc::int86(0x10, r);
}

// Function 08h returns the attribute in AH and the character in AL. That is already the layout of
// a Cell, so AX needs no conversion.
Cell read_char(std::uint8_t page) {
    pc::Registers r = video_call(0x08);
    r.set_bh(page);
    pc::int86(0x10, r);
    return r.ax;
}

// The shadow cell's byte offset, or -1 outside the 25x80 page. A column
// past 79 goes on in the next row, as the page layout puts it.
long shadow_offset(long row, long col) {
    // Row 2, column 5 is index 165, byte 330. Row 3, column 82 is index 322, the same cell as row
    // 4, column 2. Row 24, column 80 is index 2000, one past the page, and gives -1.
    long index = row * SCREEN_COLUMNS + col;
    if (row < 0 || col < 0 || index >= SCREEN_ROWS * SCREEN_COLUMNS) return -1;
    return index * 2;
}

// A cell outside the page is dropped silently, so callers may run past the end without checking.
void shadow_put(long row, long col, Cell cell) {
    long off = shadow_offset(row, col);
    if (!shadow() || off < 0) return;
    shadow()[off] = cell_character(cell);
    shadow()[off + 1] = cell_attribute(cell);
}

// Without a page, or outside it, the answer is a light grey on black space, so a reader's buffer
// is filled either way.
Cell shadow_get(long row, long col) {
    long off = shadow_offset(row, col);
    if (!shadow() || off < 0) return make_cell(' ', 0x07);
    return make_cell(shadow()[off], shadow()[off + 1]);
}

void set_colours(std::uint8_t attr) {
    // Attribute 1Fh splits into foreground 15 and background 1.
    gx::set_text_colours(attr & 0x0F, (attr >> 4) & 0x0F);
}

// The cell's glyph in its colours; all sixteen backgrounds, no blink.
void draw_glyph(long row, long col, Cell cell) {
    set_colours(cell_attribute(cell));
    gx::draw_char(cell_character(cell), static_cast<int>(col * CELL_WIDTH),
                  static_cast<int>(row * CELL_HEIGHT));
}

} // namespace

bool graphics_mode() {
    // The graphics screen exists from its set-up to its teardown; a message
    // box before or after (a definition file's error) still shows, in text mode.
    return base::settings().GRAPHICS != 0 && shadow() != nullptr;
}

void bios_move_cursor(std::uint8_t page, int row, int col) {
    pc::Registers r = video_call(0x02);
    r.set_bh(page);
    r.set_dh(low(row));
    r.set_dl(low(col));
    pc::int86(0x10, r);
}

// ---- BIOS video operations ----

void bios_get_cursor_state(CursorState& state) {
    // Function 03h gives the shape in CX and the position in DH and DL. The two pointer fields are
    // not written here.
    pc::Registers r = video_call(0x03);
    r.set_bh(0);
    pc::int86(0x10, r);
    state.page = r.bh();
    state.shape = static_cast<std::int16_t>(r.cx);
    state.row = r.dh();
    state.col = r.dl();
}

// The shape goes through function 01h, which takes no page; the position is then set on the page
// named in the state.
void bios_set_cursor_state(const CursorState& state) {
    pc::Registers r = video_call(0x01);
    r.cx = static_cast<std::uint16_t>(state.shape);
    pc::int86(0x10, r);
    bios_move_cursor(low(state.page), state.row, state.col);
}

void bios_set_cursor(std::int16_t row, std::int16_t col) {
    bios_move_cursor(0, row, col);
}

void bios_write_text(std::int16_t row, std::int16_t col, const char* text,
                     std::uint16_t attr_word) {
    if (!text) return;
    std::uint8_t attr = static_cast<std::uint8_t>(attr_word >> 8);
    // One cursor move per character, as the write does not advance it. Control characters such as
    // a newline take a cell like any other, because function 09h does not act on them.
    for (; *text; ++text, ++col) {
        bios_move_cursor(0, row, col);
        write_char(0, static_cast<unsigned char>(*text), attr, 1);
    }
}

void bios_write_cells(const Cell* src, std::int16_t row, std::int16_t col, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i, ++col) {
        bios_move_cursor(0, row, col);
        write_char(0, cell_character(src[i]), cell_attribute(src[i]), 1);
    }
}

void bios_fill_cells(Cell cell, std::int16_t row, std::int16_t col, std::int16_t count) {
    // The count is passed on unsigned: without this test -1 would ask the BIOS for 65535 copies.
    if (count <= 0) return;
    bios_move_cursor(0, row, col);
    write_char(0, cell_character(cell), cell_attribute(cell), static_cast<std::uint16_t>(count));
}

// Reading moves the real cursor too and leaves it on the last cell read; a caller that needs the
// old position must save it first.
void bios_read_cells(Cell* dest, std::int16_t row, std::int16_t col, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i, ++col) {
        bios_move_cursor(0, row, col);
        dest[i] = read_char(0);
    }
}

Cell bios_read_cell(std::int16_t row, std::int16_t col) {
    bios_move_cursor(0, row, col);
    return read_char(0);
}

// Changes only which page is displayed. The text operations here name page 0 themselves, so they
// go on drawing there while another page is shown.
void bios_set_page(std::int16_t page) {
    pc::Registers r = video_call(0x05, low(page));
    pc::int86(0x10, r);
}

void bios_set_mode(std::int16_t mode) {
    pc::Registers r = video_call(0x00, low(mode));
    pc::int86(0x10, r);
}

// ---- Screen operations ----
//
// Graphics mode has no text cursor: the cursor operations act on the kit's
// mouse pointer, converting cells and pixels by 8 (x) and 16 (y).

void screen_set_cursor(std::int16_t row, std::int16_t col) {
    if (!graphics_mode()) return bios_set_cursor(row, col);
    gx::mouse_move(col * CELL_WIDTH, row * CELL_HEIGHT);
}

void screen_get_cursor_state(CursorState& state) {
    if (!graphics_mode()) {
        // Works on a copy that starts from the caller's values, so the pointer style and colour,
        // which the BIOS read does not set, come through unchanged.
        CursorState s = state;
        bios_get_cursor_state(s);
        state = s;
        return;
    }
    int x = 0, y = 0, style = 0, colour = 0;
    gx::mouse_position(&x, &y);
    gx::mouse_get_style(&style, &colour);
    state.page = 0;
    state.shape = GRAPHICS_CURSOR_SHAPE;
    // The division drops the place inside the cell: y = 47 gives row 2, and setting that state
    // again puts the pointer at y = 32.
    state.row = static_cast<std::int16_t>(y / CELL_HEIGHT);
    state.col = static_cast<std::int16_t>(x / CELL_WIDTH);
    state.pointer_style = static_cast<std::int16_t>(style);
    state.pointer_colour = static_cast<std::int16_t>(colour);
}

void screen_set_cursor_state(const CursorState& state) {
    if (!graphics_mode()) return bios_set_cursor_state(state);
    gx::mouse_move(state.col * CELL_WIDTH, state.row * CELL_HEIGHT);
    gx::mouse_set_style(state.pointer_style, state.pointer_colour);
}

// Graphics mode has only pixels on the display, so the cells come from the shadow page, and the
// pointer does not move.
void screen_read_cells(Cell* dest, std::int16_t row, std::int16_t col, std::int16_t count) {
    if (!graphics_mode()) return bios_read_cells(dest, row, col, count);
    for (std::int16_t i = 0; i < count; ++i)
        dest[i] = shadow_get(row, col + i);
}

void screen_write_cells(const Cell* src, std::int16_t row, std::int16_t col, std::int16_t count) {
    if (!graphics_mode()) return bios_write_cells(src, row, col, count);
    // Each cell goes both to the display and to the shadow page. Without the second step a later
    // screen_read_cells would return the old contents, and a region saved from it would restore
    // the wrong text.
    for (std::int16_t i = 0; i < count; ++i) {
        draw_glyph(row, col + i, src[i]);
        shadow_put(row, col + i, src[i]);
    }
}

void screen_fill_cells(Cell cell, std::int16_t row, std::int16_t col, std::int16_t count) {
    if (!graphics_mode()) return bios_fill_cells(cell, row, col, count);
    for (std::int16_t i = 0; i < count; ++i) {
        draw_glyph(row, col + i, cell);
        shadow_put(row, col + i, cell);
    }
}

Cell screen_read_cell(std::int16_t row, std::int16_t col) {
    if (!graphics_mode()) return bios_read_cell(row, col);
    return shadow_get(row, col);
}

void screen_write_text(std::int16_t row, std::int16_t col, const char* text,
                       std::uint16_t attr_word) {
    if (!graphics_mode()) return bios_write_text(row, col, text, attr_word);
    if (!text) return;
    std::uint8_t attr = static_cast<std::uint8_t>(attr_word >> 8);
    set_colours(attr);
    gx::draw_text(text, col * CELL_WIDTH, row * CELL_HEIGHT);
    // The whole text is already drawn; this loop only records its cells, and those beyond the end
    // of the page are dropped by shadow_put.
    for (long i = 0; text[i]; ++i)
        shadow_put(row, col + i, make_cell(static_cast<unsigned char>(text[i]), attr));
}

void shadow_blank(std::int16_t row, std::int16_t col, std::int16_t width, std::int16_t height,
                  std::uint16_t attr_word) {
    if (!graphics_mode()) return;
    std::uint8_t attr = static_cast<std::uint8_t>(attr_word >> 8);
    // Only the part on the page: a rectangle of 32767 x 32767 cells costs
    // no more than the page.
    const long top = std::max<long>(row, 0), bottom = std::min<long>(row + height, SCREEN_ROWS);
    // Clipping the columns also protects the next row, since shadow_offset would carry a column
    // past 79 into it. Column -2 with width 5 blanks columns 0 to 2; a negative width or height
    // blanks nothing.
    const long left = std::max<long>(col, 0), right = std::min<long>(col + width, SCREEN_COLUMNS);
    for (long r = top; r < bottom; ++r)
        for (long c = left; c < right; ++c)
            shadow_put(r, c, make_cell(' ', attr));
}

// Keeps the pointer, not a copy, so the buffer must hold SHADOW_PAGE_BYTES and outlive its use
// here. With GRAPHICS on, a non-null page switches the screen operations from the BIOS to the
// graphics kit.
void set_shadow_page(std::uint8_t* page) {
    shadow() = page;
}
std::uint8_t* shadow_page() {
    return shadow();
}

// Only the pointer is dropped and nothing is freed; from then on graphics_mode is false and the
// screen operations go through the BIOS.
void text_screen_reset() {
    shadow() = nullptr;
}

} // namespace screen
