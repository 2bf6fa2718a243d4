// Graphics display of the virtual PC: two 640x480 pages and the ROM font.
#include "pc/graphics_display.h"

#include "pc/mouse.h"
#include "pc/reset_registry.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pc {

namespace {

constexpr std::uint8_t FONT_DATA[FONT_BYTES] = {
#include "pc/vga_font_8x16.inc"
};

struct DisplayState {
    bool graphics = false;
    int shown = 0;
    bool pointer_visible = false;
    PointerImage pointer{};
    FarPtr text_cells = 0;
    // Allocated at the first switch into graphics mode, so text runs cost nothing.
    std::unique_ptr<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>> pages;
    std::unique_ptr<std::array<std::uint8_t, GRAPHICS_PIXELS>> composed;
    std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLUMNS * GRAPHICS_PAGES> page_text{};
};

DisplayState state;

} // namespace

const std::uint8_t* rom_font_8x16() {
    return FONT_DATA;
}

void install_rom_font() {
    copy_to_memory(rom_font_address(), FONT_DATA, FONT_BYTES);
}

void display_set_graphics(bool on) {
    state.graphics = on;
    if (!on) return;
    if (!state.pages)
        state.pages =
            std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>>();
    state.pages->fill(0);
    state.page_text.fill(0);
    state.shown = 0;
}

bool display_graphics() {
    return state.graphics;
}

std::uint8_t* display_page(int page) {
    if (page < 0 || page >= GRAPHICS_PAGES) return nullptr;
    if (!state.pages)
        state.pages =
            std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>>();
    return state.pages->data() + static_cast<std::size_t>(page) * GRAPHICS_PIXELS;
}

std::uint16_t* display_page_text(int page) {
    if (page < 0 || page >= GRAPHICS_PAGES) return nullptr;
    return state.page_text.data() + static_cast<std::size_t>(page) * SCREEN_ROWS * SCREEN_COLUMNS;
}

int display_shown_page() {
    return state.shown;
}

void display_show_page(int page) {
    if (page >= 0 && page < GRAPHICS_PAGES) state.shown = page;
}

void display_set_pointer(const PointerImage* image, bool visible) {
    if (image) state.pointer = *image;
    state.pointer_visible = visible;
}

bool display_pointer_visible() {
    return state.pointer_visible;
}

const std::uint8_t* display_compose() {
    const std::uint8_t* shown = display_page(state.shown);
    if (!state.composed)
        state.composed = std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS>>();
    std::copy(shown, shown + GRAPHICS_PIXELS, state.composed->begin());
    if (!state.pointer_visible) return state.composed->data();
    const PointerImage& p = state.pointer;
    for (int r = 0; r < 16; ++r) {
        int y = mouse_y() - p.hot_y + r;
        if (y < 0 || y >= GRAPHICS_HEIGHT) continue;
        for (int c = 0; c < 16; ++c) {
            int x = mouse_x() - p.hot_x + c;
            std::uint8_t colour = p.pixels[r][c];
            if (x < 0 || x >= GRAPHICS_WIDTH || colour == POINTER_TRANSPARENT) continue;
            (*state.composed)[static_cast<std::size_t>(y * GRAPHICS_WIDTH + x)] = colour & 0x0F;
        }
    }
    return state.composed->data();
}

void display_set_text_cells(FarPtr cells) {
    state.text_cells = cells;
}

FarPtr display_text_cells() {
    return state.text_cells;
}

void graphics_display_reset() {
    state.text_cells = 0;
    state.graphics = false;
    state.shown = 0;
    state.pointer_visible = false;
    state.pointer = PointerImage{};
    if (state.pages) state.pages->fill(0);
    state.page_text.fill(0);
}

namespace {

[[maybe_unused]] const bool reset_registered =
    register_reset(RESET_MACHINE, 25, "graphics display", graphics_display_reset);

} // namespace

} // namespace pc
