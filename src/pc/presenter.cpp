// The installed presenter and the frames handed to it.
#include "pc/presenter.h"

#include <array>

#include "pc/bios_video.h"
#include "pc/graphics_display.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {

namespace {

FrameState& presenter_slot() {
    return machine().frame;
}

} // namespace

void set_presenter(Presenter* p) {
    presenter_slot().presenter = p;
}
Presenter* presenter() {
    return presenter_slot().presenter;
}

Frame current_frame() {
    int page = video_active_page();
    const bool graphics = display_graphics();
    // Zero doubles as the choice of source: without a shadow page the cells come from video_cell.
    const FarPtr shadow = graphics ? display_text_cells() : 0;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            const auto i = static_cast<std::size_t>(r * SCREEN_COLUMNS + c);
            // Two bytes a cell, added to the linear address rather than the offset: row 1, column
            // 2 is cell 82, 164 bytes in.
            presenter_slot().cells[i] =
                shadow ? peek16(far_from_linear(linear(shadow) + static_cast<std::uint32_t>(2 * i)))
                       : video_cell(page, r, c);
        }
    std::uint8_t row, col;
    video_get_cursor(page, &row, &col);
    std::uint16_t shape = video_cursor_shape();
    Frame f{};
    // Points into the machine's frame state, not into f, so building another frame overwrites the
    // cells of this one.
    f.cells = presenter_slot().cells.data();
    f.pixels = graphics ? display_compose() : nullptr;
    f.page_pixels = graphics ? display_page(display_shown_page()) : nullptr;
    f.drawn_text = graphics ? display_page_text(display_shown_page()) : nullptr;
    f.cursor_row = row;
    f.cursor_column = col;
    // The high byte is the start line, the low byte the end: 0607h gives 6 and 7.
    f.cursor_start = static_cast<std::uint8_t>(shape >> 8);
    f.cursor_end = static_cast<std::uint8_t>(shape);
    // A cursor position outside the 80x25 grid counts as hidden, whatever its shape.
    f.cursor_visible = video_cursor_visible(shape) && row < SCREEN_ROWS && col < SCREEN_COLUMNS;
    return f;
}

void present_screen() {
    // Tested first, so no frame is composed when nobody would show it.
    if (!presenter_slot().presenter) return;
    presenter_slot().presenter->present(current_frame());
}

void presenter_reset() {
    presenter_slot() = FrameState{};
}

} // namespace pc
