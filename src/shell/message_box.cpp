// The message box, drawn as an item-less menu window.
#include "shell/message_box.h"

#include <cstring>

#include "base/messages.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "pc/console.h"
#include "screen/input.h"
#include "screen/regions.h"
#include "screen/text_screen.h"

namespace shell {

namespace {

constexpr std::uint8_t BOX_ATTR = 0x4F;
constexpr int BOX_ROW = 10;
// The widest text that fits: the box is the text plus 8 columns.
constexpr int MAX_TEXT = 72;

} // namespace

void draw_message_box(const char* text) {
    if (text == nullptr) text = "";
    int len = static_cast<int>(std::strlen(text));
    if (len > MAX_TEXT) len = MAX_TEXT;
    menus::Menu box{};
    box.row = BOX_ROW;
    box.width = static_cast<std::int16_t>(len + 8);
    box.col = static_cast<std::int16_t>((80 - box.width) / 2);
    box.height = 3;
    box.attr = BOX_ATTR;
    if (menus::draw_window(box) != 0) {
        // No memory to save the screen: the text goes to standard error.
        pc::console_printf(pc::CONSOLE_STDERR, "%s\n", text);
        menus::free_menu(box);
        return;
    }
    char shown[MAX_TEXT + 1];
    std::memcpy(shown, text, static_cast<std::size_t>(len));
    shown[len] = '\0';
    menus::put_text(static_cast<std::int16_t>(BOX_ROW + 1), static_cast<std::int16_t>(box.col + 2),
                    shown, BOX_ATTR);
    // No cursor blinks in the box while it waits, but in text mode it rests
    // on the text, where screen readers (and a small terminal's view) look
    // (in graphics mode the cursor is the mouse pointer, left where it is);
    // the one before comes back.
    screen::CursorState waiting = box.saved_cursor;
    waiting.shape = screen::CURSOR_HIDDEN;
    if (!screen::graphics_mode()) {
        waiting.row = static_cast<std::int16_t>(BOX_ROW + 1);
        waiting.col = static_cast<std::int16_t>(box.col + 2);
    }
    screen::screen_set_cursor_state(waiting);
    screen::read_key();
    screen::restore_saved_screen(box.saved_region, box.saved_cursor, false);
    menus::free_menu(box);
}

void install_message_box() {
    base::set_message_box_presenter(draw_message_box);
}

} // namespace shell
