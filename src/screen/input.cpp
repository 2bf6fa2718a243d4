// Keyboard through int 16h, mouse through int 33h, the event-queue hook.
#include "screen/input.h"

#include "base/settings.h"
#include "gx/kit.h"
#include "gx/mouse.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/mouse.h"
#include "screen/text_screen.h"

namespace screen {

namespace {

// A key word of 0 would read as "no key".
std::uint16_t nonzero_key(std::uint16_t key) {
    return key == 0 ? pc::KEY_ZERO_WORD : key;
}

pc::Registers mouse_call(std::uint16_t ax, std::uint16_t bx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    pc::int86(0x33, r);
    return r;
}

} // namespace

std::uint16_t key_ready() {
    pc::Registers r{};
    r.set_ah(0x01);
    pc::int86(0x16, r);
    return r.zero() ? 0 : nonzero_key(r.ax);
}

std::uint16_t read_key() {
    pc::Registers r{};
    r.set_ah(0x00);
    pc::int86(0x16, r);
    return nonzero_key(r.ax);
}

void flush_keyboard() {
    // Only the keys already typed go; the loop does not wait for more.
    std::uint16_t key;
    while (pc::keyboard_peek(&key))
        read_key();
}

std::uint16_t mouse_init() {
    if (graphics_mode()) {
        if (gx::mouse_initialise() != gx::GX_SUCCESS) return 0;
        gx::mouse_set_style(gx::POINTER_ARROW, 15);
        gx::mouse_pointer_on(true);
        return 0xFFFF;
    }
    pc::Registers r = mouse_call(0x0000);
    if ((r.ax >> 8) == 0) return r.ax;
    return static_cast<std::uint16_t>((r.bl() << 8) | 0xFF);
}

void mouse_show() {
    if (graphics_mode())
        gx::mouse_show();
    else
        mouse_call(0x0001);
}

void mouse_hide() {
    if (graphics_mode())
        gx::mouse_hide();
    else
        mouse_call(0x0002);
}

void mouse_stop() {
    if (graphics_mode()) gx::mouse_stop();
}

std::uint16_t mouse_buttons() {
    // Without a driver int 33h leaves AX as it was (5), which would read as
    // buttons held down.
    if (!pc::mouse_driver_present()) return 0;
    if (graphics_mode()) return static_cast<std::uint16_t>(gx::mouse_buttons());
    return mouse_call(0x0005, 0).ax;
}

void mouse_position(std::int16_t* row, std::int16_t* col) {
    if (graphics_mode()) {
        int x = 0, y = 0;
        gx::mouse_position(&x, &y);
        *row = static_cast<std::int16_t>(y / CELL_HEIGHT);
        *col = static_cast<std::int16_t>(x / CELL_WIDTH);
        return;
    }
    pc::Registers r{};
    r.ax = 0x0003;
    pc::int86(0x33, r);
    *row = static_cast<std::int16_t>(static_cast<std::int16_t>(r.dx) / 8);
    *col = static_cast<std::int16_t>(static_cast<std::int16_t>(r.cx) / 8);
}

std::uint16_t poll_event_queue() {
    return 0;
}

void wait_for_input() {
    if (pc::keyboard_peek(nullptr)) {
        // A key is already there: do not block. A caller waiting for a held
        // mouse button to come up still needs the presenter to hand over
        // what comes next; it idles up to one tick for it, so that its loop
        // neither spins nor stops time.
        if ((pc::mouse_button_state() & 7) != 0) pc::input_idle_poll();
        return;
    }
    pc::input_wait();
}

} // namespace screen
