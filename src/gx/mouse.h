// The kit's mouse: the driver (int 33h) in pixels of the 640x480 display,
// and a pointer the kit draws over the shown page in one of ten styles.
//
// The pointer is never drawn into a page: the kit hands its image to the
// display, which lays it over the shown page when a frame is built. It is
// visible while the pointer is on and every hide has been matched by a show
// (the count starts hidden, as the driver's does).
#pragma once

namespace gx {

constexpr int POINTER_STYLES = 10;

enum PointerStyle {
    POINTER_ARROW,
    POINTER_CROSS,
    POINTER_IBEAM,
    POINTER_HOURGLASS,
    POINTER_HAND,
    POINTER_UP_ARROW,
    POINTER_CHECK,
    POINTER_BOX,
    POINTER_PLUS,
    POINTER_CELL,
};

// Resets the driver and sets its range to the display; GX_SUCCESS when a
// mouse answers, GX_NO_MOUSE otherwise.
int mouse_initialise();
// Switches the kit's pointer drawing on or off.
int mouse_pointer_on(bool on);
int mouse_show();
int mouse_hide();
// Ends the kit's mouse handling: the pointer off and the driver reset.
int mouse_stop();
// Button state: bit 0 left, bit 1 right, bit 2 middle.
int mouse_buttons();
int mouse_position(int* x, int* y);
int mouse_move(int x, int y);
// Style 0-9 and colour 0-15; others give GX_BAD_ARGUMENT.
int mouse_set_style(int style, int colour);
int mouse_get_style(int* style, int* colour);
// True when the pointer is drawn over frames now.
bool mouse_pointer_shown();

void mouse_reset();

} // namespace gx
