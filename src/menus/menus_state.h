// The menus layer's run state: the status box, the rows drawing may touch and
// the menu whose record limit was reported.
#pragma once

#include "menus/menu.h"
#include "screen/text_screen.h"
#include "text/run_record.h"

namespace menus {

// The rows drawing may touch: the screen, or while a scrolled record is
// drawn, the view of its menu.
struct RowClip {
    int top = 0;
    int bottom = screen::SCREEN_ROWS - 1;
};

struct MenusState {
    // The menu whose record limit was reported, so that a definition far past
    // the limit gives one message, not one per record.
    const Menu* full_menu = nullptr;
    Menu status_box{};
    RowClip row_clip{};
};

inline MenusState& menus_state() {
    return text::RecordSlot<MenusState>::get();
}

} // namespace menus
