// Menu interaction loop.
//
// States:
//   START    menu_loop has hidden the cursor, shown the mouse, flushed input
//            (MENU_FLUSHKEYS) and counted the selectable records
//   SINGLE   exactly one selectable record: it is run at once
//   EMPTY    no selectable record: any input ends the loop
//   PASS     one poll of keyboard, mouse and event queue (run_passes)
//   IDLE     nothing was waiting: the everytime records run
//   REFRESH  displays redrawn, the current record highlighted
//   END      a result other than CONTINUE leaves the loop
//
// Transitions (the function that makes each):
//   START   -> SINGLE    menu_loop, one selectable record; run_item, then END
//   START   -> EMPTY     menu_loop, none; wait_any gives 0 -> END
//   START   -> PASS      menu_loop: preselect (match text), draw_item, run_passes
//   PASS    -> IDLE      run_passes, when poll finds nothing; run_idle
//   IDLE    -> PASS      run_passes: between_idle_passes (everytime records: up to
//                        one tick) or block_for_input (none: until input comes)
//   IDLE    -> END       run_idle, an everytime record gave a result other than 0
//   PASS    -> REFRESH   handle_button (a record hit and run, or scroll_by_click on
//                        the frame of a scrolling menu), handle_key (select_current,
//                        hand_key_to_item, moved, redraw; Home and End, and a letter
//                        an item marks with "&", which selects that item)
//   PASS    -> PASS      handle_hotkeys, a nested menu that gave 0; handle_key,
//                        a key no record wants (taken and dropped)
//   PASS    -> END       handle_key (Esc 0, Ctrl-C -1, Ctrl-D -1; under lock-down
//                        Ctrl-C and Ctrl-D act as Esc and the shell key does nothing),
//                        handle_button (right button 0), after_run (a result other than 0, or 0 in
//                        a MENU_NOSAVE menu), handle_hotkeys (result - 1)
//   REFRESH -> PASS      refresh (the current record scrolled into view) returns to
//                        run_passes
//
// Invariants:
//   - loop.current always points at a selectable record of loop.menu (from
//     START on, when there is one); every move goes through step, move_geometric
//     or move_corner, which only land on selectable (or movable) records.
//   - The cursor is hidden (loop.hidden) while the loop runs; SINGLE puts the
//     caller's cursor back before it ends.
//   - A key is taken from the buffer (read_key) exactly once, by the handler
//     that acts on it; an ITEM_ONKEY record is handed the key still waiting.
//   - A button press is acted on once: wait_for_release runs before the record.
//   - Only CONTINUE keeps the loop going; any other value is the menu's result.
#include "menus/menu_loop.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/hooks.h"
#include "base/settings.h"
#include "menus/item_actions.h"
#include "menus/menu_draw.h"
#include "pc/exec.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "screen/input.h"
#include "screen/regions.h"
#include "screen/text_screen.h"
#include "text/scanner.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace menus {

