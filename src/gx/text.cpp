// Fonts and text drawing of the graphics kit.
#include "gx/text.h"

#include <algorithm>
#include <cstring>

#include "gx/graphics.h"
#include "gx/kit.h"
#include "gx/kit_state.h"
#include "pc/graphics_display.h"
#include "pc/interrupts.h"

namespace gx {

namespace {

// The record keeps a pointer to the caller's font, not a copy of its glyphs.
TextDrawing& text() {
    return kit_state().text;
}

bool valid_colour(int c) {
    return c >= 0 && c < pc::GRAPHICS_COLOURS;
}

// The drawable span [lo, hi) of one axis: the display, narrowed by the clip.
void axis_limits(int clip_lo, int clip_hi, int size, int* lo, int* hi) {
    *lo = text().clipping ? std::max(clip_lo, 0) : 0;
    *hi = text().clipping ? std::min(clip_hi, size) : size;
}

// 25 rows of 16 lines cover the top 400 of the display's 480 lines, so text drawn lower down has
// no cell in the record.
constexpr int RECORD_ROWS = pc::SCREEN_ROWS;
constexpr int RECORD_COLUMNS = pc::SCREEN_COLUMNS;

// The cells [c1, c2) x [r1, r2) a pixel rectangle touches, clipped to the record.
void touched_cells(long long x1, long long y1, long long x2, long long y2, int* c1, int* r1,
                   int* c2, int* r2) {
    // Plain division rounds toward zero and would put pixel -1 in cell 0; this gives -1. The end
    // is rounded up instead: pixels 4 to 12 give c1 = 0 and c2 = 19 / 8 = 2, so cells 0 and 1 are
    // touched.
    auto floor_div = [](long long v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
    *c1 = static_cast<int>(std::clamp<long long>(floor_div(x1, GLYPH_WIDTH), 0, RECORD_COLUMNS));
    *r1 = static_cast<int>(std::clamp<long long>(floor_div(y1, GLYPH_HEIGHT), 0, RECORD_ROWS));
    *c2 = static_cast<int>(
        std::clamp<long long>(floor_div(x2 + GLYPH_WIDTH - 1, GLYPH_WIDTH), 0, RECORD_COLUMNS));
    *r2 = static_cast<int>(
        std::clamp<long long>(floor_div(y2 + GLYPH_HEIGHT - 1, GLYPH_HEIGHT), 0, RECORD_ROWS));
}

} // namespace

void text_record_clear(std::uint16_t* record, long long x1, long long y1, long long x2,
                       long long y2) {
    // An empty rectangle must stop here, because rounding outward would still find a cell: x from
    // 4 to 4 gives c1 = 0 and c2 = 1.
    if (!record || x1 >= x2 || y1 >= y2) return;
    int c1, r1, c2, r2;
    touched_cells(x1, y1, x2, y2, &c1, &r1, &c2, &r2);
    for (int r = r1; r < r2; ++r)
        for (int c = c1; c < c2; ++c)
            record[r * RECORD_COLUMNS + c] = 0;
}

void text_record_copy(const std::uint16_t* from, std::uint16_t* to, int x1, int y1, int x2,
                      int y2) {
    if (!to || x1 >= x2 || y1 >= y2) return;
    int c1, r1, c2, r2;
    touched_cells(x1, y1, x2, y2, &c1, &r1, &c2, &r2);
    for (int r = r1; r < r2; ++r)
        for (int c = c1; c < c2; ++c) {
            // A cell covered in part ends up with a mix of old and new pixels, so its text is no
            // longer known. For x from 4 to 20, cells 0 and 2 are cleared and cell 1 is copied.
            const bool whole = c * GLYPH_WIDTH >= x1 && (c + 1) * GLYPH_WIDTH <= x2 &&
                               r * GLYPH_HEIGHT >= y1 && (r + 1) * GLYPH_HEIGHT <= y2;
            const int i = r * RECORD_COLUMNS + c;
            // The same index serves both records, so text keeps its screen position.
            to[i] = whole && from ? from[i] : 0;
        }
}

int font_build_rom(Font& font, std::uint8_t selector) {
    pc::Registers r{};
    // Function 1130h reports a character set: its address in ES:BP and the bytes per glyph in CX.
    r.ax = 0x1130;
    r.set_bh(selector);
    pc::int86(0x10, r);
    const pc::FarPtr table = pc::far_ptr(r.es, r.bp);
    // draw_char steps through the glyphs 16 bytes at a time, so a set of another height would be
    // read wrongly.
    if (r.cx != GLYPH_HEIGHT || table == 0) return GX_NO_FONT;
    if (pc::copy_from_memory(font.glyphs, table, sizeof font.glyphs) != sizeof font.glyphs)
        return GX_NO_FONT;
    font.height = GLYPH_HEIGHT;
    // Marked as built after the full 4096 bytes have arrived, since font_make_current accepts a
    // font by this flag.
    font.built = true;
    return GX_SUCCESS;
}

int font_make_current(const Font* font) {
    // A refused font leaves the current one in use.
    if (!font || !font->built) return GX_NO_FONT;
    text().font = font;
    return GX_SUCCESS;
}

int font_release(Font& font) {
    // Forgetting the font first makes later drawing give GX_NO_FONT instead of using a cleared
    // record.
    if (text().font == &font) text().font = nullptr;
    std::memset(&font, 0, sizeof font);
    return GX_SUCCESS;
}

int set_text_colours(int foreground, int background) {
    // Both colours are checked before either is stored, so a refused call keeps the old pair.
    if (!valid_colour(foreground) || !valid_colour(background)) return GX_BAD_ARGUMENT;
    text().foreground = foreground;
    text().background = background;
    return GX_SUCCESS;
}

int draw_char(unsigned char c, int x, int y) {
    if (!text().font) return GX_NO_FONT;
    int x_lo, x_hi, y_lo, y_hi;
    // The limits join the display with the clipping rectangle, so the pixel loops below need one
    // test per axis.
    axis_limits(text().clip_x1, text().clip_x2, pc::GRAPHICS_WIDTH, &x_lo, &x_hi);
    axis_limits(text().clip_y1, text().clip_y2, pc::GRAPHICS_HEIGHT, &y_lo, &y_hi);
    // A glyph wholly outside the drawable area draws nothing (and its
    // coordinates, however far off, are never added to).
    if (x >= x_hi || y >= y_hi || x < x_lo - GLYPH_WIDTH || y < y_lo - GLYPH_HEIGHT)
        return GX_SUCCESS;
    std::uint8_t* surface = drawing_surface();
    // Each glyph takes 16 bytes, so 'A' (65) starts at byte 1040. The unsigned character keeps the
    // index within the 256 glyphs.
    const std::uint8_t* glyph = text().font->glyphs + c * GLYPH_HEIGHT;
    const auto fg = static_cast<std::uint8_t>(text().foreground);
    const auto bg = static_cast<std::uint8_t>(text().background);
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
        int py = y + row;
        if (py < y_lo || py >= y_hi) continue;
        std::uint8_t* line = surface + py * pc::GRAPHICS_WIDTH;
        for (int bit = 0; bit < GLYPH_WIDTH; ++bit) {
            int px = x + bit;
            // Columns are tested one by one, so a glyph across an edge is drawn in part. At x = -2
            // its bits 2 to 7 land on pixels 0 to 5.
            if (px < x_lo || px >= x_hi) continue;
            line[px] = (glyph[row] & (0x80 >> bit)) ? fg : bg;
        }
    }
    // The record: the cell when the whole glyph was drawn on one cell, else
    // the cells it touched no longer hold a text().
    std::uint16_t* record = pc::display_page_text(drawing_page());
    // The position must be a multiple of the cell size, lie fully inside the limits and fall
    // within the record. A glyph at y = 400 is drawn but fails the last test.
    const bool whole = x % GLYPH_WIDTH == 0 && y % GLYPH_HEIGHT == 0 && x >= x_lo &&
                       x + GLYPH_WIDTH <= x_hi && y >= y_lo && y + GLYPH_HEIGHT <= y_hi &&
                       x < RECORD_COLUMNS * GLYPH_WIDTH && y < RECORD_ROWS * GLYPH_HEIGHT;
    // At (16, 32) the cell is 2 * 80 + 2 = 162, and 'A' in colour 15 on 1 is stored as 0x1F41. A
    // null record goes to text_record_clear, which ignores it.
    if (whole && record)
        record[(y / GLYPH_HEIGHT) * RECORD_COLUMNS + x / GLYPH_WIDTH] =
            static_cast<std::uint16_t>(bg << 12 | fg << 8 | c);
    else
        text_record_clear(record, x, y, static_cast<long long>(x) + GLYPH_WIDTH,
                          static_cast<long long>(y) + GLYPH_HEIGHT);
    return GX_SUCCESS;
}

int draw_text(const char* s, int x, int y) {
    if (!s) return GX_BAD_ARGUMENT;
    // Checked once here, as the loop drops draw_char's result. Control characters have no special
    // meaning: a newline is drawn as its glyph.
    if (!text().font) return GX_NO_FONT;
    // Glyphs wholly right of the display are skipped, not drawn off it.
    for (; *s && x < pc::GRAPHICS_WIDTH; ++s, x += GLYPH_WIDTH)
        draw_char(static_cast<unsigned char>(*s), x, y);
    return GX_SUCCESS;
}

int set_text_clip(int x1, int y1, int x2, int y2) {
    // Corners may come in either order and may lie off the display, since axis_limits narrows them
    // when drawing. The rectangle has no effect until text_clip_on(true).
    text().clip_x1 = std::min(x1, x2);
    text().clip_x2 = std::max(x1, x2);
    text().clip_y1 = std::min(y1, y2);
    text().clip_y2 = std::max(y1, y2);
    return GX_SUCCESS;
}

int text_clip_on(bool on) {
    // The rectangle is kept while clipping is off, so switching it on again restores the same
    // limits.
    text().clipping = on;
    return GX_SUCCESS;
}

void text_reset() {
    // Leaves no current font, so drawing gives GX_NO_FONT until font_make_current is called again.
    text() = TextDrawing{};
}

} // namespace gx
