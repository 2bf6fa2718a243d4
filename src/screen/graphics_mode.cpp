// Graphics-mode resources: set-up, teardown and the menus' images.
#include "screen/graphics_mode.h"

#include "base/settings.h"
#include "gx/graphics.h"
#include "gx/kit.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "gx/virtual_buffer.h"
#include "pc/graphics_display.h"
#include "screen/screen_state.h"
#include "screen/text_screen.h"

namespace screen {

namespace {

constexpr std::size_t PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;

GraphicsResources& gfx() {
    return screen_state().graphics;
}

// A page that was not allocated (0) becomes a null pointer, which callers test for before they
// copy.
std::uint8_t* host_page(pc::FarPtr page) {
    return page ? pc::host_span(pc::linear(page), PAGE_BYTES) : nullptr;
}

// A 640x480 buffer of display type 7 in the run's memory kind, in a new descriptor.
pc::FarPtr make_buffer(bool* no_descriptor) {
    // The caller learns through no_descriptor which step failed: true when the heap had no room,
    // false when the kit refused the buffer.
    pc::FarPtr d = pc::heap_alloc(gx::DESCRIPTOR_BYTES);
    *no_descriptor = d == 0;
    if (!d) return 0;
    if (gx::vb_create(d, gfx().memory_kind, gx::DISPLAY_VGA_640X480X16, pc::GRAPHICS_WIDTH,
                      pc::GRAPHICS_HEIGHT) != gx::GX_SUCCESS) {
        // The descriptor is of no use without its buffer, so it is given back here and the caller
        // has nothing to release after a 0.
        pc::heap_free(d);
        return 0;
    }
    return d;
}

void release_buffer(pc::FarPtr* d) {
    // The kit needs the descriptor to find the buffer, so the buffer is destroyed before the
    // descriptor is freed. Setting *d to 0 afterwards keeps a second call from destroying it
    // again.
    if (*d) gx::vb_destroy(*d);
    pc::heap_free(*d);
    *d = 0;
}

// Step 5 of the set-up: each call only after the one before succeeded, no
// failure reported.
void switch_display_on() {
    if (gx::select_display(gx::DISPLAY_VGA_640X480X16) != gx::GX_SUCCESS) return;
    if (gx::display_on(true) != gx::GX_SUCCESS) return;
    if (gx::show_page(0) != gx::GX_SUCCESS) return;
    gx::vb_attach_page(gfx().buffer0, 0);
    // buffer1 is 0 unless USEPAGE1 asked for a second page, and then there is nothing to attach.
    if (gfx().buffer1) gx::vb_attach_page(gfx().buffer1, 1);
    if (gx::font_build_rom(gfx().font, gx::ROM_FONT_8X16) != gx::GX_SUCCESS) return;
    gx::font_make_current(&gfx().font);
    gx::set_drawing_page(0);
    gx::set_text_colours(15, 0);
    gx::set_text_clip(0, 0, pc::GRAPHICS_WIDTH, pc::GRAPHICS_HEIGHT);
    gx::text_clip_on(true);
}

} // namespace

// A step that fails returns its code at once and undoes nothing. What was made so far stays
// recorded in gfx(), where graphics_teardown or graphics_mode_reset finds it.
int graphics_setup() {
    gfx().text_page0 = pc::heap_alloc(PAGE_BYTES);
    if (!gfx().text_page0) return GRAPHICS_NO_TEXT_PAGE0;
    // The shadow page and the display's text cells are the same memory, so both have to be
    // detached before that memory is freed, as graphics_teardown does.
    set_shadow_page(host_page(gfx().text_page0));
    pc::display_set_text_cells(gfx().text_page0);
    // Swap files would go in the current directory; the kit keeps all in memory.
    gx::disk_manager_install(".");
    if (gx::disk_manager_query() != gx::GX_SUCCESS) return GRAPHICS_NO_DISK_MANAGER;
    // Must be set before the first make_buffer, which passes it on to the kit.
    gfx().memory_kind = VIRTUAL_MEMORY_KIND;
    // The set-up does not look at this flag: either failure of make_buffer gives the same exit
    // code for that buffer.
    bool no_descriptor = false;
    gfx().buffer0 = make_buffer(&no_descriptor);
    if (!gfx().buffer0) return GRAPHICS_NO_BUFFER0;
    if (base::settings().USEPAGE1 != 0) {
        gfx().text_page1 = pc::heap_alloc(PAGE_BYTES);
        if (!gfx().text_page1) return GRAPHICS_NO_TEXT_PAGE1;
        gfx().buffer1 = make_buffer(&no_descriptor);
        if (!gfx().buffer1) return GRAPHICS_NO_BUFFER1;
    }
    switch_display_on();
    return 0;
}

void graphics_teardown() {
    gx::font_release(gfx().font);
    // The shadow page and the display let go of text page 0 first, so that neither is left
    // pointing into freed memory.
    set_shadow_page(nullptr);
    pc::display_set_text_cells(0);
    pc::heap_free(gfx().text_page0);
    gfx().text_page0 = 0;
    release_buffer(&gfx().buffer0);
    pc::heap_free(gfx().text_page1);
    gfx().text_page1 = 0;
    release_buffer(&gfx().buffer1);
    gx::display_on(false);
    // The set-up may have stopped before the disk manager was ready, so it is removed only when it
    // answers.
    if (gx::disk_manager_query() == gx::GX_SUCCESS) gx::disk_manager_remove();
    gfx().memory_kind = 0;
}

std::uint8_t* graphics_text_page0() {
    return host_page(gfx().text_page0);
}

std::uint8_t* graphics_text_page1() {
    return host_page(gfx().text_page1);
}

pc::FarPtr graphics_buffer0() {
    return gfx().buffer0;
}

pc::FarPtr graphics_buffer1() {
    return gfx().buffer1;
}

std::int16_t virtual_memory_kind() {
    return gfx().memory_kind;
}

ImageResult create_image(pc::FarPtr* image) {
    bool no_descriptor = false;
    *image = make_buffer(&no_descriptor);
    if (*image) return IMAGE_MADE;
    // A 0 from make_buffer has two causes, and the flag it filled in picks the result.
    return no_descriptor ? IMAGE_NO_DESCRIPTOR : IMAGE_KIT_FAILED;
}

void free_image(pc::FarPtr* image) {
    release_buffer(image);
}

void save_image(pc::FarPtr image, int row, int col, int width, int height) {
    // The image is as large as the screen, so one pixel rectangle serves as source and target;
    // restore_image needs the same cell rectangle to put the pixels back where they were.
    const PixelRect r = cell_pixels(row, col, width, height);
    gx::copy_screen_to_buffer(r.x1, r.y1, r.x2, r.y2, image);
}

void restore_image(pc::FarPtr image, int row, int col, int width, int height) {
    const PixelRect r = cell_pixels(row, col, width, height);
    gx::copy_buffer_to_screen(image, r.x1, r.y1, r.x2, r.y2);
}

void graphics_mode_reset() {
    // After a set-up that stopped early, one recorded resource is enough to call for the teardown;
    // the display test covers graphics still being on with neither recorded.
    if (gfx().text_page0 || gfx().buffer0 || pc::display_graphics()) graphics_teardown();
    gfx() = GraphicsResources{};
}

} // namespace screen
