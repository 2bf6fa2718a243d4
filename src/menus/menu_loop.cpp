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
//                        the frame of a scrolling menu), handle_key (the KEY_ACTIONS
//                        table: select_current, move_key, redraw_key, shell_key;
//                        hand_key_to_item; a letter an item marks with "&", which
//                        selects that item)
//   PASS    -> PASS      handle_hotkeys, a nested menu that gave 0; handle_key,
//                        a key no record wants (taken and dropped)
//   PASS    -> END       handle_key (Esc 0, Ctrl-C -1, Ctrl-D -1; under lock-down
//                        Ctrl-C and Ctrl-D act as Esc and the shell key does nothing),
//                        handle_button (right button 0; an everytime record's result
//                        while await_release waits), after_run (a result other than 0, or 0 in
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
//   - A button press is acted on once: await_release runs before the record.
//     It takes a waiting key as the release (Ctrl-C and Esc then drop the
//     press and act first) and runs the everytime records meanwhile, so a
//     held button never locks the keyboard out; the buttons then count as
//     up (loop.held) until they are.
//   - Only CONTINUE keeps the loop going; any other value is the menu's result.
#include "menus/menu_loop.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/hooks.h"
#include "base/lockdown.h"
#include "base/settings.h"
#include "menus/item_actions.h"
#include "menus/menu_draw.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "programs/programs.h"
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
constexpr int CONTINUE = 0x7FFF0000;           // no result yet: the loop goes on

