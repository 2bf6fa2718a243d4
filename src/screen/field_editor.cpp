// The one-line field editor: a small record of the field and one short
// function per kind of key.
#include "screen/field_editor.h"

#include <cstdio>

#include "base/messages.h"
#include "pc/keys.h"
#include "screen/input.h"
#include "text/scanner.h"

namespace screen {

namespace {

struct Field {
    const CursorState& home; // the caller's cursor: row and first column of the field
    std::int16_t row, first;
    std::uint8_t attribute; // of the first cell, used for every cell written
    int length;
    CursorState shown; // the cursor state with the editing shape
    int position;      // cells from the first cell
    int cursor_col;    // the column last set
    bool insert;
};

// What a key does to the edit.
enum class KeyEnd { GO_ON, ACCEPT, CANCEL };

char read_char(const Field& f, int i) {
    return static_cast<char>(
        cell_character(screen_read_cell(f.row, static_cast<std::int16_t>(f.first + i))));
}

void write_char(const Field& f, int i, char c) {
    screen_fill_cells(make_cell(static_cast<unsigned char>(c), f.attribute), f.row,
                      static_cast<std::int16_t>(f.first + i), 1);
}

void show_shape(const Field& f, std::int16_t shape) {
    CursorState s = f.shown;
    s.shape = shape;
    screen_set_cursor_state(s);
}

// The field's cells into buffer, written back in the field's attribute.
void take_cells(const Field& f, char* buffer) {
    for (int i = 0; i < f.length; ++i) {
        buffer[i] = read_char(f, i);
        write_char(f, i, buffer[i]);
    }
    buffer[f.length] = '\0';
}

void delete_at_cursor(Field& f) {
    show_shape(f, SHAPE_MOVING);
    for (int i = f.position; i < f.length - 1; ++i)
        write_char(f, i, read_char(f, i + 1));
    write_char(f, f.length - 1, ' ');
    show_shape(f, f.shown.shape);
}

void make_room_at_cursor(Field& f) {
    show_shape(f, SHAPE_MOVING);
    for (int i = f.length - 1; i > f.position; --i)
        write_char(f, i, read_char(f, i - 1));
    show_shape(f, f.shown.shape);
}

// End: the cell after the last one that is not blank (0 for a blank field).
int end_position(const Field& f) {
    for (int i = f.length - 1; i >= 0; --i) {
        const char ch = read_char(f, i);
        if (ch != '\0' && !text::is_space(ch)) return i + 1;
    }
    return 0;
}

// Keys without a character: Del, the arrows, Home, End, Ins.
void edit_by_scan(Field& f, std::uint8_t scan) {
    switch (scan) {
    case pc::key_scan(pc::KEY_DEL): delete_at_cursor(f); break;
    case pc::key_scan(pc::KEY_LEFT):
        if (f.position > 0) --f.position;
        break;
    case pc::key_scan(pc::KEY_RIGHT):
        if (f.position < f.length - 1) ++f.position;
        break;
    case pc::key_scan(pc::KEY_HOME): f.position = 0; break;
    case pc::key_scan(pc::KEY_END): f.position = end_position(f); break;
    case pc::key_scan(pc::KEY_INS):
        f.insert = !f.insert;
        f.shown.shape = f.insert ? SHAPE_INSERT : SHAPE_OVERWRITE;
        show_shape(f, f.shown.shape);
        break;
    default: break;
    }
}

// Keys with a character: Ctrl-D, Backspace, and text.
void edit_by_character(Field& f, char c) {
    if (c == pc::CHAR_CTRL_D) {
        for (int i = f.position; i < f.length; ++i)
            write_char(f, i, ' ');
    } else if (c == pc::CHAR_BACKSPACE) {
        if (f.position > 0) {
            --f.position;
            delete_at_cursor(f);
        }
    } else {
        if (f.insert) make_room_at_cursor(f);
        write_char(f, f.position, c);
        ++f.position;
    }
}

// The keys that end the edit; GO_ON for the others (none of them taken yet).
KeyEnd ending(std::uint16_t key) {
    const char c = key_character(key);
    const std::uint8_t scan = key_scan(key);
    if (c == pc::CHAR_ESC || c == pc::CHAR_CTRL_C) {
        read_key();
        return KeyEnd::CANCEL;
    }
    if (c == '\0' && scan >= pc::key_scan(pc::KEY_F1) && scan <= pc::key_scan(pc::KEY_F10))
        return KeyEnd::CANCEL; // F1-F10 stay
    if (c == pc::CHAR_ENTER || c == pc::CHAR_LINE_FEED || c == pc::CHAR_TAB) {
        read_key();
        return KeyEnd::ACCEPT;
    }
    if (c == '\0' && (scan == pc::key_scan(pc::KEY_UP) || scan == pc::key_scan(pc::KEY_DOWN)))
        return KeyEnd::ACCEPT; // Up, Down stay
    return KeyEnd::GO_ON;
}

// Nothing else runs while a field waits: block until a key comes.
std::uint16_t wait_key() {
    std::uint16_t key;
    while ((key = key_ready()) == 0)
        wait_for_input();
    return key;
}

// The cursor should always stand at the editing position; say so if not.
void check_cursor(const Field& f) {
    if (f.cursor_col - f.first == f.position) return;
    char message[64];
    std::snprintf(message, sizeof message, "l= %2d - col- cursor->col= %2d", f.position,
                  f.cursor_col - f.first);
    base::show_message_box(message);
}

// Applies one key that does not end the edit, takes it and moves the cursor.
void apply_key(Field& f, std::uint16_t key) {
    const char c = key_character(key);
    if (c == '\0')
        edit_by_scan(f, key_scan(key));
    else
        edit_by_character(f, c);
    read_key();
    if (f.position > f.length - 1) f.position = f.length - 1;
    f.cursor_col = f.first + f.position;
    screen_set_cursor(f.row, static_cast<std::int16_t>(f.cursor_col));
}

// The field's text without the white space at its end.
void accept_text(const Field& f, char* buffer) {
    for (int i = 0; i < f.length; ++i)
        buffer[i] = read_char(f, i);
    buffer[f.length] = '\0';
    for (int i = f.length - 1; i >= 0 && (text::is_space(buffer[i]) || buffer[i] == '\0'); --i)
        buffer[i] = '\0';
}

} // namespace

int edit_field(int length, const CursorState& cursor, char* buffer) {
    Field f{cursor, cursor.row, cursor.col, 0, length, cursor, 0, cursor.col, false};
    f.attribute = cell_attribute(screen_read_cell(f.row, f.first));
    f.shown.shape = SHAPE_OVERWRITE;
    show_shape(f, SHAPE_OVERWRITE);
    take_cells(f, buffer);
    screen_set_cursor(f.row, f.first);
    for (;;) {
        const std::uint16_t key = wait_key();
        check_cursor(f);
        const KeyEnd end = ending(key);
        if (end == KeyEnd::CANCEL) {
            screen_set_cursor_state(cursor);
            return -1;
        }
        if (end == KeyEnd::ACCEPT) break;
        apply_key(f, key);
    }
    accept_text(f, buffer);
    screen_set_cursor_state(cursor);
    return 0;
}

} // namespace screen
