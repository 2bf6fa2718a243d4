// Screen regions, the hidden page, the page copy, the timer wait and the
// graphics-mode resources.
#include "screen/pages.h"

#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "menus/menu.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/timer.h"
#include "screen/input.h"

namespace screen {

namespace {

constexpr std::uint16_t PAGE1_OFFSET = 0x1000;
constexpr std::size_t PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;

struct GraphicsResources {
    std::uint8_t* text_page0 = nullptr;
    std::uint8_t* text_page1 = nullptr;
};

GraphicsResources gfx;

bool graphics() {
    return base::settings().GRAPHICS != 0;
}
bool use_page1() {
    return base::settings().USEPAGE1 != 0;
}

void video_call(pc::Registers& r) {
    pc::int86(0x10, r);
}

void move_cursor(std::uint8_t page, int row, int col) {
    pc::Registers r{};
    r.set_ah(0x02);
    r.set_bh(page);
    r.set_dh(static_cast<std::uint8_t>(row));
    r.set_dl(static_cast<std::uint8_t>(col));
    video_call(r);
}

void copy_page_bios() {
    CursorState saved{}, hidden{};
    screen_get_cursor_state(saved);
    screen_get_cursor_state(hidden);
    hidden.shape = CURSOR_HIDDEN;
    screen_set_cursor_state(hidden);
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLUMNS; ++col) {
            move_cursor(0, row, col);
            move_cursor(1, row, col);
            pc::Registers r{};
            r.set_ah(0x08);
            r.set_bh(0);
            video_call(r);
            std::uint8_t character = r.al();
            std::uint8_t attribute = r.ah();
            r = pc::Registers{};
            r.set_ah(0x09);
            r.set_al(character);
            r.set_bh(1);
            r.set_bl(attribute);
            r.cx = 1;
            video_call(r);
        }
    }
    screen_set_cursor_state(saved);
}

void copy_page_memory(std::uint16_t segment) {
    std::uint8_t* from = pc::host_span(pc::linear(pc::far_ptr(segment, 0)), PAGE_BYTES);
    std::uint8_t* to = pc::host_span(pc::linear(pc::far_ptr(segment, PAGE1_OFFSET)), PAGE_BYTES);
    if (from && to) std::memmove(to, from, PAGE_BYTES);
}

std::uint32_t read_ticks() {
    pc::Registers r{};
    r.set_ah(0x00);
    pc::int86(0x1A, r);
    return static_cast<std::uint32_t>(r.cx) << 16 | r.dx;
}

} // namespace

int save_region(ScreenRegion& region) {
    free_region_cells(region);
    if (region.width <= 0 || region.height <= 0) return 0;
    std::size_t count =
        static_cast<std::size_t>(region.width) * static_cast<std::size_t>(region.height);
    Cell* cells = static_cast<Cell*>(std::calloc(count, sizeof(Cell)));
    if (!cells) return -1;
    for (std::int16_t r = 0; r < region.height; ++r)
        screen_read_cells(cells +
                              static_cast<std::size_t>(r) * static_cast<std::size_t>(region.width),
                          static_cast<std::int16_t>(region.row + r), region.col, region.width);
    region.cells = cells;
    region.cells_width = region.width;
    region.cells_height = region.height;
    return 0;
}

void free_region_cells(ScreenRegion& region) {
    std::free(region.cells);
    region.cells = nullptr;
    region.cells_width = 0;
    region.cells_height = 0;
}

int restore_region(const ScreenRegion& region) {
    bool mouse = base::settings().USEMOUSE != 0;
    if (mouse) mouse_hide();
    begin_hidden_update();
    if (region.cells) {
        // The saved size, when known, bounds what is read from the buffer.
        std::int16_t width = region.cells_width > 0 ? region.cells_width : region.width;
        std::int16_t height = region.cells_height > 0 ? region.cells_height : region.height;
        for (std::int16_t r = 0; r < height && width > 0; ++r)
            screen_write_cells(region.cells +
                                   static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                               static_cast<std::int16_t>(region.row + r), region.col, width);
    }
    end_hidden_update();
    if (mouse) mouse_show();
    return 0;
}

int restore_menu_screen(const ScreenRegion& saved_region, const CursorState& saved_cursor,
                        bool nosave) {
    if (nosave) return 0;
    restore_region(saved_region);
    screen_set_cursor_state(saved_cursor);
    return 0;
}

int restore_menu_screen(const menus::Menu& menu) {
    return restore_menu_screen(menu.saved_region, menu.saved_cursor,
                               (menu.style & menus::MENU_NOSAVE) != 0);
}

void begin_hidden_update() {
    if (!use_page1()) return;
    if (graphics()) {
        if (gfx.text_page0 && gfx.text_page1)
            std::memcpy(gfx.text_page1, gfx.text_page0, PAGE_BYTES);
        return;
    }
    copy_page0_to_page1(screen_segment());
    bios_set_page(1);
    wait_ticks(base::settings().copy_delay);
}

void end_hidden_update() {
    if (!use_page1() || graphics()) return;
    bios_set_page(0);
}

std::uint16_t screen_segment() {
    return base::settings().colour_display ? 0xB800 : 0xB000;
}

void copy_page0_to_page1(std::uint16_t segment) {
    if (base::settings().USEINT10)
        copy_page_bios();
    else
        copy_page_memory(segment);
}

void wait_ticks(std::int16_t n) {
    if (n <= 0) return;
    std::uint32_t start = read_ticks();
    for (;;) {
        std::int32_t elapsed = static_cast<std::int32_t>(read_ticks() - start);
        // The count starts again from 0 at midnight: count the day's ticks in.
        if (elapsed < 0) elapsed += static_cast<std::int32_t>(pc::TICKS_PER_DAY);
        if (elapsed >= n) return;
        pc::timer_sleep_tick();
    }
}

bool graphics_available() {
    return false;
}

int graphics_setup() {
    gfx.text_page0 = static_cast<std::uint8_t*>(std::calloc(PAGE_BYTES, 1));
    if (!gfx.text_page0) return 5;
    set_shadow_page(gfx.text_page0);
    if (use_page1()) {
        gfx.text_page1 = static_cast<std::uint8_t*>(std::calloc(PAGE_BYTES, 1));
        if (!gfx.text_page1) return 6;
    }
    return 0;
}

void graphics_teardown() {
    set_shadow_page(nullptr);
    std::free(gfx.text_page0);
    std::free(gfx.text_page1);
    gfx = GraphicsResources{};
}

void pages_reset() {
    graphics_teardown();
}

} // namespace screen
