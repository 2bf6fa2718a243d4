// Shared parts of the graphics kit: the fault seam and the kit-wide reset.
#include "gx/kit.h"

#include <array>

#include "gx/graphics.h"
#include "gx/kit_state.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "gx/virtual_buffer.h"

namespace gx {

void inject_fault(KitFault fault, int nth) {
    kit_state().fault_countdown[static_cast<std::size_t>(fault)] = nth > 0 ? nth : 0;
}

bool fault_due(KitFault fault) {
    int& left = kit_state().fault_countdown[static_cast<std::size_t>(fault)];
    if (left == 0) return false;
    return --left == 0;
}

void kit_reset() {
    kit_state().fault_countdown.fill(0);
    virtual_buffer_reset();
    graphics_reset();
    text_reset();
    mouse_reset();
}

} // namespace gx
