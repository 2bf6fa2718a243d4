// Display control and rectangles of the graphics kit.
#include "gx/graphics.h"

#include <algorithm>
#include <utility>

#include "gx/kit.h"
#include "gx/kit_state.h"
#include "pc/graphics_display.h"
#include "pc/interrupts.h"

namespace gx {

namespace {

DrawingState& drawing() {
    return kit_state().drawing;
}

bool valid_colour(int c) {
    return c >= 0 && c < pc::GRAPHICS_COLOURS;
}

void set_video_mode(std::uint8_t mode) {
    pc::Registers r{};
    r.ax = mode;
    pc::int86(0x10, r);
}

void put_pixel(std::uint8_t* surface, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= pc::GRAPHICS_WIDTH || y >= pc::GRAPHICS_HEIGHT) return;
    surface[y * pc::GRAPHICS_WIDTH + x] = static_cast<std::uint8_t>(colour);
}

// A patterned line from (x, y), n pixels in the step (dx, dy); the pattern
// starts again at bit 15 on every line.
void pattern_line(std::uint8_t* surface, int x, int y, int dx, int dy, int n) {
    for (int i = 0; i < n; ++i, x += dx, y += dy)
        if (drawing().line_pattern & (0x8000 >> (i & 15)))
            put_pixel(surface, x, y, drawing().colour);
}

void fill_box(std::uint8_t* surface, int x1, int y1, int x2, int y2, int colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, pc::GRAPHICS_WIDTH);
    y2 = std::min(y2, pc::GRAPHICS_HEIGHT);
    for (int y = y1; y < y2; ++y)
        std::fill(surface + y * pc::GRAPHICS_WIDTH + x1, surface + y * pc::GRAPHICS_WIDTH + x2,
                  static_cast<std::uint8_t>(colour));
}

// One ring of the outline: top and bottom left to right, sides top to bottom.
void outline_ring(std::uint8_t* surface, int x1, int y1, int x2, int y2) {
    int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return;
    pattern_line(surface, x1, y1, 1, 0, w);
    if (h > 1) pattern_line(surface, x1, y2 - 1, 1, 0, w);
    if (h > 2) {
        pattern_line(surface, x1, y1 + 1, 0, 1, h - 2);
        if (w > 1) pattern_line(surface, x2 - 1, y1 + 1, 0, 1, h - 2);
    }
}

} // namespace

int select_display(int type) {
    if (type != DISPLAY_VGA_640X480X16) return GX_BAD_DISPLAY;
    drawing().display_type = type;
    return GX_SUCCESS;
}

int selected_display() {
    return drawing().display_type;
}

int display_on(bool on) {
    if (!on) {
        set_video_mode(0x03);
        return GX_SUCCESS;
    }
    if (drawing().display_type != DISPLAY_VGA_640X480X16) return GX_BAD_DISPLAY;
    set_video_mode(pc::VIDEO_MODE_GRAPHICS);
    drawing().drawing_page = 0;
    return pc::display_graphics() ? GX_SUCCESS : GX_BAD_DISPLAY;
}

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

int set_fill(int style, int colour) {
    if ((style != FILL_HOLLOW && style != FILL_SOLID) || !valid_colour(colour))
        return GX_BAD_ARGUMENT;
    drawing().fill_style = style;
    drawing().fill_colour = colour;
    return GX_SUCCESS;
}

int draw_rectangle(int x1, int y1, int x2, int y2, int mode) {
    if (mode < RECT_OUTLINE || mode > RECT_FILLED) return GX_BAD_ARGUMENT;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::uint8_t* surface = drawing_surface();
    if ((mode & RECT_FILL) && drawing().fill_style == FILL_SOLID)
        fill_box(surface, x1, y1, x2, y2, drawing().fill_colour);
    if (mode & RECT_OUTLINE)
        for (int i = 0; i < drawing().line_width; ++i)
            outline_ring(surface, x1 + i, y1 + i, x2 - i, y2 - i);
    return GX_SUCCESS;
}

void graphics_reset() {
    drawing() = DrawingState{};
}

} // namespace gx