struct Loop {
    Menu& menu;
    MenuItem* current;
    screen::CursorState hidden; // the loop's cursor state: hidden where it stood
    bool has_everytime;
    bool held; // a key ended the wait for a release: the buttons count as up until they are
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

// When an ITEM_AUTONEXT record steps on after it ran: always, or (for a
// record handed a key) only once its action has taken the key.
enum class AutoNext { ALWAYS, WHEN_KEY_TAKEN };

// After the loop ran the current record: its result other than 0 ends the
// loop, and so does 0 in a MENU_NOSAVE menu (its screen was not saved);
// otherwise an ITEM_AUTONEXT record is drawn plain and the current record
// steps forward. The result, or CONTINUE.
int after_run(Loop& loop, int result, AutoNext when = AutoNext::ALWAYS) {
    if (result != 0) return result;
    if (loop.menu.style & MENU_NOSAVE) return 0;
    const bool key_taken = when == AutoNext::ALWAYS || screen::key_ready() == 0;
    if (key_taken && (loop.current->flags2 & ITEM_AUTONEXT)) {
        unhighlight(loop);
        step_forward(loop);
    }
    return CONTINUE;
}

int select_current(Loop& loop) {
    MenuItem& item = *loop.current;
    if ((item.flags & ITEM_ONKEY) == 0) screen::read_key();
    int r = after_run(loop, run_item(item, loop.menu));
    if (r != CONTINUE) return r;
    screen::screen_set_cursor_state(loop.hidden);
    refresh(loop);
    return CONTINUE;
}

int hand_key_to_item(Loop& loop) {
    int r = after_run(loop, run_item(*loop.current, loop.menu), AutoNext::WHEN_KEY_TAKEN);
    if (r != CONTINUE) return r;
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
    programs::run_interactive_shell();
    redraw(loop);
}

// Lock-down keeps the user inside the items: no shell key, and Ctrl-C and
// Ctrl-D close a menu only as Esc does. It is a flag of the run
// (base/lockdown.h): once on, nothing switches it off.
bool locked_down() {
    return base::locked_down();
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

// Ctrl-C, and Ctrl-D for a record without ITEM_ONKEY: the key is read and
// the program ends (-1); under lock-down they close the menu as Esc does.
int quit_key(Loop& loop) {
    if (locked_down()) return escape(loop);
    screen::read_key();
    return -1;
}

int shell_key(Loop& loop) {
    screen::read_key();
    if (!locked_down()) dos_shell(loop);
    return CONTINUE;
}

int redraw_key(Loop& loop) {
    screen::read_key();
    redraw(loop);
    return CONTINUE;
}

void go_up(Loop& loop) {
    move_geometric(loop, -1, 0);
}
void go_down(Loop& loop) {
    move_geometric(loop, 1, 0);
}
void go_left(Loop& loop) {
    move_geometric(loop, 0, -1);
}
void go_right(Loop& loop) {
    move_geometric(loop, 0, 1);
}
void go_top_left(Loop& loop) {
    move_corner(loop, true);
}
void go_bottom_right(Loop& loop) {
    move_corner(loop, false);
}
void go_next(Loop& loop) {
    step(loop, true, selectable);
}
void go_previous(Loop& loop) {
    step(loop, false, movable);
}
void go_first(Loop& loop) {
    move_to_end(loop, true);
}
void go_last(Loop& loop) {
    move_to_end(loop, false);
}

// A key that moves the current record: read, then the move.
template <void (*Move)(Loop&)> int move_key(Loop& loop) {
    moved(loop, Move);
    return CONTINUE;
}

// What a current record with ITEM_ONKEY does with a key of the table.
enum class OnKey : std::uint8_t {
    SAME,    // the key acts as for any record
    SELECTS, // the record is selected, the key left waiting for its action
    HANDED,  // the key is handed to the record, as a key outside the table
};

// The key table: a key is decided by its character, and a character of 0
// (an extended key) by its scan code.
struct KeyAction {
    std::uint8_t character;
    std::uint8_t scan; // for character 0
    OnKey onkey;
    int (*act)(Loop&);
};

constexpr KeyAction KEY_ACTIONS[] = {
    {pc::CHAR_ENTER, 0, OnKey::SAME, select_current},
    {pc::CHAR_LINE_FEED, 0, OnKey::SAME, select_current}, // Ctrl-Enter
    {pc::CHAR_ESC, 0, OnKey::SAME, escape},
    {pc::CHAR_CTRL_C, 0, OnKey::SAME, quit_key},
    {pc::CHAR_CTRL_D, 0, OnKey::SELECTS, quit_key},
    {pc::CHAR_TAB, 0, OnKey::SELECTS, move_key<go_next>},
    {'!', 0, OnKey::SELECTS, shell_key},
    {'@', 0, OnKey::SELECTS, redraw_key},
    {0, pc::key_scan(pc::KEY_UP), OnKey::SAME, move_key<go_up>},
    {0, pc::key_scan(pc::KEY_DOWN), OnKey::SAME, move_key<go_down>},
    {0, pc::key_scan(pc::KEY_LEFT), OnKey::SAME, move_key<go_left>},
    {0, pc::key_scan(pc::KEY_RIGHT), OnKey::SAME, move_key<go_right>},
    {0, pc::key_scan(pc::KEY_PGUP), OnKey::SAME, move_key<go_top_left>},
    {0, pc::key_scan(pc::KEY_PGDN), OnKey::SAME, move_key<go_bottom_right>},
    {0, pc::key_scan(pc::KEY_SHIFT_TAB), OnKey::SAME, move_key<go_previous>},
    {0, pc::key_scan(pc::KEY_HOME), OnKey::HANDED, move_key<go_first>},
    {0, pc::key_scan(pc::KEY_END), OnKey::HANDED, move_key<go_last>},
};

const KeyAction* find_key_action(std::uint16_t key) {
    const std::uint8_t character = pc::key_char(key);
    for (const KeyAction& a : KEY_ACTIONS)
        if (a.character == character && (character != 0 || a.scan == pc::key_scan(key))) return &a;
    return nullptr;
}

// A key of the table acts; any other goes to an ITEM_ONKEY record, chooses
// the item whose label marks its letter with "&", or is read and dropped.
int handle_key(Loop& loop, std::uint16_t key) {
    const bool onkey = (loop.current->flags & ITEM_ONKEY) != 0;
    const KeyAction* action = find_key_action(key);
    if (onkey && (action == nullptr || action->onkey == OnKey::HANDED))
        return hand_key_to_item(loop);
    if (onkey && action->onkey == OnKey::SELECTS) return select_current(loop);
    if (action != nullptr) return action->act(loop);
    if (MenuItem* marked = marked_item(loop, static_cast<char>(pc::key_char(key)))) {
        unhighlight(loop);
        loop.current = marked;
        highlight(loop);
        return select_current(loop);
    }
    screen::read_key();
    return CONTINUE;
}

int await_release(Loop& loop);

// A key waits (with the keyboard polled): it ends a wait for a release.
bool key_waiting() {
    return base::settings().USEKEYBD != 0 && screen::key_ready() != 0;
}

bool buttons_held() {
    return (screen::mouse_buttons() & 3) != 0;
}

// Whether a key ended the wait for a release (the buttons still count as
// held) and is one that leaves the menu at once (Ctrl-C, Esc): the press is
// then dropped, so the key acts first.
bool leaving_key_ended_wait(const Loop& loop) {
    if (!loop.held || !key_waiting()) return false;
    const std::uint8_t c = pc::key_char(screen::key_ready());
    return c == pc::CHAR_CTRL_C || c == pc::CHAR_ESC;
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
    const int waited = await_release(loop);
    if (waited != CONTINUE) return waited;
    if (leaving_key_ended_wait(loop)) return CONTINUE;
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

// The buttons (bits 0-1) as the loop sees them: a press whose wait a key
// ended counts as released until the buttons are up.
std::uint16_t buttons_down(bool* held) {
    const auto buttons = static_cast<std::uint16_t>(screen::mouse_buttons() & 3);
    if (buttons == 0) *held = false;
    return *held ? 0 : buttons;
}

Polled poll(Loop* loop) {
    const base::Settings& s = base::settings();
    bool no_loop = false;
    Polled p{};
    p.key = s.USEKEYBD != 0 ? screen::key_ready() : 0;
    p.buttons = s.USEMOUSE != 0 ? buttons_down(loop ? &loop->held : &no_loop) : 0;
    p.event = s.USEQUEUE != 0 ? screen::poll_event_queue() : 0;
    return p;
}

void flush_input(Loop& loop) {
    const base::Settings& s = base::settings();
    if (s.USEKEYBD != 0)
        while (screen::key_ready() != 0)
            screen::read_key();
    if (s.USEMOUSE != 0) await_release(loop);
    if (s.USEQUEUE != 0)
        while (screen::poll_event_queue() != 0) {
        }
}

// Blocks until new input arrives. With the keyboard not polled (-k), keys
// that wait in the buffer must not make the wait return at once.
void block_for_input() {
    if (base::settings().USEKEYBD == 0)
        pc::input_wait();
    else if (pc::keyboard_count() == 0) // a key that came in the last poll is taken at once
        screen::wait_for_input();
}

// Between idle passes. A keyboard poll that finds nothing already idles up
// to one tick and lets new input in; without the keyboard polled (-k) that
// must be done here, or the mouse would never be seen and the loop would spin.
void between_idle_passes() {
    if (base::settings().USEKEYBD == 0) pc::input_idle_poll();
}

// A press is acted on once: the loop waits for the release, so a menu that
// the click opens or uncovers does not see the same press again. A button
// held (or a release lost) must not lock the keyboard out: a waiting key
// ends the wait as the release would, and the everytime items go on
// running meanwhile. CONTINUE, or the result an everytime item gave.
int await_release(Loop& loop) {
    for (;;) {
        if (!buttons_held()) return CONTINUE;
        if (key_waiting()) {
            loop.held = true;
            return CONTINUE;
        }
        if (!buttons_held()) return CONTINUE; // the key poll idled: the release may have come
        if (loop.has_everytime) {             // an idle pass
            const int r = run_idle(loop);
            if (r != CONTINUE) return r;
            between_idle_passes();
        } else {
            block_for_input();
        }
    }
}

// A menu with nothing to choose: any input ends it with 0.
int wait_any(Loop& loop) {
    for (;;) {
        Polled p = poll(&loop);
        if (p.buttons != 0) {
            await_release(loop);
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
        Polled p = poll(&loop);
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
    Loop loop{menu, nullptr, saved, false, false};
    loop.hidden.shape = screen::CURSOR_HIDDEN;
    screen::screen_set_cursor_state(loop.hidden);
    if (base::settings().USEMOUSE != 0) {
        screen::mouse_show();
        // A press that began before this menu opened (one a key let the menu
        // under it act on) is not this menu's: it counts as up until it is.
        loop.held = buttons_held();
    }
    if (menu.style & MENU_FLUSHKEYS) flush_input(loop);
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
    if (count == 0) return wait_any(loop);
    preselect(loop);
    highlight(loop);
    return run_passes(loop);
}

} // namespace menus
