// Mouse driver of the virtual PC (int 33h): reset, show and hide counting,
// pointer position in driver units (text mode: a virtual 640x200 screen, 8
// units a cell; graphics mode: the 640x480 pixels, from a reset made in that
// mode), button state and press and release data.
//
// The driver is present only when a presenter attached one (mouse_attach);
// without it int 33h leaves the registers unchanged, as with no driver
// loaded, so a reset gives AX = 0.
#pragma once

#include <cstdint>

namespace pc {

constexpr int MOUSE_MAX_X = 639;
constexpr int MOUSE_MAX_Y = 199;
constexpr int MOUSE_UNITS_PER_CELL = 8;

// A presenter that can report a pointer installs the driver with its number
// of buttons (2 or 3); 0 removes it.
void mouse_attach(int buttons);
bool mouse_driver_present();
// True once the program has reset the driver (int 33h AX=0000h), as a program
// that uses the mouse does: presenters report the pointer only from then on.
bool mouse_driver_in_use();

// Driver services. Positions are clamped to the driver's range.
void mouse_driver_reset();  // AX=0000h: hidden, centred, counts cleared
void mouse_driver_show();   // AX=0001h
void mouse_driver_hide();   // AX=0002h
int mouse_driver_buttons(); // button count of the attached mouse
int mouse_button_state();   // bit 0 left, 1 right, 2 middle
// The button state as int 33h gives it to the program (AX=0003h, 0005h,
// 0006h): a change a presenter reported counts as read from then on.
int mouse_read_buttons();
// True when a presenter reported a change of the buttons that the program
// has not read yet; clears that. The key poll's idle asks it: the button
// state is not queued as keys are, so a poll must not let the next change
// in before the program has read this one.
bool mouse_take_unread_change();
int mouse_x();
int mouse_y();
void mouse_set_position(int x, int y); // AX=0004h
// AX=0005h / 0006h for a button (0 left, 1 right, 2 middle): presses or
// releases since the last call (count cleared) and where the last one happened.
void mouse_press_data(int button, int* count, int* x, int* y);
void mouse_release_data(int button, int* count, int* x, int* y);
// AX=0007h / 0008h: the pointer's range.
void mouse_set_x_range(int min, int max);
void mouse_set_y_range(int min, int max);
// True when every hide has been matched by a show (presenters draw the pointer then).
bool mouse_pointer_visible();

// No driver attached, fresh state.
void mouse_reset();

} // namespace pc
