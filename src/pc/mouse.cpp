// Mouse driver state; presenters report the pointer through mouse_report.
#include "pc/mouse.h"

#include <algorithm>

#include "pc/graphics_display.h"
#include "pc/presenter.h"
#include "pc/reset_registry.h"
#include "pc/session_guard.h"

namespace pc {

namespace {

struct ButtonData {
    int presses, press_x, press_y;
    int releases, release_x, release_y;
};

struct MouseState {
    int attached_buttons = 0;
    bool in_use = false; // the program has reset the driver since it was attached
    int hide_count = 1;  // visible at 0; the driver starts hidden
    int x = 320, y = 100;
    int buttons = 0;
    bool unread_change = false; // a reported button change the program has not read
    int min_x = 0, max_x = MOUSE_MAX_X, min_y = 0, max_y = MOUSE_MAX_Y;
    ButtonData data[3] = {};
};

MouseState mouse_driver;

// The driver's virtual screen: 640x200 in the text modes, the display's
// pixels in graphics mode.
int y_limit() {
    return display_graphics() ? GRAPHICS_HEIGHT - 1 : MOUSE_MAX_Y;
}

void clamp_position() {
    mouse_driver.x = std::clamp(mouse_driver.x, mouse_driver.min_x, mouse_driver.max_x);
    mouse_driver.y = std::clamp(mouse_driver.y, mouse_driver.min_y, mouse_driver.max_y);
}

} // namespace

void mouse_attach(int buttons) {
    mouse_driver.attached_buttons = std::clamp(buttons, 0, 3);
    mouse_driver.in_use = false;
}

bool mouse_driver_in_use() {
    return mouse_driver.attached_buttons > 0 && mouse_driver.in_use;
}
bool mouse_driver_present() {
    return mouse_driver.attached_buttons > 0;
}
int mouse_driver_buttons() {
    return mouse_driver.attached_buttons;
}

void mouse_driver_reset() {
    int attached = mouse_driver.attached_buttons;
    int buttons = mouse_driver.buttons;
    mouse_driver = MouseState{};
    mouse_driver.max_y = y_limit();
    mouse_driver.y = (y_limit() + 1) / 2;
    mouse_driver.attached_buttons = attached;
    mouse_driver.buttons = buttons; // the buttons held stay held
    mouse_driver.in_use = attached > 0;
}

void mouse_driver_show() {
    if (mouse_driver.hide_count > 0) --mouse_driver.hide_count;
}
void mouse_driver_hide() {
    ++mouse_driver.hide_count;
}
bool mouse_pointer_visible() {
    return mouse_driver_present() && mouse_driver.hide_count == 0;
}

int mouse_button_state() {
    return mouse_driver.buttons;
}
int mouse_read_buttons() {
    mouse_driver.unread_change = false;
    return mouse_driver.buttons;
}
bool mouse_take_unread_change() {
    bool unread = mouse_driver.unread_change;
    mouse_driver.unread_change = false;
    return unread;
}
int mouse_x() {
    return mouse_driver.x;
}
int mouse_y() {
    return mouse_driver.y;
}

void mouse_set_position(int x, int y) {
    mouse_driver.x = x;
    mouse_driver.y = y;
    clamp_position();
}

void mouse_press_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = mouse_driver.x;
        *y = mouse_driver.y;
        return;
    }
    ButtonData& d = mouse_driver.data[button];
    *count = d.presses;
    *x = d.press_x;
    *y = d.press_y;
    d.presses = 0;
}

void mouse_release_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = mouse_driver.x;
        *y = mouse_driver.y;
        return;
    }
    ButtonData& d = mouse_driver.data[button];
    *count = d.releases;
    *x = d.release_x;
    *y = d.release_y;
    d.releases = 0;
}

void mouse_set_x_range(int min, int max) {
    mouse_driver.min_x = std::clamp(std::min(min, max), 0, MOUSE_MAX_X);
    mouse_driver.max_x = std::clamp(std::max(min, max), 0, MOUSE_MAX_X);
    clamp_position();
}

void mouse_set_y_range(int min, int max) {
    mouse_driver.min_y = std::clamp(std::min(min, max), 0, y_limit());
    mouse_driver.max_y = std::clamp(std::max(min, max), 0, y_limit());
    clamp_position();
}

void mouse_report(int x, int y, int buttons) {
    note_input_event();
    mouse_driver.x = x;
    mouse_driver.y = y;
    clamp_position();
    buttons &= 7;
    int changed = buttons ^ mouse_driver.buttons;
    for (int b = 0; b < 3; ++b) {
        if (!(changed & (1 << b))) continue;
        ButtonData& d = mouse_driver.data[b];
        if (buttons & (1 << b)) {
            ++d.presses;
            d.press_x = mouse_driver.x;
            d.press_y = mouse_driver.y;
        } else {
            ++d.releases;
            d.release_x = mouse_driver.x;
            d.release_y = mouse_driver.y;
        }
    }
    if (changed) mouse_driver.unread_change = true;
    mouse_driver.buttons = buttons;
}

void mouse_reset() {
    mouse_driver = MouseState{};
}

namespace {

// The driver starts again; the mouse attached by the presenter stays.
void mouse_power_on() {
    int buttons = mouse_driver_buttons();
    mouse_reset();
    mouse_attach(buttons);
}

[[maybe_unused]] const bool reset_registered =
    register_reset(RESET_MACHINE, 50, "mouse", mouse_power_on);

} // namespace

} // namespace pc
