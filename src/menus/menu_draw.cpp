// Menu drawing: frames, titles, items, decorations and the status box.
#include "menus/menu_draw.h"
#include "menus/menus_state.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/messages.h"
#include "base/settings.h"
#include "gx/graphics.h"
#include "menus/display_format.h"
#include "screen/graphics_mode.h"
#include "screen/input.h"
#include "screen/pages.h"
#include "screen/regions.h"
#include "screen/text_screen.h"
#include "text/scanner.h"
#include "values/substitute.h"

namespace menus {

namespace {

// Must agree with LABEL_BUFFER_SIZE in menu_loop.cpp, which substitutes the same labels to find
// their "&" letters. With different sizes, a letter could be marked on the screen and yet be cut
// off in the key search, or the reverse.
constexpr std::size_t ITEM_BUFFER_SIZE = 512;
constexpr std::size_t VALUE_BUFFER_SIZE = 512;
// Background 4 in the high half and foreground 15 in the low half, the split that draw_pixel_frame
// and item_attribute use.
constexpr std::uint8_t STATUS_ATTR = 0x4F;

struct Glyphs {
    unsigned char horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

// By style & 3; both border bits together draw as single.
constexpr std::array<Glyphs, 4> FRAME_GLYPHS = {{
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
}};

// Graphics mode draws a frame as one rectangle; its outline pattern by
// style & 3, in the order of FRAME_GLYPHS.
constexpr std::array<std::uint16_t, 4> FRAME_PATTERNS = {gx::LINE_SOLID, gx::LINE_NONE,
                                                         gx::LINE_DASHED, gx::LINE_DASHED};

Menu& status_box() {
    return menus_state().status_box;
}

// The frame as pixels: with MENU_BLANK the outline alone (none draws
// nothing), otherwise filled in the background colour and outlined.
void draw_pixel_frame(std::int16_t row, std::int16_t col, std::uint8_t style, std::uint8_t attr,
                      std::int16_t width, std::int16_t height) {
    screen::shadow_blank(row, col, width, height, static_cast<std::uint16_t>(attr << 8));
    gx::set_colour(attr & 0x0F);
    gx::set_background(attr >> 4);
    const screen::PixelRect r = screen::cell_pixels(row, col, width, height);
    // The mask keeps the index within the four entries, whatever other flags the style byte
    // carries.
    const std::uint16_t pattern = FRAME_PATTERNS[style & 3];
    if (style & MENU_BLANK) {
        if (pattern == gx::LINE_NONE) return;
        gx::set_line(1, pattern);
        gx::draw_rectangle(r.x1, r.y1, r.x2, r.y2, gx::RECT_OUTLINE);
        return;
    }
    gx::set_fill(gx::FILL_SOLID, attr >> 4);
    gx::set_line(1, pattern);
    gx::draw_rectangle(r.x1, r.y1, r.x2, r.y2, gx::RECT_FILLED);
}

constexpr unsigned char MARK_ABOVE = 0x18; // an arrow up: more records above the view
constexpr unsigned char MARK_BELOW = 0x19;

// The rows that cell drawing may touch at the moment. It is shared state: put_run, the shadow and
// the final cursor placement consult it, ClipToView narrows it for a while, and menu_draw_reset
// puts back the default.
RowClip& row_clip() {
    return menus_state().row_clip;
}

// Narrows the shared row clip for one scope and puts the previous one back at its end, on an early
// return too. It can't be copied, because a copy's destructor would restore the clip a second
// time.
class ClipToView {
  public:
    ClipToView(int top, int bottom) : saved_(row_clip()) {
        // Both ends are kept on the screen because put_run tests rows against this clip alone. On
        // 25 rows, a view of -3 to 27 becomes 0 to 24.
        row_clip().top = top < 0 ? 0 : top;
        row_clip().bottom = bottom >= screen::SCREEN_ROWS ? screen::SCREEN_ROWS - 1 : bottom;
    }
    ~ClipToView() { row_clip() = saved_; }
    ClipToView(const ClipToView&) = delete;
    ClipToView& operator=(const ClipToView&) = delete;

