// Item actions: the command, menu and script of a chosen item and its result.
#include "menus/item_actions.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/audit.h"
#include "base/hooks.h"
#include "base/messages.h"
#include "menus/menu_draw.h"
#include "pc/dos.h"
#include "programs/programs.h"
#include "screen/regions.h"
#include "screen/text_screen.h"
#include "text/scanner.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace menus {

namespace {

constexpr std::size_t BUFFER_SIZE = 260;

using Buffer = std::unique_ptr<char[]>;
Buffer new_buffer() {
    return Buffer(new (std::nothrow) char[BUFFER_SIZE]());
}

// The item's command: the menu steps aside, the command runs through the
// command interpreter with standard error on "nul", errorlevel keeps its
// status, the directory comes back and the menu is drawn again.
void run_command(MenuItem& item, Menu& menu) {
    screen::restore_saved_screen(menu.saved_region, menu.saved_cursor,
                                 (menu.style & MENU_NOSAVE) != 0);
    screen::CursorState at_item = menu.saved_cursor;
    at_item.row = item.row;
    at_item.col = item.col;
    screen::screen_set_cursor_state(at_item);
    const char* command = action_text(item);
    if (command != nullptr) {
        Buffer dir = new_buffer();
        if (dir && pc::dos_getcwd(dir.get(), BUFFER_SIZE) != 0) dir[0] = '\0';
        Buffer line = new_buffer();
        if (line) {
            programs::silence_streams(programs::STREAM_STDERR);
            values::substitute_text(line.get(), BUFFER_SIZE, command);
            programs::store_errorlevel(programs::run_command_line(line.get()));
            programs::restore_streams(programs::STREAM_STDERR);
        }
        if (dir) pc::dos_return_to(dir.get());
    }
    draw_menu(menu);
}

void open_nested(const MenuItem& item, const char* mode, const char* no_memory) {
    Buffer name = new_buffer();
    if (!name) {
        base::show_message_box(no_memory);
        return;
    }
    const char* source = action_text(item);
    if (values::substitute_words(name.get(), BUFFER_SIZE, source != nullptr ? source : "",
                                 nullptr) == -2)
        return;
    base::invoke_nested(mode, name.get());
}

// A variable's value as a result: its low 16 bits; a text is read as a number.
int variable_result(const values::Value& v) {
    if ((v.type & values::TYPE_BASE_MASK) == values::TYPE_STR) {
        std::int32_t n = 0;
        const char* t = values::value_text(v);
        bool negative = *t == '-';
        values::parse_number(negative ? t + 1 : t, &n);
        return static_cast<std::int16_t>(negative ? -n : n);
    }
    return static_cast<std::int16_t>(v.cell & 0xFFFF);
}

// The audit line of a chosen item: the menu's name and the label as shown
// (substituted, without its "&" markers).
void audit_choice(const MenuItem& item, const Menu& menu) {
    char label[512] = {};
    if (item.text != nullptr) values::substitute_text(label, sizeof label, item.text);
    std::string shown;
    for (const char* p = label; *p != '\0'; ++p) {
        if (*p == '&' && *++p == '\0') break;
        shown += *p;
    }
    base::audit_event("item menu=" + base::audit_quote(menu.title) +
                      " label=" + base::audit_quote(shown));
}

} // namespace

int run_item(MenuItem& item, Menu& menu) {
    if (base::audit_active() && (item.flags & ITEM_EVERYTIME) == 0) audit_choice(item, menu);
    if (item.flags & ITEM_EXECUTE) run_command(item, menu);
    if (item.flags & ITEM_MENU)
        open_nested(item, "menu", "error: not enough memory for 'menu' command");
    if (item.flags & ITEM_SCRIPT)
        open_nested(item, "script", "error: not enough memory for 'script' command");
    switch (item.return_value.type & values::TYPE_BASE_MASK) {
    case values::TYPE_INT: return static_cast<std::int16_t>(item.return_value.cell);
    case values::TYPE_STR: {
        const values::Value* v = values::lookup_variable(values::value_text(item.return_value));
        return v != nullptr ? variable_result(*v) : -1;
    }
    default: return 0;
    }
}

} // namespace menus
