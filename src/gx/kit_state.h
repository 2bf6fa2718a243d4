// The graphics kit's run state: drawing settings, text settings, the pointer,
// the virtual-buffer table and the armed faults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "gx/graphics.h"
#include "gx/kit.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "gx/virtual_buffer.h"
#include "pc/graphics_display.h"
#include "text/run_record.h"

namespace gx {

struct DrawingState {
    int display_type = 0; // 0: none selected
    int drawing_page = 0;
    int colour = 15;
    int background = 0;
    int line_width = 1;
    std::uint16_t line_pattern = LINE_SOLID;
    int fill_style = FILL_HOLLOW;
    int fill_colour = 0;
};

struct TextDrawing {
    const Font* font = nullptr;
    int foreground = 15;
    int background = 0;
    int clip_x1 = 0, clip_y1 = 0, clip_x2 = pc::GRAPHICS_WIDTH, clip_y2 = pc::GRAPHICS_HEIGHT;
    bool clipping = false;
};

struct PointerState {
    bool pointer_on = false;
    int hide_count = 1; // shown at 0
    int style = POINTER_ARROW;
    int colour = 15;
    pc::PointerImage image{};
};

struct PixelFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// One buffer of the table. calloc leaves untouched pages unmapped, so a
// menu's full-screen buffer costs only the rows it saves.
struct Buffer {
    bool live = false;
    int width = 0, height = 0;
    int page = -1; // a display page the buffer stands for, or -1
    std::unique_ptr<std::uint8_t, PixelFree> pixels;
    // The record of drawn text (text.h) that goes with the pixels: a
    // screen-sized buffer's own, or its page's.
    std::unique_ptr<std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>> text;
};

struct BufferStore {
    bool manager_installed = false;
    char swap_directory[SWAP_DIRECTORY_BYTES] = {};
    std::array<Buffer, MAX_VIRTUAL_BUFFERS> buffers;
    std::size_t bytes = 0;
};

struct KitState {
    DrawingState drawing;
    TextDrawing text;
    PointerState pointer;
    BufferStore store;
    // Calls still to go before the injected failure, per fault; 0 means none armed.
    std::array<int, static_cast<int>(KitFault::COUNT)> fault_countdown{};
};

inline KitState& kit_state() {
    return text::RecordSlot<KitState>::get();
}

} // namespace gx
