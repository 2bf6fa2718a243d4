// Menu layout: the default geometry, the menu kept on the screen, the
// records placed relative to the menu, and the scrolling mark.
#include "menus/menu_layout.h"

#include <cstring>

#include "base/messages.h"
#include "screen/text_screen.h"

namespace menus {

namespace {

std::int16_t text_length(const MenuItem& item) {
    return item.text != nullptr ? static_cast<std::int16_t>(std::strlen(item.text)) : 0;
}

// One coordinate of a record: 0 follows the record before, -1 centres,
// below -1 counts outwards from the menu's edge, above 0 inwards.
std::int16_t place(std::int16_t value, std::int16_t when_zero, std::int16_t menu_start,
                   std::int16_t centred) {
    if (value == 0) return when_zero;
    if (value == -1) return centred;
    if (value < -1) return static_cast<std::int16_t>(menu_start + value + 1);
    return static_cast<std::int16_t>(menu_start + value);
}

void place_records(Menu& menu) {
    MenuItem* item = menu.items;
    const MenuItem* prev = nullptr;
    for (int i = 0; i < menu.item_count; ++i, prev = item, item = item->next) {
        std::int16_t centred_row =
            item->height != 0
                ? static_cast<std::int16_t>(menu.row + (menu.height - item->height) / 2)
                : static_cast<std::int16_t>(menu.row + menu.height / 2);
        std::int16_t centred_col =
            item->width != 0
                ? static_cast<std::int16_t>(menu.col + (menu.width - item->width) / 2)
                : static_cast<std::int16_t>(menu.col + (menu.width - text_length(*item)) / 2);
        bool prev_row = prev != nullptr && prev->row != 0;
        bool prev_col = prev != nullptr && prev->col != 0;
        item->row =
            place(item->row, static_cast<std::int16_t>(prev_row ? prev->row + 1 : menu.row + 1),
                  menu.row, centred_row);
        item->col = place(item->col, prev_col ? prev->col : static_cast<std::int16_t>(menu.col + 2),
                          menu.col, centred_col);
    }
}

// Records below the screen make the menu scroll.
void mark_scrolling(Menu& menu) {
    std::int16_t bottom = 0;
    MenuItem* item = menu.items;
    for (int i = 0; i < menu.item_count; ++i, item = item->next) {
        std::int16_t last = item->row;
        if ((item->flags & ITEM_DECORATION) && item->kind == DECORATION_BOX && item->height > 1)
            last = static_cast<std::int16_t>(item->row + item->height - 1);
        if (last > bottom) bottom = last;
    }
    menu.content_bottom = bottom >= screen::SCREEN_ROWS ? bottom : 0;
    menu.scroll = 0;
}

} // namespace

int layout_menu(Menu& menu) {
    if (menu.width == 0) {
        MenuItem* item = menu.items;
        for (int i = 0; i < menu.item_count; ++i, item = item->next) {
            std::int16_t w = static_cast<std::int16_t>(text_length(*item) + 4);
            if (item->width > w) w = item->width;
            if (w > menu.width) menu.width = w;
        }
    }
    if (menu.height == 0) menu.height = static_cast<std::int16_t>(menu.item_count + 2);
    if (menu.width == 0 || menu.height == 0 || menu.item_count == 0) {
        if (menu.width == 0) base::show_message_box("error: no width to menu");
        if (menu.height == 0) base::show_message_box("error: no height to menu");
        if (menu.item_count == 0) base::show_message_box("error: no items in menu");
        return -1;
    }
    // A frame taller than the screen, or reaching below it, is kept inside;
    // the records are laid out for the full height and scroll in the frame.
    const std::int16_t full_height = menu.height;
    if (menu.height > screen::SCREEN_ROWS) menu.height = screen::SCREEN_ROWS;
    if (menu.col < 0) menu.col = static_cast<std::int16_t>((80 - menu.width) / 2);
    if (menu.row < 0) menu.row = static_cast<std::int16_t>((25 - menu.height) / 2);
    if (menu.row + menu.height > screen::SCREEN_ROWS)
        menu.row = static_cast<std::int16_t>(screen::SCREEN_ROWS - menu.height);
    const std::int16_t frame_height = menu.height;
    menu.height = full_height;
    place_records(menu);
    menu.height = frame_height;
    mark_scrolling(menu);
    return 0;
}

} // namespace menus
