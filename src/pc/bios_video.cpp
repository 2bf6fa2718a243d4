// Video BIOS: text modes 2 and 3 on the pages in memory, state in the BIOS data area.
#include "pc/bios_video.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

// Keeps an 80x25 text display entirely in emulated memory: mode, cursors and displayed page are
// words and bytes in the BIOS data area, and characters are cells in the text pages. Nothing is
// cached here, so each call reads that state afresh and sees what other code poked there. Cell
// reads and writes get their address from cell_address, which takes the segment from the current
// mode byte and rejects indexes off the page. Scrolling and teletype output are built on the cell
// and cursor functions, so the mode must be set before they address the right segment.
constexpr std::uint16_t BDA = 0x0040;
constexpr std::uint16_t EQUIPMENT = 0x0010;
constexpr std::uint16_t MODE = 0x0049;
constexpr std::uint16_t COLUMNS = 0x004A;
constexpr std::uint16_t PAGE_SIZE = 0x004C;
constexpr std::uint16_t PAGE_START = 0x004E;
// One word per page, row in the high byte and column in the low byte; page 3 has its word at
// 0x0050 + 2 * 3 = 0x0056.
constexpr std::uint16_t CURSOR_POS = 0x0050;
constexpr std::uint16_t CURSOR_SHAPE = 0x0060;
constexpr std::uint16_t ACTIVE_PAGE = 0x0062;
constexpr std::uint16_t CRTC_PORT = 0x0063;
constexpr std::uint16_t ROWS_MINUS_ONE = 0x0084;
constexpr std::uint16_t CHAR_HEIGHT = 0x0085;

constexpr int COLS = 80;
constexpr int ROWS = 25;

FarPtr bda(std::uint16_t off) {
    return far_ptr(BDA, off);
}

// The mask equals a modulo only because VIDEO_PAGES is a power of two: page 9 gives 1, and -1
// gives 7.
int page_index(int page) {
    return page & (VIDEO_PAGES - 1);
}

// Address of cell index i (row * 80 + column) of a page, or 0 when outside it.
bool cell_address(int page, long index, FarPtr* out) {
    // A page has 0x1000 = 4096 bytes but its cells fill only 4000, so the limit is the cell count;
    // the 96 bytes behind them are not addressed.
    if (index < 0 || index >= VIDEO_PAGE_CELLS) return false;
    *out = far_ptr(video_segment(),
                   static_cast<std::uint16_t>(page_index(page) * VIDEO_PAGE_BYTES + index * 2));
    return true;
}

// The stored cursor is not range checked, so the index may run past the page (row 30 gives 2400)
// and callers must pass it through cell_address. A column past 79 spills into the next row: row 2,
// column 85 is index 245, the cell at row 3, column 5.
long cursor_index(int page) {
    std::uint8_t row, col;
    video_get_cursor(page, &row, &col);
    return static_cast<long>(row) * COLS + col;
}

// Fills the page's cells in one pass over its memory (a page never crosses
// the end of its segment), as each mode set clears every page.
void clear_page(int page, std::uint16_t cell) {
    FarPtr first;
    if (!cell_address(page, 0, &first)) return;
    std::uint8_t* bytes = host_span(linear(first), VIDEO_PAGE_CELLS * 2);
    if (!bytes) return;
    for (int i = 0; i < VIDEO_PAGE_CELLS; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(cell & 0xFF); // little-endian, as poke16
        bytes[2 * i + 1] = static_cast<std::uint8_t>(cell >> 8);
    }
}

// All four edges are inclusive, so the height is bottom - top + 1.
struct Window {
    int top, left, bottom, right;
};

// The window clipped to the screen; false when nothing of it is left.
bool clip_window(int top, int left, int bottom, int right, Window* w) {
    w->top = std::max(top, 0);
    w->left = std::max(left, 0);
    w->bottom = std::min(bottom, ROWS - 1);
    w->right = std::min(right, COLS - 1);
    return w->top <= w->bottom && w->left <= w->right;
}

void blank_row(int page, int row, const Window& w, std::uint8_t attribute) {
    for (int c = w.left; c <= w.right; ++c)
        video_put_cell(page, row, c, static_cast<std::uint16_t>(attribute << 8 | ' '));
}

