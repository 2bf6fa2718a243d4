// Menu interaction loop: runs an open menu until it gives a result.
#pragma once

#include "menus/menu.h"

namespace menus {

// Runs a drawn menu. Gives the chosen action's result, 0 for Esc or the
// right button, -1 for Ctrl-C (and Ctrl-D), r - 1 when a menu opened by a
// hotkey ended with r != 0.
int menu_loop(Menu& menu);

} // namespace menus