  private:
    RowClip saved_;
};

void draw_record(MenuItem& item, const Menu& menu, bool highlighted);
void draw_scroll_marks(const Menu& menu);

bool on_row(int row) {
    return row >= row_clip().top && row <= row_clip().bottom;
}

// count copies of cell from (row, col), leaving out what lies off the screen.
void put_run(int row, int col, screen::Cell cell, int count) {
    // A count below 1 draws nothing, so callers can pass width - 2 without a test of their own: a
    // frame one column wide asks for -1 cells here.
    if (!on_row(row) || count < 1) return;
    int first = col < 0 ? 0 : col;
    // The run is cut at both sides of the screen. Ten cells from column -3 become columns 0 to 6,
    // and ten from column 76 become 76 to 79. A run wholly off one side ends up with first >= last
    // and is dropped.
    int last = col + count > screen::SCREEN_COLUMNS ? screen::SCREEN_COLUMNS : col + count;
    if (first >= last) return;
    screen::screen_fill_cells(cell, static_cast<std::int16_t>(row),
                              static_cast<std::int16_t>(first),
                              static_cast<std::int16_t>(last - first));
}

void put_cell(int row, int col, unsigned char c, std::uint8_t attr) {
    put_run(row, col, screen::make_cell(c, attr), 1);
}

// Keeps the mouse pointer off the cells while they change. Scopes nest, since draw_menu_impl holds
// one while draw_frame and draw_record make their own, so hides and shows must stay paired.
// USEMOUSE is read at both ends and must not change in between.
struct MouseHidden {
    MouseHidden() {
        if (base::settings().USEMOUSE != 0) screen::mouse_hide();
    }
    ~MouseHidden() {
        if (base::settings().USEMOUSE != 0) screen::mouse_show();
    }
    MouseHidden(const MouseHidden&) = delete;
    MouseHidden& operator=(const MouseHidden&) = delete;
};

void hide_cursor() {
    screen::CursorState c{};
    // The state is read first so that only the shape changes and the cursor stays where it stood.
    screen::screen_get_cursor_state(c);
    c.shape = screen::CURSOR_HIDDEN;
    screen::screen_set_cursor_state(c);
}

// Formats v into out with the item's using format when it fits the value,
// else with the default format of the value's type.
void format_for_item(char* out, std::size_t size, const values::Value& v, const MenuItem& item) {
    // Emptied before the type test, so a value of an unhandled type gives an empty string and
    // draw_value just blanks the field.
    out[0] = '\0';
    std::uint16_t tag = v.type;
    bool numeric = tag == values::TYPE_INT || tag == (values::TYPE_INT | values::TYPE_HEX) ||
                   tag == values::TYPE_LONG || tag == (values::TYPE_LONG | values::TYPE_HEX);
    bool is_str = tag == values::TYPE_STR;
    bool is_ptr = tag == values::TYPE_PTR;
    if (!numeric && !is_str && !is_ptr) return;
    const char* user = action_text(item);
    char kind = user != nullptr ? format_kind(user) : 0;
    // The item's format is used only when its conversion suits the value, so that the argument is
    // of the type the format will read. A string value with an 'i' format, for instance, falls
    // through to the plain "%s" below.
    bool usable =
        kind != 0 && ((numeric && (kind == 'i' || kind == 'l')) || (is_str && kind == 's') ||
                      (is_ptr && (kind == 'p' || kind == 'l')));
    if (usable) {
        FormatArgument argument{kind, 0, nullptr, nullptr};
        switch (kind) {
        // The cast brings back the sign of a 16-bit number: a cell of 0xFFFF is -1 for 'i' but
        // 65535 for 'l'.
        case 'i': argument.number = static_cast<std::int16_t>(v.cell); break;
        case 'l': argument.number = static_cast<std::int32_t>(v.cell); break;
        case 's': argument.text = values::value_text(v); break;
        default: argument.pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(v.cell));
        }
        format_capped(out, size, user, argument);
        return;
    }
    switch (tag) {
    case values::TYPE_INT: std::snprintf(out, size, "%d", static_cast<std::int16_t>(v.cell)); break;
    case values::TYPE_INT | values::TYPE_HEX:
        std::snprintf(out, size, "%x", static_cast<unsigned>(static_cast<std::uint16_t>(v.cell)));
        break;
    case values::TYPE_STR:
        if (item.text != nullptr) std::snprintf(out, size, "%s", values::value_text(v));
        break;
    case values::TYPE_PTR:
        // High half first, then low half: 0x12345678 shows as 1234:5678.
        std::snprintf(out, size, "%04X:%04X", static_cast<unsigned>(v.cell >> 16),
                      static_cast<unsigned>(v.cell & 0xFFFF));
        break;
    // Just the two long types get this far, and both print as upper-case hexadecimal: 255 shows as
    // FF.
    default: std::snprintf(out, size, "%lX", static_cast<unsigned long>(v.cell));
    }
}

// Writes the text of a plain item, "&" marking the next character; gives the
// number of characters walked ("&" and its character count two).
int write_label(const MenuItem& item, const char* label, std::uint8_t attr, std::uint8_t mark_xor,
                bool pad) {
    // Two counters, because a "&" takes a character of the label but no cell on the screen.
    // "&File" fills 4 cells and counts 5, and the count is what draw_record stores as the item's
    // width.
    int count = 0;
    int cells = 0;
    for (const char* p = label; *p != '\0'; ++p) {
        if (*p == '&') {
            // A "&" at the very end marks nothing: it is neither drawn nor counted, and stopping
            // here keeps the walk from stepping past the terminator.
            if (p[1] == '\0') break;
            ++p;
            put_cell(item.row, item.col + cells, static_cast<unsigned char>(*p),
                     static_cast<std::uint8_t>(attr ^ mark_xor));
            count += 2;
        } else {
            put_cell(item.row, item.col + cells, static_cast<unsigned char>(*p), attr);
            ++count;
        }
        ++cells;
    }
    if (pad && item.width > count) {
        put_run(item.row, item.col + cells, screen::make_cell(' ', attr), item.width - count);
        count = item.width;
    }
    return count;
}

// Graphics mode: a virtual buffer for the pixels under the menu, filled from
// the screen. False when the kit could not make one (reported); a menu
// without memory for the descriptor goes on without an image.
bool save_menu_image(screen::ScreenRegion& r, bool report) {
    switch (screen::create_image(&r.image)) {
    case screen::IMAGE_KIT_FAILED:
        if (report) base::show_message_box("warning: no memory for screen virtual buffer");
        return false;
    case screen::IMAGE_MADE: screen::save_image(r.image, r.row, r.col, r.width, r.height); break;
    case screen::IMAGE_NO_DESCRIPTOR: break;
    }
    return true;
}

// The order matters: the frame's fill would wipe out anything drawn earlier, and the title and the
// scroll arrows lie on the frame's own lines. The hidden update must be begun and ended with the
// same page use.
void draw_contents(Menu& menu, screen::PageUse pages) {
    screen::begin_hidden_update(pages);
    draw_frame(menu.row, menu.col, menu.style, menu.attr, menu.width, menu.height);
    if (menu.title[0] != '\0') {
        int len = static_cast<int>(std::strlen(menu.title));
        // Centred with whole-number halves: at column 10, width 20, a title of 6 characters starts
        // at 10 + 10 - 3 = 17.
        put_text(menu.row, static_cast<std::int16_t>(menu.col + menu.width / 2 - len / 2),
                 menu.title, menu.attr);
    }
    MenuItem* item = menu.items;
    // The count is what ends the walk, as the records are linked in a ring.
    for (int i = 0; i < menu.item_count && item != nullptr; ++i, item = item->next)
        draw_item(*item, menu, false);
    draw_scroll_marks(menu);
    screen::end_hidden_update(pages);
}

int draw_menu_impl(Menu& menu, bool report, screen::PageUse pages) {
    MouseHidden mouse;
    // Without saved cells this counts as a first draw, and the screen underneath is saved. A
    // redraw must skip that, or it would save the menu itself as the background to be restored
    // later.
    if (menu.saved_region.cells == nullptr) {
        // Taken before hide_cursor, since the end of this function puts this state back and would
        // otherwise leave the cursor hidden.
        screen::screen_get_cursor_state(menu.saved_cursor);
        screen::ScreenRegion& r = menu.saved_region;
        r.row = menu.row;
        r.col = menu.col;
        r.width = menu.width;
        r.height = menu.height;
        // The region grows by one cell on each side to take in the shadow, which falls right of
        // and below the frame. A 20 by 8 menu at row 5, column 10 saves 22 by 10 cells from row 4,
        // column 9, and so reaches the shadow at column 30 and row 13.
        if (menu.style & MENU_SHADOW) {
            --r.row;
            --r.col;
            r.width = static_cast<std::int16_t>(r.width + 2);
            r.height = static_cast<std::int16_t>(r.height + 2);
        }
        if (r.row < 0) r.row = 0;
        if (r.col < 0) r.col = 0;
        if ((menu.style & MENU_NOSAVE) == 0) {
            hide_cursor();
            if (screen::save_region(r) != 0) {
                if (report) base::show_message_box("warning: no memory for screen buffer");
                return -1;
            }
            if (screen::graphics_mode() && r.image == 0 && !save_menu_image(r, report)) return -1;
        }
    } else {
        hide_cursor();
    }
    draw_contents(menu, pages);
    // Drawing each record moves the cursor to it, so the cursor is put back where it was before
    // the menu.
    screen::screen_set_cursor_state(menu.saved_cursor);
    return 0;
}

// The largest scroll puts the lowest record on the last row of the view. With a frame over all 25
// rows the view ends at row 23, so content down to row 40 gives 40 - 23 = 17. A menu that doesn't
// scroll gives 0.
int max_scroll(const Menu& menu) {
    return menu_scrolls(menu) ? menu.content_bottom - view_bottom(menu) : 0;
}

// The arrows on the frame where the view hides records above or below.
void draw_scroll_marks(const Menu& menu) {
    if (!menu_scrolls(menu)) return;
    const int col = menu.col + menu.width - 2;
    // Nothing here erases an arrow that no longer applies: draw_contents has just redrawn the
    // frame line over it.
    if (menu.scroll > 0) put_cell(menu.row, col, MARK_ABOVE, menu.attr);
    if (menu.scroll < max_scroll(menu))
        put_cell(menu.row + menu.height - 1, col, MARK_BELOW, menu.attr);
}

// Scrolls the view to `scroll` (kept in range) and redraws; true when it moved.
bool set_scroll(Menu& menu, int scroll) {
    if (scroll > max_scroll(menu)) scroll = max_scroll(menu);
    if (scroll < 0) scroll = 0;
    if (scroll == menu.scroll) return false;
    menu.scroll = static_cast<std::int16_t>(scroll);
    // Held from here so that the pointer is also hidden while the saved region is put back.
    MouseHidden mouse;
    // A blank menu's interior shows the screen under it: that comes back
    // first, so no record is left where the view was.
    if ((menu.style & MENU_BLANK) && menu.saved_region.cells != nullptr)
        screen::restore_region(menu.saved_region);
    draw_contents(menu, screen::page_use());
    return true;
}

} // namespace

void put_text(std::int16_t row, std::int16_t col, const char* text, std::uint8_t attr) {
    // Only the right edge ends the loop. Characters left of column 0 are dropped one by one in
    // put_cell, so text at column -2 shows from its third character.
    for (int i = 0; text[i] != '\0' && col + i < screen::SCREEN_COLUMNS; ++i)
        put_cell(row, col + i, static_cast<unsigned char>(text[i]), attr);
}

bool menu_scrolls(const Menu& menu) {
    // mark_scrolling in the layout sets this field only when a record reaches below the screen and
    // leaves 0 otherwise, so it serves as both flag and limit.
    return menu.content_bottom != 0;
}
int view_top(const Menu& menu) {
    return menu.row + 1;
}
int view_bottom(const Menu& menu) {
    return menu.row + menu.height - 2;
}

// Records above the view, such as one placed on the frame's top line, keep their place while the
// others scroll.
bool scrolls_with_view(const Menu& menu, const MenuItem& item) {
    return menu_scrolls(menu) && item.row >= view_top(menu) && item.row <= menu.content_bottom;
}

int shown_row(const Menu& menu, const MenuItem& item) {
    if (!scrolls_with_view(menu, item)) return item.row;
    const int row = item.row - menu.scroll;
    // With a view of rows 1 to 23 and a scroll of 17, the record at row 40 shows on row 23, while
    // the one at row 10 would fall on -7 and gives -1.
    return row >= view_top(menu) && row <= view_bottom(menu) ? row : -1;
}

bool scroll_to_item(Menu& menu, const MenuItem& item) {
    if (!scrolls_with_view(menu, item)) return false;
    int scroll = menu.scroll;
    // The view moves no further than needed, which brings the record to the nearest edge. With a
    // view of rows 1 to 23, a record at row 30 needs a scroll of 7; going back from there to row 3
    // needs a scroll of 2.
    if (item.row - scroll < view_top(menu)) scroll = item.row - view_top(menu);
    if (item.row - scroll > view_bottom(menu)) scroll = item.row - view_bottom(menu);
    return set_scroll(menu, scroll);
}

bool scroll_by(Menu& menu, int rows) {
    return menu_scrolls(menu) && set_scroll(menu, menu.scroll + rows);
}

int draw_menu(Menu& menu) {
    return draw_menu_impl(menu, true, screen::page_use());
}
int draw_window(Menu& menu) {
    return draw_menu_impl(menu, false, screen::page_use());
}

void draw_frame(std::int16_t row, std::int16_t col, std::uint8_t style, std::uint8_t attr,
                std::int16_t width, std::int16_t height) {
    MouseHidden mouse;
    if (style & MENU_SHADOW) {
        // The old background colour becomes the foreground on background 0: 0x4F gives 0x04. The
        // characters underneath are kept, so drawing the shadow again changes nothing more.
        std::uint8_t shadow = static_cast<std::uint8_t>(attr >> 4);
        auto shade = [&](int r, int c) {
            // Tested before the read, because put_cell guards only the write.
            if (!on_row(r) || c < 0 || c >= screen::SCREEN_COLUMNS) return;
            screen::Cell under = screen::screen_read_cell(static_cast<std::int16_t>(r),
                                                          static_cast<std::int16_t>(c));
            put_cell(r, c, screen::cell_character(under), shadow);
        };
        // The right strip starts one row down and the bottom strip one column in, which gives the
        // shadow its offset. The bottom strip also covers the corner where the two meet.
        for (int r = row + 1; r <= row + height - 1; ++r)
            shade(r, col + width);
        for (int c = col + 1; c <= col + width; ++c)
            shade(row + height, c);
    }
    // A frame with no interior is drawn from characters even in graphics mode.
    if (screen::graphics_mode() && width > 2 && height > 2)
        return draw_pixel_frame(row, col, style, attr, width, height);
    Glyphs g = FRAME_GLYPHS[style & 3];
    // A height of 0 asks for a bare horizontal line: the corners become line characters, and the
    // function returns once the top row is drawn.
    if (height == 0) g.top_left = g.top_right = g.bottom_left = g.bottom_right = g.horizontal;
    if (width == 0) g.top_left = g.top_right = g.bottom_left = g.bottom_right = g.vertical;
    put_cell(row, col, g.top_left, attr);
    if (width > 2) put_run(row, col + 1, screen::make_cell(g.horizontal, attr), width - 2);
    if (width > 1) put_cell(row, col + width - 1, g.top_right, attr);
    if (height <= 2) return;
    for (int r = row + 1; r <= row + height - 2; ++r) {
        put_cell(r, col, g.vertical, attr);
        // A blank menu's interior is left untouched, so whatever was on the screen shows through.
        // That is why set_scroll has to restore the saved region before it redraws such a menu.
        if ((style & MENU_BLANK) == 0) put_run(r, col + 1, screen::make_cell(' ', attr), width - 2);
        put_cell(r, col + width - 1, g.vertical, attr);
    }
    if (width > 1) {
        int bottom = row + height - 1;
        put_cell(bottom, col, g.bottom_left, attr);
        put_run(bottom, col + 1, screen::make_cell(g.horizontal, attr), width - 2);
        put_cell(bottom, col + width - 1, g.bottom_right, attr);
    }
}

std::uint8_t item_attribute(const MenuItem& item, const Menu& menu, bool highlighted) {
    // Each half falls back to the menu's separately when it is 0: item 0x0E in a menu of 0x17
    // gives 0x1E. Highlighting then swaps the halves, giving 0xE1. An item therefore can't choose
    // colour 0 for itself.
    std::uint8_t back = (item.attr & 0xF0) != 0 ? item.attr & 0xF0 : menu.attr & 0xF0;
    std::uint8_t fore = (item.attr & 0x0F) != 0 ? item.attr & 0x0F : menu.attr & 0x0F;
    std::uint8_t attr = static_cast<std::uint8_t>(back | fore);
    if (highlighted) attr = static_cast<std::uint8_t>((attr << 4) | (attr >> 4));
    return attr;
}

void draw_item(MenuItem& item, const Menu& menu, bool highlighted) {
    if (!scrolls_with_view(menu, item)) {
        draw_record(item, menu, highlighted);
        return;
    }
    // Drawn where the view shows it, and only inside the view.
    ClipToView clip(view_top(menu), view_bottom(menu));
    // A copy is moved to its screen row, so the item keeps its layout row, which the scrolling and
    // the hit test calculate from.
    MenuItem shown = item;
    shown.row = static_cast<std::int16_t>(item.row - menu.scroll);
    draw_record(shown, menu, highlighted);
    // The width that draw_record worked out for the label must go back to the real item, because
    // the mouse hit test in menu_loop.cpp reads it.
    item.width = shown.width;
}

namespace {

void draw_record(MenuItem& item, const Menu& menu, bool highlighted) {
    MouseHidden mouse;
    std::uint8_t attr = item_attribute(item, menu, highlighted);
    if (item.flags & ITEM_DECORATION) {
        if (item.kind == DECORATION_BOX) {
            draw_frame(item.row, item.col, item.style, item.attr, item.width, item.height);
        } else if (item.kind == DECORATION_TEXT) {
            values::Value v{};
            // draw_value takes a Value, so the text is copied to the program's heap for this one
            // call and freed straight after.
            if (item.text != nullptr) {
                v.type = values::TYPE_STR;
                v.cell = pc::heap_alloc(std::strlen(item.text) + 1);
                if (v.cell != 0) pc::copy_to_memory(v.cell, item.text, std::strlen(item.text));
                draw_value(&v, item);
                if (v.cell != 0) pc::heap_free(v.cell);
            }
        } else {
            // The text of this kind of decoration is a variable's name. If no such variable
            // exists, the name itself is shown as a string. A value that was found is only read,
            // not freed.
            const values::Value* found =
                item.text != nullptr ? values::lookup_variable(item.text) : nullptr;
            if (found != nullptr) {
                draw_value(found, item);
            } else if (item.text != nullptr) {
                values::Value v{values::TYPE_STR, pc::heap_alloc(std::strlen(item.text) + 1)};
                if (v.cell != 0) pc::copy_to_memory(v.cell, item.text, std::strlen(item.text));
                draw_value(&v, item);
                if (v.cell != 0) pc::heap_free(v.cell);
            }
        }
    } else if (item.flags & ITEM_SEPARATOR) {
        // The fallback also keeps len above 0 for the remainder below. A pattern of "=-" repeats
        // as "=-=-" across the menu's width less 4 columns.
        const char* pattern = item.text != nullptr && item.text[0] != '\0' ? item.text : "-";
        std::size_t len = std::strlen(pattern);
        for (int i = 0; i < menu.width - 4; ++i)
            put_cell(item.row, item.col + i, static_cast<unsigned char>(pattern[i % len]), attr);
    } else if (item.text != nullptr) {
        // If there is no memory for the buffer, the label is still drawn, but unsubstituted and
        // without padding.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[ITEM_BUFFER_SIZE]());
        int count;
        if (buffer) {
            values::substitute_text(buffer.get(), ITEM_BUFFER_SIZE, item.text);
            // The mark flips the background bits and the foreground's bright bit: in attribute
            // 0x17 the marked letter is drawn as 0xEF.
            count = write_label(item, buffer.get(), attr, 0xF8, true);
        } else {
            count = write_label(item, item.text, attr, 0x08, false);
        }
        // Since a padded label never comes back narrower than before, a shorter text covers the
        // old one: width 10 with a new label of 4 characters adds 6 blanks.
        item.width = static_cast<std::int16_t>(count);
    }
    // A record scrolled out of the view, or placed off the screen, leaves the cursor alone.
    if (on_row(item.row) && item.col >= 0 && item.col < screen::SCREEN_COLUMNS)
        screen::screen_set_cursor(item.row, item.col);
}

} // namespace

void draw_value(const values::Value* value, const MenuItem& item) {
    screen::CursorState saved{};
    screen::screen_get_cursor_state(saved);
    if (value != nullptr) {
        char out[VALUE_BUFFER_SIZE];
        format_for_item(out, sizeof out, *value, item);
        int row = item.row;
        int col = 0;
        for (const char* p = out; *p != '\0'; ++p) {
            // Wraps just before a character that would not fit, so text that fills the width
            // exactly starts no extra row. With width 10, 25 characters take rows of 10, 10 and 5,
            // and the last is padded with 5 blanks. A width of 0 never wraps.
            if (item.width > 0 && col == item.width) {
                ++row;
                col = 0;
            }
            put_cell(row, item.col + col, static_cast<unsigned char>(*p), item.attr);
            ++col;
        }
        if (item.width > col)
            put_run(row, item.col + col, screen::make_cell(' ', item.attr), item.width - col);
    }
    screen::screen_set_cursor_state(saved);
}

// The status box is drawn straight onto the screen, whatever the settings
// say of the hidden page.
void show_status_box(const char* text) {
    screen::screen_get_cursor_state(status_box().saved_cursor);
    free_menu(status_box());
    int len = static_cast<int>(std::strlen(text));
    if (len > screen::SCREEN_COLUMNS - 4) len = screen::SCREEN_COLUMNS - 4;
    // Two columns on each side for border and gap: 20 characters make a box 24 wide at column 28,
    // with the text on row 11 inside the 3-row frame.
    status_box().width = static_cast<std::int16_t>(len + 4);
    status_box().height = 3;
    status_box().row = 10;
    status_box().col = static_cast<std::int16_t>((80 - status_box().width) / 2);
    status_box().style = 0;
    status_box().attr = STATUS_ATTR;
    status_box().title[0] = '\0';
    // The box has no records: its text is written after the frame, and only when the draw
    // succeeded.
    status_box().item_count = 0;
    if (draw_menu_impl(status_box(), false, screen::PageUse{false, true}) == 0)
        put_text(static_cast<std::int16_t>(status_box().row + 1),
                 static_cast<std::int16_t>(status_box().col + 2), text, STATUS_ATTR);
}

void close_status_box(const char* text) {
    put_text(static_cast<std::int16_t>(status_box().row + 1),
             static_cast<std::int16_t>(status_box().col + 2), text, STATUS_ATTR);
    // The restore needs the saved region, so it comes before free_menu.
    screen::restore_saved_screen(status_box().saved_region, status_box().saved_cursor, false);
    free_menu(status_box());
}

void menu_draw_reset() {
    row_clip() = RowClip{};
    // Freed before the fresh Menu is assigned over it, which would otherwise lose the pointers to
    // what the box holds.
    free_menu(status_box());
    status_box() = Menu{};
}

} // namespace menus