namespace {

constexpr std::size_t MATCH_BUFFER_SIZE = 128;
constexpr std::size_t LABEL_BUFFER_SIZE = 512; // as the drawing substitutes labels
constexpr const char* LOCKDOWN_NAME = "MENU_LOCKDOWN";
constexpr int CONTINUE = 0x7FFF0000; // no result yet: the loop goes on

struct Loop {
    Menu& menu;
    MenuItem* current;
    screen::CursorState hidden; // the loop's cursor state: hidden where it stood
    bool has_everytime;
};

bool selectable(const MenuItem& item) {
    return (item.flags & ITEM_ACTIONS) != 0;
}
bool movable(const MenuItem& item) {
    return selectable(item) && (item.flags & ITEM_EVERYTIME) == 0;
}

template <typename Visit> void for_each_item(Menu& menu, Visit visit) {
    MenuItem* item = menu.items;
    for (int i = 0; i < menu.item_count && item != nullptr; ++i, item = item->next)
        visit(*item);
}

// The current record drawn highlighted, scrolled into view first.
void highlight(Loop& loop) {
    scroll_to_item(loop.menu, *loop.current);
    draw_item(*loop.current, loop.menu, true);
}

void refresh(Loop& loop) {
    scroll_to_item(loop.menu, *loop.current);
    for_each_item(loop.menu, [&](MenuItem& item) {
        if ((item.flags & ITEM_DECORATION) && item.kind == DECORATION_DISPLAY)
            draw_item(item, loop.menu, false);
    });
    draw_item(*loop.current, loop.menu, true);
}

void unhighlight(Loop& loop) {
    draw_item(*loop.current, loop.menu, false);
}

// The next record (forward or back) from the current one that passes the test.
template <typename Test> void step(Loop& loop, bool forward, Test test) {
    MenuItem* item = loop.current;
    for (int i = 0; i < loop.menu.item_count; ++i) {
        item = forward ? item->next : item->prev;
        if (test(*item)) {
            loop.current = item;
            return;
        }
    }
}

void step_forward(Loop& loop) {
    step(loop, true, movable);
}

void move_geometric(Loop& loop, int dr, int dc) {
    MenuItem* best = nullptr;
    int best_distance = 0;
    const MenuItem& cur = *loop.current;
    for_each_item(loop.menu, [&](MenuItem& item) {
        if (!movable(item) || &item == &cur) return;
        int distance;
        if (dc == 0) {
            distance = (item.row - cur.row) * dr;
            if (item.col != cur.col || distance <= 0) return;
        } else {
            distance = (item.col - cur.col) * dc;
            if (item.row != cur.row || distance <= 0) return;
        }
        if (best == nullptr || distance < best_distance) {
            best = &item;
            best_distance = distance;
        }
    });
    if (best != nullptr)
        loop.current = best;
    else
        step(loop, dr > 0 || dc > 0, movable);
}

// Home and End: the first and the last record one can move to.
void move_to_end(Loop& loop, bool first) {
    MenuItem* found = nullptr;
    for_each_item(loop.menu, [&](MenuItem& item) {
        if (movable(item) && (found == nullptr || !first)) found = &item;
    });
    if (found != nullptr) loop.current = found;
}

void move_corner(Loop& loop, bool top_left) {
    MenuItem* best = nullptr;
    for_each_item(loop.menu, [&](MenuItem& item) {
        if (!selectable(item)) return;
        if (best == nullptr) {
            best = &item;
            return;
        }
        bool better =
            top_left ? (item.row < best->row || (item.row == best->row && item.col < best->col))
                     : (item.row > best->row || (item.row == best->row && item.col > best->col));
        if (better) best = &item;
    });
    if (best != nullptr) loop.current = best;
}

// Runs an item the loop chose; the result, or CONTINUE.
int after_run(Loop& loop, int result) {
    if (result != 0) return result;
    if (loop.menu.style & MENU_NOSAVE) return 0;
    return CONTINUE;
}

int select_current(Loop& loop) {
    MenuItem& item = *loop.current;
    if ((item.flags & ITEM_ONKEY) == 0) screen::read_key();
    int r = after_run(loop, run_item(item, loop.menu));
    if (r != CONTINUE) return r;
    if (loop.current->flags2 & ITEM_AUTONEXT) {
        unhighlight(loop);
        step_forward(loop);
    }
    screen::screen_set_cursor_state(loop.hidden);
    refresh(loop);
    return CONTINUE;
}

int hand_key_to_item(Loop& loop) {
    int r = after_run(loop, run_item(*loop.current, loop.menu));
    if (r != CONTINUE) return r;
    if (screen::key_ready() == 0 && (loop.current->flags2 & ITEM_AUTONEXT)) {
        unhighlight(loop);
        step_forward(loop);
    }
    refresh(loop);
    return CONTINUE;
}

int open_hotkey_menu(const char* target) {
    screen::read_key();
    int r = base::invoke_nested("menu", target);
    return r == 0 ? CONTINUE : r - 1;
}

// Hotkeys of the current record and of the menu; CONTINUE when none matched
// (sets *matched false) or the nested menu gave 0.
int handle_hotkeys(Loop& loop, std::uint16_t key, bool* matched) {
    *matched = true;
    if (loop.current->hotkey != 0 && loop.current->hotkey == key)
        return open_hotkey_menu(loop.current->hotkey_target);
    for (MenuHotkey* h = loop.menu.hotkeys; h != nullptr; h = h->next)
        if (h->key == key) return open_hotkey_menu(h->target);
    *matched = false;
    return CONTINUE;
}

void redraw(Loop& loop) {
    draw_menu(loop.menu);
    screen::screen_set_cursor_state(loop.hidden);
    refresh(loop);
}

void dos_shell(Loop& loop) {
    screen::restore_saved_screen(loop.menu.saved_region, loop.menu.saved_cursor,
                                 (loop.menu.style & MENU_NOSAVE) != 0);
    pc::exec_interactive_shell();
    redraw(loop);
}

// Lock-down keeps the user inside the items: no shell key, and Ctrl-C and
// Ctrl-D close a menu only as Esc does. Set by the environment or by the
// definition (a variable set to anything but 0 or empty); neither can clear
// what the other set.
bool is_on(const char* text) {
    return text != nullptr && text[0] != '\0' && std::strcmp(text, "0") != 0;
}

bool locked_down() {
    if (is_on(std::getenv(LOCKDOWN_NAME))) return true;
    const values::Variable* v = values::find_variable(LOCKDOWN_NAME);
    if (v == nullptr) return false;
    if (v->value.type == values::TYPE_STR) return is_on(values::value_text(v->value));
    return (v->value.type & values::TYPE_ARRAY) == 0 && v->value.cell != 0;
}

// Esc: closes the menu with 0, unless it is noescape.
int escape(Loop& loop) {
    screen::read_key();
    if (loop.menu.style & MENU_NOESCAPE) {
        refresh(loop);
        return CONTINUE;
    }
    return 0;
}

// Whether a label marks the key's character with "&" (letter case ignored).
bool marks(const char* label, char key) {
    for (const char* p = label; *p != '\0'; ++p) {
        if (*p != '&') continue;
        if (*++p == '\0') return false;
        if (text::lower_case(*p) == text::lower_case(key)) return true;
    }
    return false;
}

// A letter or digit that an item marks: the first selectable record after
// the current one (round the ring) whose label marks it, or null.
MenuItem* marked_item(Loop& loop, char key) {
    if (!text::is_alnum(key)) return nullptr;
    MenuItem* item = loop.current;
    for (int i = 0; i < loop.menu.item_count; ++i) {
        item = item->next;
        if (!selectable(*item) || item->text == nullptr) continue;
        char label[LABEL_BUFFER_SIZE] = {};
        values::substitute_text(label, sizeof label, item->text);
        if (marks(label, key)) return item;
    }
    return nullptr;
}

void moved(Loop& loop, void (*move)(Loop&)) {
    screen::read_key();
    unhighlight(loop);
    move(loop);
    refresh(loop);
}

int handle_key(Loop& loop, std::uint16_t key) {
    bool onkey = (loop.current->flags & ITEM_ONKEY) != 0;
    unsigned char character = pc::key_char(key);
    unsigned char scan = pc::key_scan(key);
    switch (character) {
    case pc::CHAR_ENTER:
    case pc::CHAR_LINE_FEED: return select_current(loop);
    case pc::CHAR_ESC: return escape(loop);
    case pc::CHAR_CTRL_C:
        if (locked_down()) return escape(loop);
        screen::read_key();
        return -1;
    case pc::CHAR_CTRL_D:
        if (onkey) return select_current(loop);
        if (locked_down()) return escape(loop);
        screen::read_key();
        return -1;
    case pc::CHAR_TAB:
        if (onkey) return select_current(loop);
        moved(loop, [](Loop& l) { step(l, true, selectable); });
        return CONTINUE;
    case '!':
        if (onkey) return select_current(loop);
        screen::read_key();
        if (!locked_down()) dos_shell(loop);
        return CONTINUE;
    case '@':
        if (onkey) return select_current(loop);
        screen::read_key();
        redraw(loop);
        return CONTINUE;
    case 0:
        switch (scan) {
        case pc::key_scan(pc::KEY_UP):
            moved(loop, [](Loop& l) { move_geometric(l, -1, 0); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_DOWN):
            moved(loop, [](Loop& l) { move_geometric(l, 1, 0); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_LEFT):
            moved(loop, [](Loop& l) { move_geometric(l, 0, -1); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_RIGHT):
            moved(loop, [](Loop& l) { move_geometric(l, 0, 1); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_PGUP):
            moved(loop, [](Loop& l) { move_corner(l, true); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_PGDN):
            moved(loop, [](Loop& l) { move_corner(l, false); });
            return CONTINUE;
        case pc::key_scan(pc::KEY_SHIFT_TAB):
            moved(loop, [](Loop& l) { step(l, false, movable); });
            return CONTINUE;
        default: break;
        }
        break;
    default: break;
    }
    if (onkey) return hand_key_to_item(loop);
    // Keys the table drops: Home and End, and the letters items mark.
    if (key == pc::KEY_HOME) {
        moved(loop, [](Loop& l) { move_to_end(l, true); });
        return CONTINUE;
    }
    if (key == pc::KEY_END) {
        moved(loop, [](Loop& l) { move_to_end(l, false); });
        return CONTINUE;
    }
    if (MenuItem* marked = marked_item(loop, static_cast<char>(character))) {
        unhighlight(loop);
        loop.current = marked;
        highlight(loop);
        return select_current(loop);
    }
    screen::read_key();
    return CONTINUE;
}

// A press is acted on once: the loop waits for the release, so a menu that
// the click opens or uncovers does not see the same press again.
void wait_for_release() {
    while ((screen::mouse_buttons() & 3) != 0)
        screen::wait_for_input();
}

// A click on the top or bottom line of a scrolling menu's frame scrolls
// its view a page up or down; the first record one can move to in the new
// view becomes current when the current one has left it.
int scroll_by_click(Loop& loop, std::int16_t row, std::int16_t col) {
    Menu& menu = loop.menu;
    if (!menu_scrolls(menu) || col < menu.col || col >= menu.col + menu.width) return CONTINUE;
    const int page = view_bottom(menu) - view_top(menu) + 1;
    int rows = 0;
    if (row == menu.row) rows = -page;
    if (row == menu.row + menu.height - 1) rows = page;
    if (rows == 0 || !scroll_by(menu, rows)) return CONTINUE;
    if (shown_row(menu, *loop.current) < 0) {
        MenuItem* first = nullptr;
        for_each_item(menu, [&](MenuItem& item) {
            if (first == nullptr && movable(item) && shown_row(menu, item) >= 0) first = &item;
        });
        if (first != nullptr) loop.current = first;
    }
    refresh(loop);
    return CONTINUE;
}

int handle_button(Loop& loop, std::uint16_t buttons) {
    std::int16_t row = 0, col = 0;
    screen::mouse_position(&row, &col);
    wait_for_release();
    if (buttons & screen::MOUSE_RIGHT) return (loop.menu.style & MENU_NOESCAPE) ? CONTINUE : 0;
    MenuItem* hit = nullptr;
    for_each_item(loop.menu, [&](MenuItem& item) {
        if (hit == nullptr && shown_row(loop.menu, item) == row && col >= item.col &&
            col <= item.col + item.width - 1)
            hit = &item;
    });
    if (hit == nullptr) return scroll_by_click(loop, row, col);
    unhighlight(loop);
    loop.current = hit;
    draw_item(*hit, loop.menu, true);
    int r = after_run(loop, run_item(*hit, loop.menu));
    if (r != CONTINUE) return r;
    if (hit->flags2 & ITEM_AUTONEXT) {
        unhighlight(loop);
        step_forward(loop);
    }
    refresh(loop);
    return CONTINUE;
}

// The everytime items, with DEBUG held off; a result other than 0 ends the loop.
int run_idle(Loop& loop) {
    int result = CONTINUE;
    base::Settings& s = base::settings();
    MenuItem* item = loop.menu.items;
    for (int i = 0; i < loop.menu.item_count && result == CONTINUE; ++i, item = item->next) {
        if ((item->flags & ITEM_EVERYTIME) == 0) continue;
        std::int16_t debug = s.DEBUG;
        s.DEBUG = 0;
        int r = run_item(*item, loop.menu);
        s.DEBUG = debug;
        if (r != 0) result = r;
    }
    return result;
}

struct Polled {
    std::uint16_t key, buttons, event;
    bool any() const { return key != 0 || buttons != 0 || event != 0; }
};

Polled poll() {
    const base::Settings& s = base::settings();
    Polled p{};
    p.key = s.USEKEYBD != 0 ? screen::key_ready() : 0;
    p.buttons = s.USEMOUSE != 0 ? static_cast<std::uint16_t>(screen::mouse_buttons() & 3) : 0;
    p.event = s.USEQUEUE != 0 ? screen::poll_event_queue() : 0;
    return p;
}

void flush_input() {
    const base::Settings& s = base::settings();
    if (s.USEKEYBD != 0)
        while (screen::key_ready() != 0)
            screen::read_key();
    if (s.USEMOUSE != 0)
        while ((screen::mouse_buttons() & 3) != 0)
            screen::wait_for_input();
    if (s.USEQUEUE != 0)
        while (screen::poll_event_queue() != 0) {
        }
}

// Blocks until new input arrives. With the keyboard not polled (-k), keys
// that wait in the buffer must not make the wait return at once.
void block_for_input() {
    if (base::settings().USEKEYBD == 0)
        pc::input_wait();
    else
        screen::wait_for_input();
}

// Between idle passes. A keyboard poll that finds nothing already idles up
// to one tick and lets new input in; without the keyboard polled (-k) that
// must be done here, or the mouse would never be seen and the loop would spin.
void between_idle_passes() {
    if (base::settings().USEKEYBD == 0) pc::input_idle_poll();
}

// A menu with nothing to choose: any input ends it with 0.
int wait_any() {
    for (;;) {
        Polled p = poll();
        if (p.buttons != 0) {
            wait_for_release();
            return 0;
        }
        if (p.event & 3) return 0;
        if (p.key != 0) {
            screen::read_key();
            return 0;
        }
        block_for_input();
    }
}

void preselect(Loop& loop) {
    if (loop.menu.match_text[0] == '\0') return;
    MenuItem* item = loop.current;
    for (int i = 0; i < loop.menu.item_count; ++i, item = item->next) {
        if (!selectable(*item) || item->text == nullptr) continue;
        char buffer[MATCH_BUFFER_SIZE] = {};
        values::substitute_text(buffer, sizeof buffer, item->text);
        if (strcasecmp(buffer, loop.menu.match_text) == 0) {
            loop.current = item;
            return;
        }
    }
}

int run_passes(Loop& loop) {
    for (;;) {
        Polled p = poll();
        int r = CONTINUE;
        if (!p.any()) {
            r = run_idle(loop);
            if (r == CONTINUE) {
                if (loop.has_everytime)
                    between_idle_passes();
                else
                    block_for_input();
            }
        } else if (p.buttons != 0) {
            r = handle_button(loop, p.buttons);
        } else {
            bool matched = false;
            r = handle_hotkeys(loop, p.key, &matched);
            if (!matched) r = handle_key(loop, p.key);
        }
        if (r != CONTINUE) return r;
    }
}

} // namespace

int menu_loop(Menu& menu) {
    screen::CursorState saved{};
    screen::screen_get_cursor_state(saved);
    Loop loop{menu, nullptr, saved, false};
    loop.hidden.shape = screen::CURSOR_HIDDEN;
    screen::screen_set_cursor_state(loop.hidden);
    if (base::settings().USEMOUSE != 0) screen::mouse_show();
    if (menu.style & MENU_FLUSHKEYS) flush_input();
    int count = 0;
    for_each_item(menu, [&](MenuItem& item) {
        if (selectable(item)) {
            if (loop.current == nullptr) loop.current = &item;
            ++count;
        }
        if (item.flags & ITEM_EVERYTIME) loop.has_everytime = true;
    });
    if (count == 1) {
        highlight(loop);
        int r = run_item(*loop.current, menu);
        screen::screen_set_cursor_state(saved);
        return r;
    }
    if (count == 0) return wait_any();
    preselect(loop);
    highlight(loop);
    return run_passes(loop);
}

bool menu_locked_down() {
    return locked_down();
}

} // namespace menus
