// Graphics display of the virtual PC: two 640x480 pages and the ROM font.
#include "pc/graphics_display.h"

#include "pc/machine.h"
#include "pc/mouse.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pc {

namespace {

// The array size is fixed, so too many bytes in the included table fail to compile, while too few
// leave the last glyphs zero-filled.
constexpr std::uint8_t FONT_DATA[FONT_BYTES] = {
#include "pc/vga_font_8x16.inc"
};

DisplayState& display() {
    return machine().display;
}

} // namespace

const std::uint8_t* rom_font_8x16() {
    return FONT_DATA;
}

void install_rom_font() {
    copy_to_memory(rom_font_address(), FONT_DATA, FONT_BYTES);
}

// Switching on while already on clears the pages again; the pointer and the text cell address keep
// their values either way.
void display_set_graphics(bool on) {
    display().graphics = on;
    if (!on) return;
    if (!display().pages)
        display().pages =
            std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>>();
    display().pages->fill(0);
    display().page_text.fill(0);
    display().shown = 0;
}

bool display_graphics() {
    return display().graphics;
}

std::uint8_t* display_page(int page) {
    if (page < 0 || page >= GRAPHICS_PAGES) return nullptr;
    // The first request allocates both pages in one block, zeroed by make_unique, so this works
    // before graphics mode is ever switched on.
    if (!display().pages)
        display().pages =
            std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>>();
    // Page 1 starts 640 * 480 = 307200 bytes into the block.
    return display().pages->data() + static_cast<std::size_t>(page) * GRAPHICS_PIXELS;
}

std::uint16_t* display_page_text(int page) {
    if (page < 0 || page >= GRAPHICS_PAGES) return nullptr;
    return display().page_text.data() +
           static_cast<std::size_t>(page) * SCREEN_ROWS * SCREEN_COLUMNS;
}

int display_shown_page() {
    return display().shown;
}

void display_show_page(int page) {
    // Keeping the number in range here means display_compose never gets a null page.
    if (page >= 0 && page < GRAPHICS_PAGES) display().shown = page;
}

void display_set_pointer(const PointerImage* image, bool visible) {
    // The image is copied, so the caller's need not outlive the call.
    if (image) display().pointer = *image;
    display().pointer_visible = visible;
}

bool display_pointer_visible() {
    return display().pointer_visible;
}

// Works on a copy of the page, so a moved or hidden pointer leaves no trace; each call overwrites
// the same buffer.
const std::uint8_t* display_compose() {
    const std::uint8_t* shown = display_page(display().shown);
    if (!display().composed)
        display().composed = std::make_unique<std::array<std::uint8_t, GRAPHICS_PIXELS>>();
    std::copy(shown, shown + GRAPHICS_PIXELS, display().composed->begin());
    if (!display().pointer_visible) return display().composed->data();
    const PointerImage& p = display().pointer;
    for (int r = 0; r < 16; ++r) {
        // With the mouse at y 5 and hot_y 8, row 0 falls on -3 and is skipped; row 3 lands on
        // screen row 0.
        int y = mouse_y() - p.hot_y + r;
        if (y < 0 || y >= GRAPHICS_HEIGHT) continue;
        for (int c = 0; c < 16; ++c) {
            int x = mouse_x() - p.hot_x + c;
            std::uint8_t colour = p.pixels[r][c];
            // Transparency is tested before the mask below, which would turn 0xFF into colour 15.
            if (x < 0 || x >= GRAPHICS_WIDTH || colour == POINTER_TRANSPARENT) continue;
            (*display().composed)[static_cast<std::size_t>(y * GRAPHICS_WIDTH + x)] = colour & 0x0F;
        }
    }
    return display().composed->data();
}

void display_set_text_cells(FarPtr cells) {
    display().text_cells = cells;
}

FarPtr display_text_cells() {
    return display().text_cells;
}

void graphics_display_reset() {
    display().text_cells = 0;
    display().graphics = false;
    display().shown = 0;
    display().pointer_visible = false;
    display().pointer = PointerImage{};
    // Pages never requested stay unallocated.
    if (display().pages) display().pages->fill(0);
    display().page_text.fill(0);
}

} // namespace pc
