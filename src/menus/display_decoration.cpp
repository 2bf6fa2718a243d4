// The display decoration drawn on its own, for the script command display.
#include "menus/display_decoration.h"

#include <cstdlib>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_parser.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace menus {

// display NAME [at R,C] [dims W,H] [background C] [textcolor C] [using FORMAT]
// Draws the variable once in a decoration record that takes nothing from a
// menu: without colours it is black on black, without at it starts at 0,0.
void display_variable_line(const char* text) {
    const char* name = text::skip_space(text);
    Menu menu{};
    MenuItem* item = new_item(menu);
    if (item == nullptr) return;
    item->flags = ITEM_DECORATION;
    item->kind = DECORATION_DISPLAY;
    if (*name != '\0') {
        const std::size_t size = text::word_length(name) + 2;
        item->text = static_cast<char*>(std::calloc(size, 1));
        if (item->text != nullptr) text::copy_word(item->text, size, name);
    }
    parse_text_words(text::skip_word(name), *item);
    if (item->text != nullptr) {
        if (const values::Value* v = values::lookup_variable(item->text)) draw_value(v, *item);
    }
    free_menu(menu);
}

} // namespace menus
