// A five-item framed menu on the virtual PC's text screen, shown by the
// terminal presenter: the cursor keys (and Home, End, Tab) move the
// highlight, a left click on an item selects it, Enter chooses the
// highlighted item and Esc leaves.
//
// Exit code: the number of the chosen item (1-5), 0 after Esc, 1 when no
// terminal can be used. Used by the end-to-end test and the presenter benchmark.
#include <cstdio>
#include <cstring>

#include "frontend/terminal.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "pc/pc.h"
#include "pc/presenter.h"
#include "screen/input.h"
#include "screen/text_screen.h"

namespace {

// Paints the menu once through the fill and text helpers, then loops in run_menu on a single
// index, the highlighted item. Cursor keys and mouse clicks both propose a next index, and when it
// differs, just the two affected item rows are redrawn. The geometry constants tie drawing and hit
// testing together, so a click lands on what is shown. main attaches the presenter before the menu
// runs and detaches it before destroying it.
constexpr int ITEMS = 5;
const char* const ITEM_TEXT[ITEMS] = {"Word processor", "Spreadsheet", "Disk utilities",
                                      "Network setup", "DOS prompt"};
// The frame covers rows 8 to 16. HEIGHT allows for two border rows and a blank row above and below
// the items, which therefore take rows 10 to 14 (TOP + 2 + i).
constexpr int TOP = 8, LEFT = 26, WIDTH = 28, HEIGHT = ITEMS + 4;
constexpr std::uint8_t BACKDROP = 0x17, FRAME = 0x1F, ITEM = 0x1E, HIGHLIGHT = 0x70;

void fill(int row, int col, int count, unsigned char ch, std::uint8_t attr) {
    screen::screen_fill_cells(screen::make_cell(ch, attr), static_cast<std::int16_t>(row),
                              static_cast<std::int16_t>(col), static_cast<std::int16_t>(count));
}

// The attribute travels in the high byte with the low byte left zero, so 0x1E is passed as 0x1E00.
void text(int row, int col, const char* s, std::uint8_t attr) {
    screen::screen_write_text(static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), s,
                              static_cast<std::uint16_t>(attr << 8));
}

void draw_item(int i, bool highlighted) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %-14.14s", i + 1, ITEM_TEXT[i]);
    text(TOP + 2 + i, LEFT + 6, line, highlighted ? HIGHLIGHT : ITEM);
}

void draw_screen(int selected) {
    for (int r = 0; r < screen::SCREEN_ROWS - 1; ++r)
        fill(r, 0, screen::SCREEN_COLUMNS, 0xB1, BACKDROP);
    fill(24, 0, screen::SCREEN_COLUMNS, ' ', 0x70);
    text(24, 1, "\x18\x19 move   Enter choose   Esc quit", 0x70);
    // Double-line frame
    fill(TOP, LEFT, 1, 0xC9, FRAME);
    fill(TOP, LEFT + 1, WIDTH - 2, 0xCD, FRAME);
    fill(TOP, LEFT + WIDTH - 1, 1, 0xBB, FRAME);
    for (int r = TOP + 1; r < TOP + HEIGHT - 1; ++r) {
        fill(r, LEFT, 1, 0xBA, FRAME);
        fill(r, LEFT + 1, WIDTH - 2, ' ', ITEM);
        fill(r, LEFT + WIDTH - 1, 1, 0xBA, FRAME);
    }
    fill(TOP + HEIGHT - 1, LEFT, 1, 0xC8, FRAME);
    fill(TOP + HEIGHT - 1, LEFT + 1, WIDTH - 2, 0xCD, FRAME);
    fill(TOP + HEIGHT - 1, LEFT + WIDTH - 1, 1, 0xBC, FRAME);
    // Written after the top border because it overwrites part of it: 11 characters centred in 28
    // columns start 8 columns in.
    text(TOP, LEFT + (WIDTH - 11) / 2, " Main menu ", FRAME);
    for (int i = 0; i < ITEMS; ++i)
        draw_item(i, i == selected);
}

// The item under a text cell, or -1.
int item_at(int row, int col) {
    // The border columns do not count as part of an item, but the blank cells beside its text do.
    if (col <= LEFT || col >= LEFT + WIDTH - 1) return -1;
    int i = row - (TOP + 2);
    return i >= 0 && i < ITEMS ? i : -1;
}

// Runs the menu; gives the exit code.
int run_menu() {
    int selected = 0;
    screen::CursorState hidden{0, screen::CURSOR_HIDDEN, 0, 0, 0, 0};
    screen::screen_set_cursor_state(hidden);
    draw_screen(selected);
    bool mouse = (screen::mouse_init() & 0xFF) == 0xFF;
    std::uint16_t previous_buttons = 0;
    for (;;) {
        int next = selected;
        if (screen::key_ready()) {
            std::uint16_t key = screen::read_key();
            switch (key) {
            case pc::KEY_ESC: return 0;
            case pc::KEY_ENTER: return selected + 1;
            // Adding ITEMS first keeps the remainder from going negative: from item 0, (0 + 5 - 1)
            // % 5 wraps to 4.
            case pc::KEY_UP: next = (selected + ITEMS - 1) % ITEMS; break;
            case pc::KEY_DOWN:
            case pc::KEY_TAB: next = (selected + 1) % ITEMS; break;
            case pc::KEY_HOME: next = 0; break;
            case pc::KEY_END: next = ITEMS - 1; break;
            default:
                // A digit chooses at once, without moving the highlight: '3' returns 3, the same
                // value Enter gives on index 2.
                if ((key & 0xFF) >= '1' && (key & 0xFF) < '1' + ITEMS) return (key & 0xFF) - '0';
                break;
            }
        } else if (mouse) {
            std::uint16_t buttons = screen::mouse_buttons();
            // Reacts to the press alone; while the button stays down, previous_buttons keeps the
            // same click from selecting again.
            if ((buttons & screen::MOUSE_LEFT) && !(previous_buttons & screen::MOUSE_LEFT)) {
                std::int16_t row = 0, col = 0;
                screen::mouse_position(&row, &col);
                int i = item_at(row, col);
                if (i >= 0) next = i;
            }
            previous_buttons = buttons;
        }
        if (next != selected) {
            draw_item(selected, false);
            draw_item(next, true);
            selected = next;
            // Goes back to polling without waiting, so input that is already pending is handled
            // first.
            continue;
        }
        screen::wait_for_input();
    }
}

} // namespace

int main() {
    pc::pc_reset();
    std::unique_ptr<pc::Presenter> presenter = frontend::make_terminal_presenter();
    if (!presenter) {
        std::fprintf(stderr, "screen_demo: no terminal to show the screen on\n");
        return 1;
    }
    pc::set_presenter(presenter.get());
    int code = run_menu();
    // The presenter is detached while it still exists, so the virtual PC is not left holding a
    // pointer to a destroyed object.
    pc::set_presenter(nullptr);
    presenter.reset();
    std::printf("screen_demo: %s\n", code ? ITEM_TEXT[code - 1] : "left with Esc");
    return code;
}
