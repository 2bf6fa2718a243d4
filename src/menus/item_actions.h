// Item actions: what a chosen menu item does.
#pragma once

#include "menus/menu.h"

namespace menus {

// Runs the item's command, then its menu, then its script (each when its
// flag is set), and gives its return value (0 when it has none).
int run_item(MenuItem& item, Menu& menu);

} // namespace menus