// Reads and writes cell by cell, so the scrolling callers must choose a row order that copies a
// row before it is overwritten.
void copy_row(int page, int from, int to, const Window& w) {
    for (int c = w.left; c <= w.right; ++c)
        video_put_cell(page, to, c, video_cell(page, from, c));
}

} // namespace

std::uint8_t video_mode() {
    return peek8(bda(MODE));
}

std::uint16_t video_segment() {
    return video_mode() == VIDEO_MODE_MONO ? MONO_SEGMENT : COLOUR_SEGMENT;
}

FarPtr video_page_address(int page) {
    return far_ptr(video_segment(),
                   static_cast<std::uint16_t>(page_index(page) * VIDEO_PAGE_BYTES));
}

void video_set_mode(std::uint8_t mode, bool keep_memory) {
    if (mode != VIDEO_MODE_MONO && mode != VIDEO_MODE_COLOUR) return;
    // The mode byte goes first because clear_page below finds its segment through it; set later,
    // the pages of the previous mode would be cleared.
    poke8(bda(MODE), mode);
    poke16(bda(COLUMNS), COLS);
    poke16(bda(PAGE_SIZE), VIDEO_PAGE_BYTES);
    poke16(bda(PAGE_START), 0);
    poke16(bda(CRTC_PORT), mode == VIDEO_MODE_MONO ? 0x3B4 : 0x3D4);
    poke8(bda(ROWS_MINUS_ONE), ROWS - 1);
    poke16(bda(CHAR_HEIGHT), 16);
    poke8(bda(ACTIVE_PAGE), 0);
    for (int p = 0; p < VIDEO_PAGES; ++p) {
        poke16(bda(static_cast<std::uint16_t>(CURSOR_POS + 2 * p)), 0);
        if (!keep_memory) clear_page(p, BLANK_CELL);
    }
    poke16(bda(CURSOR_SHAPE), DEFAULT_CURSOR_SHAPE);
}

std::uint8_t video_active_page() {
    return peek8(bda(ACTIVE_PAGE));
}

void video_set_active_page(int page) {
    // Out-of-range pages are dropped here rather than wrapped as page_index does, so ACTIVE_PAGE
    // and PAGE_START stay in step.
    if (page < 0 || page >= VIDEO_PAGES) return;
    poke8(bda(ACTIVE_PAGE), static_cast<std::uint8_t>(page));
    poke16(bda(PAGE_START), static_cast<std::uint16_t>(page * VIDEO_PAGE_BYTES));
}

void video_set_cursor(int page, std::uint8_t row, std::uint8_t column) {
    poke16(bda(static_cast<std::uint16_t>(CURSOR_POS + 2 * page_index(page))),
           static_cast<std::uint16_t>(row << 8 | column));
}

void video_get_cursor(int page, std::uint8_t* row, std::uint8_t* column) {
    std::uint16_t pos = peek16(bda(static_cast<std::uint16_t>(CURSOR_POS + 2 * page_index(page))));
    *row = static_cast<std::uint8_t>(pos >> 8);
    *column = static_cast<std::uint8_t>(pos);
}

std::uint16_t video_cursor_shape() {
    return peek16(bda(CURSOR_SHAPE));
}
void video_set_cursor_shape(std::uint16_t shape) {
    poke16(bda(CURSOR_SHAPE), shape);
}

// 0x0607 starts at 6 and ends at 7, so it shows; 0x0706 starts below its end and 0x2607 has bit 5
// of the start set, so both are hidden.
bool video_cursor_visible(std::uint16_t shape) {
    int start = shape >> 8;
    int end = shape & 0x1F;
    if (start & 0x20) return false;
    return (start & 0x1F) <= end;
}

std::uint16_t video_read_at_cursor(int page) {
    FarPtr p;
    return cell_address(page, cursor_index(page), &p) ? peek16(p) : BLANK_CELL;
}

void video_write_at_cursor(int page, std::uint8_t character, std::uint8_t attribute, int count,
                           bool with_attribute) {
    long index = cursor_index(page);
    // The index simply counts on, so a run continues on the next row; a count of zero or less
    // writes nothing.
    for (int i = 0; i < count; ++i) {
        FarPtr p;
        if (!cell_address(page, index + i, &p)) return;
        if (with_attribute)
            poke16(p, static_cast<std::uint16_t>(attribute << 8 | character));
        else
            poke8(p, character);
    }
}

