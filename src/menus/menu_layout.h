// Menu layout: from the geometry the parser read to the places on the
// 80x25 screen.
#pragma once

#include "menus/menu.h"

namespace menus {

// Computes the default geometry, checks it and makes the item positions
// absolute. 0, or -1 after reporting what is missing.
int layout_menu(Menu& menu);

} // namespace menus
