// What the environment says about a display for the window: read by the
// program (before it loads the window module) and by the module alike.
#pragma once

namespace frontend {

// True when SDL_VIDEODRIVER names a driver without a screen ("offscreen",
// "dummy").
bool names_screenless_driver(const char* driver);
// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set and
// SDL_VIDEODRIVER does not name a driver without a screen.
bool display_available();
// False when MENU_MOUSE is "0": no mouse driver at all.
bool mouse_wanted();

} // namespace frontend
