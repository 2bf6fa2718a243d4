// Menu records: the item ring and its release.
#include "menus/menu.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/messages.h"
#include "menus/menus_state.h"
#include "pc/memory.h"
#include "screen/graphics_mode.h"

namespace menus {

MenuItem* new_item(Menu& menu) {
    if (menu.item_count >= MAX_MENU_RECORDS) {
        if (menus_state().full_menu != &menu)
            base::show_message_box("error: more than 32767 records in a menu");
        menus_state().full_menu = &menu;
        return nullptr;
    }
    MenuItem* item = new (std::nothrow) MenuItem{};
    if (item == nullptr) {
        base::show_message_box("warning: no memory for item");
        return nullptr;
    }
    item->owner = &menu;
    if (menu.items == nullptr) {
        item->next = item;
        item->prev = item;
        menu.items = item;
    } else {
        MenuItem* last = menu.items->prev;
        item->prev = last;
        item->next = menu.items;
        last->next = item;
        menu.items->prev = item;
    }
    ++menu.item_count;
    return item;
}

// A cell of 0 means the item has no action text.
const char* action_text(const MenuItem& item) {
    if (item.action.cell == 0) return nullptr;
    return pc::host_text(item.action.cell);
}

int set_action_text(MenuItem& item, const char* text, std::size_t length) {
    // The old text is freed before the new one is copied, so text must not point at the item's
    // present action text. If the allocation then fails, the item is left with none.
    if (item.action.cell != 0) pc::heap_free(item.action.cell);
    item.action.cell = pc::heap_alloc(length + 1);
    if (item.action.cell == 0) return -1;
    pc::copy_to_memory(item.action.cell, text, length);
    return 0;
}

namespace {

void free_item(MenuItem* item) {
    std::free(item->text);
    if (item->action.cell != 0) pc::heap_free(item->action.cell);
    // The cell is a heap address only for a text; for a number it is the value itself and must not
    // be freed.
    if ((item->return_value.type & values::TYPE_BASE_MASK) == values::TYPE_STR &&
        item->return_value.cell != 0)
        pc::heap_free(item->return_value.cell);
    delete item;
}

} // namespace

void free_menu(Menu& menu) {
    // The ring is walked to its end, whatever the count says.
    if (menu.items != nullptr) menu.items->prev->next = nullptr;
    for (MenuItem* item = menu.items; item != nullptr;) {
        MenuItem* next = item->next;
        free_item(item);
        item = next;
    }
    if (menus_state().full_menu == &menu) menus_state().full_menu = nullptr;
    menu.items = nullptr;
    menu.item_count = 0;
    screen::free_region_cells(menu.saved_region);
    screen::free_image(&menu.saved_region.image);
    while (menu.hotkeys != nullptr) {
        MenuHotkey* next = menu.hotkeys->next;
        delete menu.hotkeys;
        menu.hotkeys = next;
    }
}

void menus_reset() {
    menus_state().full_menu = nullptr;
}

} // namespace menus
