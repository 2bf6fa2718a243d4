// The hidden page and the page copy (through the video BIOS or by memory copy).
#include "screen/pages.h"

#include <cstring>

#include "base/settings.h"
#include "gx/graphics.h"
#include "gx/virtual_buffer.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "screen/graphics_mode.h"
#include "screen/text_screen.h"
#include "screen/ticks.h"

namespace screen {

namespace {

// In bytes from the start of the video segment: page 1 begins 4096 bytes after page 0.
constexpr std::uint16_t PAGE1_OFFSET = 0x1000;
constexpr std::size_t PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;
// The whole 640x480 display in cells (its last five rows are outside the text page).
constexpr int GRAPHICS_ROWS = 30;

void video_call(pc::Registers& r) {
    pc::int86(0x10, r);
}

void copy_page_bios() {
    // Two copies of the same state: one is changed to hide the cursor while it visits every cell,
    // the other is put back at the end.
    CursorState saved{}, hidden{};
    screen_get_cursor_state(saved);
    screen_get_cursor_state(hidden);
    hidden.shape = CURSOR_HIDDEN;
    screen_set_cursor_state(hidden);
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLUMNS; ++col) {
            bios_move_cursor(0, row, col);
            // Each page has a cursor of its own, and the BIOS reads and writes at the cursor of
            // the page named in BH, so both must stand on the same cell.
            bios_move_cursor(1, row, col);
            pc::Registers r{};
            r.set_ah(0x08);
            r.set_bh(0);
            video_call(r);
            // Service 08h returns the character in AL and the attribute in AH. Both are saved
            // before the registers are cleared for the write.
            std::uint8_t character = r.al();
            std::uint8_t attribute = r.ah();
            r = pc::Registers{};
            r.set_ah(0x09);
            r.set_al(character);
            r.set_bh(1);
            r.set_bl(attribute);
            // Service 09h writes CX copies and leaves the cursor where it is, hence one cell a
            // call and a cursor move for each.
            r.cx = 1;
            video_call(r);
        }
    }
    screen_set_cursor_state(saved);
}

void copy_page_memory(std::uint16_t segment) {
    std::uint8_t* from = pc::host_span(pc::linear(pc::far_ptr(segment, 0)), PAGE_BYTES);
    std::uint8_t* to = pc::host_span(pc::linear(pc::far_ptr(segment, PAGE1_OFFSET)), PAGE_BYTES);
    // If either page has no host memory behind it, nothing is copied.
    if (from && to) std::memmove(to, from, PAGE_BYTES);
}

} // namespace

PageUse page_use() {
    const base::Settings& s = base::settings();
    // Reads the settings at each call. A caller that keeps one PageUse for both begin and end gets
    // a matching pair even if the settings change in between.
    return PageUse{s.USEPAGE1 != 0, s.USEINT10 != 0};
}

void begin_hidden_update(PageUse use) {
    begin_hidden_update_cells(0, 0, SCREEN_COLUMNS, GRAPHICS_ROWS, use);
}
void begin_hidden_update() {
    begin_hidden_update(page_use());
}

void begin_hidden_update_cells(int row, int col, int width, int height) {
    begin_hidden_update_cells(row, col, width, height, page_use());
}

// The rectangle limits only the pixel copy of graphics mode; the text page is copied whole in both
// modes. Needs end_hidden_update with the same use afterwards, or page 1 stays on display.
void begin_hidden_update_cells(int row, int col, int width, int height, PageUse use) {
    if (!use.hidden_page) return;
    if (graphics_mode()) {
        // The text image and the pixels go to the second page, which is then
        // shown while page 0 is drawn; no delay is waited.
        std::uint8_t* page0 = graphics_text_page0();
        std::uint8_t* page1 = graphics_text_page1();
        if (page0 && page1) std::memcpy(page1, page0, PAGE_BYTES);
        const PixelRect r = cell_pixels(row, col, width, height);
        gx::copy_buffer_to_buffer(graphics_buffer0(), graphics_buffer1(), r.x1, r.y1, r.x2, r.y2);
        // Page 1 is shown once it holds the same picture, so the switch itself changes nothing the
        // user sees.
        gx::show_page(1);
        return;
    }
    copy_page0_to_page1(screen_segment(), use.bios_copy);
    // The copy has to be complete before the switch, or old contents of page 1 would appear.
    bios_set_page(1);
    wait_ticks(base::settings().copy_delay);
}

void end_hidden_update() {
    end_hidden_update(page_use());
}

void end_hidden_update(PageUse use) {
    if (!use.hidden_page) return;
    if (graphics_mode())
        gx::show_page(0);
    else
        bios_set_page(0);
}

std::uint16_t screen_segment() {
    // The standard video memory segments: B800h for colour text, B000h for monochrome.
    return base::settings().colour_display ? 0xB800 : 0xB000;
}

void copy_page0_to_page1(std::uint16_t segment) {
    copy_page0_to_page1(segment, page_use().bios_copy);
}

// The segment matters to the memory copy alone; the BIOS copy addresses the pages by number.
void copy_page0_to_page1(std::uint16_t segment, bool bios_copy) {
    if (bios_copy)
        copy_page_bios();
    else
        copy_page_memory(segment);
}

void pages_reset() {
    // The page functions keep no state of their own; what they use in graphics mode belongs to the
    // graphics resources.
    graphics_mode_reset();
}

} // namespace screen