std::uint16_t video_cell(int page, int row, int column) {
    FarPtr p;
    // The column needs its own check because cell_address sees only the combined index: column 80
    // of row 0 would pass as row 1, column 0. A row of 25 or more gives at least 2000 and is
    // rejected there.
    if (row < 0 || column < 0 || column >= COLS) return BLANK_CELL;
    return cell_address(page, static_cast<long>(row) * COLS + column, &p) ? peek16(p) : BLANK_CELL;
}

void video_put_cell(int page, int row, int column, std::uint16_t cell) {
    FarPtr p;
    if (row < 0 || column < 0 || column >= COLS) return;
    if (cell_address(page, static_cast<long>(row) * COLS + column, &p)) poke16(p, cell);
}

void video_scroll_up(int page, int lines, std::uint8_t attribute, int top, int left, int bottom,
                     int right) {
    Window w;
    if (!clip_window(top, left, bottom, right, &w)) return;
    int height = w.bottom - w.top + 1;
    if (lines <= 0 || lines > height) lines = height;
    for (int r = w.top; r <= w.bottom - lines; ++r)
        copy_row(page, r + lines, r, w);
    for (int r = w.bottom - lines + 1; r <= w.bottom; ++r)
        blank_row(page, r, w, attribute);
}

void video_scroll_down(int page, int lines, std::uint8_t attribute, int top, int left, int bottom,
                       int right) {
    Window w;
    if (!clip_window(top, left, bottom, right, &w)) return;
    int height = w.bottom - w.top + 1;
    if (lines <= 0 || lines > height) lines = height;
    // Runs bottom up, the mirror of scrolling up, since the rows now move towards higher numbers
    // and a top-down pass would repeat the first row.
    for (int r = w.bottom; r >= w.top + lines; --r)
        copy_row(page, r - lines, r, w);
    for (int r = w.top; r < w.top + lines; ++r)
        blank_row(page, r, w, attribute);
}

void bios_teletype(char c, int attribute) {
    int page = video_active_page();
    std::uint8_t row, col;
    video_get_cursor(page, &row, &col);
    // A cursor left outside the screen by a caller starts from the nearest cell.
    int r = std::min<int>(row, ROWS - 1);
    int cl = std::min<int>(col, COLS - 1);
    switch (static_cast<unsigned char>(c)) {
    // Returns before the cursor is stored, so a position outside the screen stays as it was.
    case 7: return; // bell: no speaker
    case 8:
        if (cl > 0) --cl;
        break;
    case 10: ++r; break;
    case 13: cl = 0; break;
    default: {
        std::uint16_t old = video_cell(page, r, cl);
        std::uint8_t attr = attribute >= 0 ? static_cast<std::uint8_t>(attribute)
                                           : static_cast<std::uint8_t>(old >> 8);
        video_put_cell(page, r, cl,
                       static_cast<std::uint16_t>(attr << 8 | static_cast<unsigned char>(c)));
        // The wrap happens as soon as column 79 is written, not when the next character arrives;
        // writing at row 24, column 79 therefore scrolls at once.
        if (++cl >= COLS) {
            cl = 0;
            ++r;
        }
    }
    }
    // One character moves down at most one row, so scrolling a single line is enough. The fill
    // attribute is read before the scroll, at the new column: after a wrap that is column 0 of the
    // bottom row.
    if (r >= ROWS) {
        r = ROWS - 1;
        std::uint8_t fill = attribute >= 0
                                ? static_cast<std::uint8_t>(attribute)
                                : static_cast<std::uint8_t>(video_cell(page, r, cl) >> 8);
        video_scroll_up(page, 1, fill, 0, 0, ROWS - 1, COLS - 1);
    }
    video_set_cursor(page, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(cl));
}

void bios_video_reset() {
    poke16(bda(EQUIPMENT), EQUIPMENT_WORD);
    video_set_mode(VIDEO_MODE_COLOUR);
}

std::string cell_name(std::uint16_t cell) {
    char buf[24];
    const std::uint8_t c = static_cast<std::uint8_t>(cell & 0xFF);
    const unsigned attr = cell >> 8;
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "'%c' on %02X", c, attr);
    else
        std::snprintf(buf, sizeof buf, "%02X on %02X", c, attr);
    return buf;
}

} // namespace pc
