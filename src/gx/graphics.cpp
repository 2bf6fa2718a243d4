// Display control and rectangles of the graphics kit.
#include "gx/graphics.h"

#include <algorithm>
#include <utility>

#include "gx/kit.h"
#include "gx/kit_state.h"
#include "gx/text.h"
#include "pc/graphics_display.h"
#include "pc/interrupts.h"

namespace gx {

namespace {

// The settings live in the kit-wide record, so a value a setter stores holds for later drawing
// calls until another setter or graphics_reset replaces it.
DrawingState& drawing() {
    return kit_state().drawing;
}

bool valid_colour(int c) {
    return c >= 0 && c < pc::GRAPHICS_COLOURS;
}

// Int 10h takes the function in AH and the mode in AL. The 8-bit mode leaves AH at 0, which is the
// set-mode function.
void set_video_mode(std::uint8_t mode) {
    pc::Registers r{};
    r.ax = mode;
    pc::int86(0x10, r);
}

// The part of [lo, hi) inside [0, size); empty (lo >= hi) when it misses.
// Wide arithmetic: a rectangle far off the display must not overflow.
void clip_span(long long lo, long long hi, int size, int* out_lo, int* out_hi) {
    *out_lo = static_cast<int>(std::clamp<long long>(lo, 0, size));
    *out_hi = static_cast<int>(std::clamp<long long>(hi, 0, size));
}

// A patterned line of n pixels from (x, y) along one axis (horizontal when
// along_x); the pattern starts again at bit 15 on every line, and only the
// part on the display is drawn.
void pattern_line(std::uint8_t* surface, long long x, long long y, bool along_x, long long n) {
    // fixed is the coordinate the whole line shares, start the one it runs along from.
    const long long fixed = along_x ? y : x;
    const long long start = along_x ? x : y;
    // clip_span below bounds the running axis alone, so without this test a line off the display
    // would write outside the surface.
    if (fixed < 0 || fixed >= (along_x ? pc::GRAPHICS_HEIGHT : pc::GRAPHICS_WIDTH)) return;
    int lo, hi;
    clip_span(start, start + n, along_x ? pc::GRAPHICS_WIDTH : pc::GRAPHICS_HEIGHT, &lo, &hi);
    for (int p = lo; p < hi; ++p) {
        // The bit is counted from the unclipped start, so clipping does not shift the pattern: a
        // LINE_DASHED line from x = -3 tests 0x1000 at pixel 0 and draws it, then 0x0800 at pixel
        // 1 and leaves it.
        if (!(drawing().line_pattern & (0x8000 >> ((p - start) & 15)))) continue;
        std::size_t at = along_x ? static_cast<std::size_t>(fixed * pc::GRAPHICS_WIDTH + p)
                                 : static_cast<std::size_t>(p * pc::GRAPHICS_WIDTH + fixed);
        surface[at] = static_cast<std::uint8_t>(drawing().colour);
    }
}

void fill_box(std::uint8_t* surface, int x1, int y1, int x2, int y2, int colour) {
    int lo_x, hi_x, lo_y, hi_y;
    // A box from x 700 to 800 clips to 640 and 640, an empty span. One wholly above or below the
    // display gives the row loop nothing to do.
    clip_span(x1, x2, pc::GRAPHICS_WIDTH, &lo_x, &hi_x);
    clip_span(y1, y2, pc::GRAPHICS_HEIGHT, &lo_y, &hi_y);
    if (lo_x >= hi_x) return; // wholly left or right of the display
    for (int y = lo_y; y < hi_y; ++y)
        std::fill(surface + y * pc::GRAPHICS_WIDTH + lo_x, surface + y * pc::GRAPHICS_WIDTH + hi_x,
                  static_cast<std::uint8_t>(colour));
}

// One ring of the outline: top and bottom left to right, sides top to bottom.
void outline_ring(std::uint8_t* surface, long long x1, long long y1, long long x2, long long y2) {
    long long w = x2 - x1, h = y2 - y1;
    // Inner rings may shrink past the middle: a box 5 pixels wide with line width 8 gives rings 5,
    // 3 and 1 wide, and the rest stop here.
    if (w <= 0 || h <= 0) return;
    pattern_line(surface, x1, y1, true, w);
    if (h > 1) pattern_line(surface, x1, y2 - 1, true, w);
    // The sides skip the top and bottom rows, so each corner pixel follows the horizontal line's
    // pattern and a gap there is not filled by a side.
    if (h > 2) {
        pattern_line(surface, x1, y1 + 1, false, h - 2);
        if (w > 1) pattern_line(surface, x2 - 1, y1 + 1, false, h - 2);
    }
}

} // namespace

// Records the type without touching the video mode, which display_on changes. A refused type
// leaves the earlier selection in place.
int select_display(int type) {
    if (type != DISPLAY_VGA_640X480X16) return GX_BAD_DISPLAY;
    drawing().display_type = type;
    return GX_SUCCESS;
}

int selected_display() {
    return drawing().display_type;
}

// Switching off needs no selected display and keeps the selection, so the display can be switched
// on again without another select_display.
int display_on(bool on) {
    if (!on) {
        set_video_mode(0x03);
        return GX_SUCCESS;
    }
    if (drawing().display_type != DISPLAY_VGA_640X480X16) return GX_BAD_DISPLAY;
    set_video_mode(pc::VIDEO_MODE_GRAPHICS);
    drawing().drawing_page = 0;
    // The interrupt call hands back no result here, so success is judged by asking the display
    // whether it is in graphics mode.
    return pc::display_graphics() ? GX_SUCCESS : GX_BAD_DISPLAY;
}

// The shown page is kept by the display, apart from the drawing page, so a picture can be built on
// page 1 while page 0 is shown.
int show_page(int page) {
    if (page < 0 || page >= pc::GRAPHICS_PAGES) return GX_BAD_ARGUMENT;
    pc::display_show_page(page);
    return GX_SUCCESS;
}

int set_drawing_page(int page) {
    if (page < 0 || page >= pc::GRAPHICS_PAGES) return GX_BAD_ARGUMENT;
    drawing().drawing_page = page;
    return GX_SUCCESS;
}

int drawing_page() {
    return drawing().drawing_page;
}

// The pointer is for the page selected at the time of the call, so fetch it again after
// set_drawing_page.
std::uint8_t* drawing_surface() {
    return pc::display_page(drawing().drawing_page);
}

int set_colour(int colour) {
    if (!valid_colour(colour)) return GX_BAD_ARGUMENT;
    drawing().colour = colour;
    return GX_SUCCESS;
}

int set_background(int colour) {
    if (!valid_colour(colour)) return GX_BAD_ARGUMENT;
    drawing().background = colour;
    return GX_SUCCESS;
}

int set_line(int width, std::uint16_t pattern) {
    if (width < 1 || width > 8) return GX_BAD_ARGUMENT;
    drawing().line_width = width;
    drawing().line_pattern = pattern;
    return GX_SUCCESS;
}

// The colour is checked even for FILL_HOLLOW, and a refused call changes neither setting.
int set_fill(int style, int colour) {
    if ((style != FILL_HOLLOW && style != FILL_SOLID) || !valid_colour(colour))
        return GX_BAD_ARGUMENT;
    drawing().fill_style = style;
    drawing().fill_colour = colour;
    return GX_SUCCESS;
}

int draw_rectangle(int x1, int y1, int x2, int y2, int mode) {
    if (mode < RECT_OUTLINE || mode > RECT_FILLED) return GX_BAD_ARGUMENT;
    // Ordered corners are what fill_box and outline_ring rely on: (10, 10)-(5, 5) becomes (5,
    // 5)-(10, 10) and covers pixels 5 to 9 each way.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::uint8_t* surface = drawing_surface();
    // With FILL_HOLLOW the fill bit has no effect, so RECT_FILLED then draws just the outline.
    if ((mode & RECT_FILL) && drawing().fill_style == FILL_SOLID) {
        fill_box(surface, x1, y1, x2, y2, drawing().fill_colour);
        // The fill has painted over any glyphs here, so the page's text record has to forget them
        // too.
        text_record_clear(pc::display_page_text(drawing().drawing_page), x1, y1, x2, y2);
    }
    // Ring i lies i pixels further in, and the outline follows the fill so that it stays visible.
    // The sums are 64-bit because corners near the ends of int would overflow.
    if (mode & RECT_OUTLINE)
        for (int i = 0; i < drawing().line_width; ++i)
            outline_ring(surface, static_cast<long long>(x1) + i, static_cast<long long>(y1) + i,
                         static_cast<long long>(x2) - i, static_cast<long long>(y2) - i);
    return GX_SUCCESS;
}

// Restores the settings alone; the video mode and the shown page stay as they are.
void graphics_reset() {
    drawing() = DrawingState{};
}

} // namespace gx
