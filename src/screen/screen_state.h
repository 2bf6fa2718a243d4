// The screen layer's run state: the graphics-mode resources and the shadow
// page the text primitives draw on in graphics mode.
#pragma once

#include <cstdint>

#include "gx/text.h"
#include "pc/memory.h"
#include "text/run_record.h"

namespace screen {

// Set up by graphics_setup, in the virtual PC's heap where the design puts
// them; the font record is the kit's.
struct GraphicsResources {
    pc::FarPtr text_page0 = 0;
    pc::FarPtr text_page1 = 0;
    pc::FarPtr buffer0 = 0;
    pc::FarPtr buffer1 = 0;
    std::int16_t memory_kind = 0;
    gx::Font font{};
};

struct ScreenState {
    GraphicsResources graphics;
    std::uint8_t* shadow = nullptr; // host view of the shadow page; null in text mode
};

inline ScreenState& screen_state() {
    return text::RecordSlot<ScreenState>::get();
}

} // namespace screen
