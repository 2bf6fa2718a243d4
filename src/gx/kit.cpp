// Shared parts of the graphics kit: the fault seam and the kit-wide reset.
#include "gx/kit.h"

#include <array>

#include "gx/graphics.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "gx/virtual_buffer.h"
#include "pc/reset_registry.h"

namespace gx {

namespace {

// Calls still to go before the injected failure, per fault; 0 means none armed.
std::array<int, static_cast<int>(KitFault::COUNT)> fault_countdown{};

} // namespace

void inject_fault(KitFault fault, int nth) {
    fault_countdown[static_cast<std::size_t>(fault)] = nth > 0 ? nth : 0;
}

bool fault_due(KitFault fault) {
    int& left = fault_countdown[static_cast<std::size_t>(fault)];
    if (left == 0) return false;
    return --left == 0;
}

void kit_reset() {
    fault_countdown.fill(0);
    virtual_buffer_reset();
    graphics_reset();
    text_reset();
    mouse_reset();
}

namespace {

// After the screen has given back its buffers (a release step), before the
// virtual PC powers on again.
[[maybe_unused]] const bool reset_registered =
    pc::register_reset(pc::RESET_RELEASE, 90, "graphics kit", kit_reset);

} // namespace

} // namespace gx
