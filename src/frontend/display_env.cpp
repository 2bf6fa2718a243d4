// What the environment says about a display for the window.
#include "frontend/display_env.h"

#include <cstdlib>
#include <cstring>

namespace frontend {

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as not set.
    return v && *v;
}

} // namespace

bool names_screenless_driver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool display_available() {
    // The driver is tested first, so "dummy" gives false even when DISPLAY is set.
    if (names_screenless_driver(std::getenv("SDL_VIDEODRIVER"))) return false;
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool mouse_wanted() {
    const char* setting = std::getenv("MENU_MOUSE");
    // Unset, empty or any text other than "0" keeps the mouse.
    return !(setting && std::strcmp(setting, "0") == 0);
}

} // namespace frontend
