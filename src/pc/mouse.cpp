// Mouse driver state; presenters report the pointer through mouse_report.
#include "pc/mouse.h"

#include <algorithm>

#include "pc/graphics_display.h"
#include "pc/machine.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"

namespace pc {

namespace {

// The functions below reach the mouse state through this lookup in the machine record, so the
// pointer, button and range data have one home.
MouseState& driver() {
    return machine().mouse;
}

// The driver's virtual screen: 640x200 in the text modes, the display's
// pixels in graphics mode.
int y_limit() {
    // Evaluated at each call: a change of display mode leaves a stored max_y as it was until a
    // driver reset or mouse_set_y_range runs.
    return display_graphics() ? GRAPHICS_HEIGHT - 1 : MOUSE_MAX_Y;
}

// std::clamp needs min <= max; both range setters order their arguments first to keep that true.
void clamp_position() {
    driver().x = std::clamp(driver().x, driver().min_x, driver().max_x);
    driver().y = std::clamp(driver().y, driver().min_y, driver().max_y);
}

} // namespace

void mouse_attach(int buttons) {
    driver().attached_buttons = std::clamp(buttons, 0, 3);
    driver().in_use = false;
}

bool mouse_driver_in_use() {
    return driver().attached_buttons > 0 && driver().in_use;
}
bool mouse_driver_present() {
    return driver().attached_buttons > 0;
}
int mouse_driver_buttons() {
    return driver().attached_buttons;
}

void mouse_driver_reset() {
    // The attached and held buttons are saved because the fresh state assigned below would wipe
    // them.
    int attached = driver().attached_buttons;
    int buttons = driver().buttons;
    driver() = MouseState{};
    driver().max_y = y_limit();
    // Half the height: 240 in graphics mode (limit 479), 100 in text mode (limit 199).
    driver().y = (y_limit() + 1) / 2;
    driver().attached_buttons = attached;
    driver().buttons = buttons; // the buttons held stay held
    driver().in_use = attached > 0;
}

void mouse_driver_show() {
    // The count stops at zero, so surplus shows are not banked and the next single hide still
    // hides the pointer.
    if (driver().hide_count > 0) --driver().hide_count;
}
void mouse_driver_hide() {
    ++driver().hide_count;
}
bool mouse_pointer_visible() {
    return mouse_driver_present() && driver().hide_count == 0;
}

int mouse_button_state() {
    return driver().buttons;
}
int mouse_read_buttons() {
    driver().unread_change = false;
    return driver().buttons;
}
bool mouse_take_unread_change() {
    bool unread = driver().unread_change;
    driver().unread_change = false;
    return unread;
}
int mouse_x() {
    return driver().x;
}
int mouse_y() {
    return driver().y;
}

void mouse_set_position(int x, int y) {
    driver().x = x;
    driver().y = y;
    clamp_position();
}

void mouse_press_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = driver().x;
        *y = driver().y;
        return;
    }
    // A reference, so zeroing the count below reaches the driver. The position stays, and a second
    // call gives count 0 with the same place.
    MouseButtonData& d = driver().data[button];
    *count = d.presses;
    *x = d.press_x;
    *y = d.press_y;
    d.presses = 0;
}

void mouse_release_data(int button, int* count, int* x, int* y) {
    if (button < 0 || button > 2) {
        *count = 0;
        *x = driver().x;
        *y = driver().y;
        return;
    }
    MouseButtonData& d = driver().data[button];
    *count = d.releases;
    *x = d.release_x;
    *y = d.release_y;
    d.releases = 0;
}

void mouse_set_x_range(int min, int max) {
    // Reversed or oversized limits are accepted: (700, 100) becomes 100 to 639.
    driver().min_x = std::clamp(std::min(min, max), 0, MOUSE_MAX_X);
    driver().max_x = std::clamp(std::max(min, max), 0, MOUSE_MAX_X);
    clamp_position();
}

void mouse_set_y_range(int min, int max) {
    driver().min_y = std::clamp(std::min(min, max), 0, y_limit());
    driver().max_y = std::clamp(std::max(min, max), 0, y_limit());
    clamp_position();
}

void mouse_report(int x, int y, int buttons) {
    // A report restarts the idle count even when neither position nor buttons changed.
    note_input_event();
    driver().x = x;
    driver().y = y;
    // Clamped before the buttons are handled, so recorded press and release positions lie within
    // the range.
    clamp_position();
    buttons &= 7;
    // The bits that differ are the transitions: going from 1 to 2 gives 3, a release of button 0
    // and a press of button 1.
    int changed = buttons ^ driver().buttons;
    for (int b = 0; b < 3; ++b) {
        if (!(changed & (1 << b))) continue;
        MouseButtonData& d = driver().data[b];
        if (buttons & (1 << b)) {
            ++d.presses;
            d.press_x = driver().x;
            d.press_y = driver().y;
        } else {
            ++d.releases;
            d.release_x = driver().x;
            d.release_y = driver().y;
        }
    }
    // Only ever set here; a later report without a change must not hide one still unread.
    if (changed) driver().unread_change = true;
    driver().buttons = buttons;
}

void mouse_reset() {
    driver() = MouseState{};
}

} // namespace pc
