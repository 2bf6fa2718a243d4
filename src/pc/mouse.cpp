// Mouse driver state; presenters report the pointer through mouse_report.
#include "pc/mouse.h"

#include <algorithm>

#include "pc/graphics_display.h"
#include "pc/presenter.h"

namespace pc {

namespace {

struct ButtonData {
    int presses, press_x, press_y;
    int releases, release_x, release_y;
};

struct MouseState {
    int attached_buttons = 0;
    int hide_count = 1; // visible at 0; the driver starts hidden
    int x = 320, y = 100;
    int buttons = 0;
    int min_x = 0, max_x = MOUSE_MAX_X, min_y = 0, max_y = MOUSE_MAX_Y;
    ButtonData data[3] = {};
};

MouseState state;

// The driver's virtual screen: 640x200 in the text modes, the display's
// pixels in graphics mode.
int y_limit() {
    return display_graphics() ? GRAPHICS_HEIGHT - 1 : MOUSE_MAX_Y;
}

void clamp_position() {
    state.x = std::clamp(state.x, state.min_x, state.max_x);
    state.y = std::clamp(state.y, state.min_y, state.max_y);
}

} // namespace

void mouse_attach(int buttons) {
    state.attached_buttons = std::clamp(buttons, 0, 3);
}
bool mouse_driver_present() {
    return state.attached_buttons > 0;
}
int mouse_driver_buttons() {
    return state.attached_buttons;
}

void mouse_driver_reset() {
    int attached = state.attached_buttons;
    int buttons = state.buttons;
    state = MouseState{};
    state.max_y = y_limit();
    state.y = (y_limit() + 1) / 2;
    state.attached_buttons = attached;
    state.buttons = buttons; // the buttons held stay held
}

void mouse_driver_show() {
    if (state.hide_count > 0) --state.hide_count;
}
void mouse_driver_hide() {
    ++state.hide_count;
}
bool mouse_pointer_visible() {
    return mouse_driver_present() && state.hide_count == 0;
}

int mouse_button_state() {
    return state.buttons;
}
int mouse_x() {
    return state.x;
}
int mouse_y() {
    return state.y;
}

void mouse_set_position(int x, int y) {
    state.x = x;
    state.y = y;
    clamp_position();
}

void mouse_press_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = state.x;
        *y = state.y;
        return;
    }
    ButtonData& d = state.data[button];
    *count = d.presses;
    *x = d.press_x;
    *y = d.press_y;
    d.presses = 0;
}

void mouse_release_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = state.x;
        *y = state.y;
        return;
    }
    ButtonData& d = state.data[button];
    *count = d.releases;
    *x = d.release_x;
    *y = d.release_y;
    d.releases = 0;
}

void mouse_set_x_range(int min, int max) {
    state.min_x = std::clamp(std::min(min, max), 0, MOUSE_MAX_X);
    state.max_x = std::clamp(std::max(min, max), 0, MOUSE_MAX_X);
    clamp_position();
}

void mouse_set_y_range(int min, int max) {
    state.min_y = std::clamp(std::min(min, max), 0, y_limit());
    state.max_y = std::clamp(std::max(min, max), 0, y_limit());
    clamp_position();
}

void mouse_report(int x, int y, int buttons) {
    state.x = x;
    state.y = y;
    clamp_position();
    buttons &= 7;
    int changed = buttons ^ state.buttons;
    for (int b = 0; b < 3; ++b) {
        if (!(changed & (1 << b))) continue;
        ButtonData& d = state.data[b];
        if (buttons & (1 << b)) {
            ++d.presses;
            d.press_x = state.x;
            d.press_y = state.y;
        } else {
            ++d.releases;
            d.release_x = state.x;
            d.release_y = state.y;
        }
    }
    state.buttons = buttons;
}

void mouse_reset() {
    state = MouseState{};
}

} // namespace pc
