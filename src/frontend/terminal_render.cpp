// The diffing renderer of the terminal presenter.
#include "frontend/terminal_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/cp437.h"

namespace frontend {

namespace {

// What a cleared terminal shows: blanks on black.
constexpr std::uint16_t BLANK = 0x0720;

void append_csi(std::string& out, int a, char final) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "\x1b[%d%c", a, final);
    out += buf;
}

// A cursor motion by n cells: CUU, CUD, CUF or CUB, the count left out when 1.
void append_count(std::string& out, int n, char final) {
    if (n == 1) {
        out += "\x1b[";
        out += final;
    } else {
        append_csi(out, n, final);
    }
}

} // namespace

int cursor_style_for(std::uint8_t start_line, std::uint8_t end_line) {
    constexpr int BLOCK = 1, UNDERLINE = 3, BAR = 5; // the blinking forms, as the PC's
    const int start = start_line & 0x1F, end = end_line & 0x1F;
    if (end < start) return BLOCK; // wraps round: the cell's bottom and top
    // Shapes for an 8-line cell (the usual 6-7) or the VGA's 16 lines (13-14).
    const int height = end > 7 ? 16 : 8;
    const int lines = end - start + 1;
    if (lines >= height - 1) return BLOCK;
    if (end >= height - 2) return lines <= height / 4 ? UNDERLINE : BLOCK;
    return BAR; // lines at the top or in the middle of the cell
}

ScreenRenderer::ScreenRenderer(ColourMode colours, bool cursor_styles, bool plain_controls,
                               TerminalFeatures features)
    : colours_(colours), cursor_styles_(cursor_styles), plain_controls_(plain_controls),
      features_(features) {}

void ScreenRenderer::set_terminal_size(int rows, int columns) {
    if (sized_ && rows == rows_ && columns == columns_) return;
    recentre_ = sized_;
    sized_ = true;
    rows_ = rows;
    columns_ = columns;
    view_ = viewport_sized(view_, rows, columns);
    place_origin();
}

void ScreenRenderer::set_alignment(Alignment alignment) {
    alignment_ = alignment;
    place_origin();
}

void ScreenRenderer::set_glyphs(const GlyphTable& glyphs) {
    glyphs_ = glyphs;
    invalidate();
}

void ScreenRenderer::place_origin() {
    const bool centre = alignment_ == Alignment::CENTRE;
    origin_row_ = rows_ > pc::SCREEN_ROWS && centre ? (rows_ - pc::SCREEN_ROWS) / 2 : 0;
    origin_column_ =
        columns_ > pc::SCREEN_COLUMNS && centre ? (columns_ - pc::SCREEN_COLUMNS) / 2 : 0;
    invalidate();
}

void ScreenRenderer::invalidate() {
    shown_valid_ = false;
    notice_shown_ = false;
    attribute_ = -1;
    cursor_row_ = cursor_column_ = -1;
    cursor_visible_ = -1;
    cursor_style_ = -1;
}

void ScreenRenderer::driver_position(int terminal_column, int terminal_row, int* x, int* y) const {
    const int column = std::clamp(terminal_column - origin_column_, 0, view_.columns - 1);
    const int row = std::clamp(terminal_row - origin_row_, 0, view_.rows - 1);
    *x = (view_.left + column) * 8;
    *y = (view_.top + row) * 8;
}

void ScreenRenderer::clear_terminal(std::string& out) {
    // Black, whatever the terminal's own background (in mono its default).
    // The scrolling region is reset too, so that a line feed above the last
    // row never scrolls.
    append_sgr(colours_, -1, BLANK >> 8, out);
    attribute_ = BLANK >> 8;
    out += "\x1b[r\x1b[H\x1b[2J";
    cursor_row_ = cursor_column_ = -1;
    // Where the terminal cleared to its own background, paint every cell.
    for (int row = 0; row < rows_; ++row)
        paint_blank_row(row, out);
    shown_.fill(BLANK);
}

void ScreenRenderer::paint_blank_row(int terminal_row, std::string& out) {
    if (features_.erase_in_background || colours_ == ColourMode::MONO) return;
    append_csi(out, terminal_row + 1, 'H');
    out += ' ';
    if (columns_ > 1 && features_.repeat)
        append_csi(out, columns_ - 1, 'b');
    else if (columns_ > 1)
        out.append(static_cast<std::size_t>(columns_ - 1), ' ');
    cursor_row_ = cursor_column_ = -1;
}

// Terminals and what their REP does, found by writing a box character and a
// REP of it and reading the screen back (the terminal's own screen dump, or
// the emulator library's cells):
//   xterm (379), libvterm (0.1.4)  repeat any character
//   tmux (3.3a)                    repeats ASCII only (a box character not at all)
//   GNU screen (4.09)              repeats nothing
// The Linux console, VTE and kitty have no rep in their terminfo entries, so
// they get no REP.
void decide_repeat(const RepeatTerminal& terminal, TerminalFeatures* features) {
    features->repeat = !terminal.screen && (terminal.terminfo_rep || terminal.tmux);
    features->repeat_any = features->repeat && !terminal.tmux;
}

bool ScreenRenderer::repeats(unsigned char c, int n, int sequence_length) const {
    if (!features_.repeat) return false;
    if (c >= 0x20 && c <= 0x7E) return sequence_length < n - 1;
    if (!features_.repeat_any) return false;
    // A glyph of several bytes: REP pays where it is shorter than the copies.
    const std::size_t bytes = glyphs_[c].size;
    return static_cast<std::size_t>(sequence_length) < bytes * static_cast<std::size_t>(n - 1);
}

void ScreenRenderer::put_run(std::uint16_t cell, int n, std::string& out) {
    put_cell(cell, out);
    if (n < 2) return;
    const unsigned char c = cell & 0xFF;
    char rep[16];
    const int len = std::snprintf(rep, sizeof rep, "\x1b[%db", n - 1);
    if (!repeats(c, n, len)) {
        for (int i = 1; i < n; ++i)
            put_cell(cell, out);
        return;
    }
    out.append(rep, static_cast<std::size_t>(len));
    if (cursor_column_ < 0) return;
    cursor_column_ += n - 1;
    // In the terminal's last column the cursor does not advance.
    if (origin_column_ + cursor_column_ >= columns_) cursor_column_ = -1, cursor_row_ = -1;
}

void ScreenRenderer::render_notice(std::string& out) {
    if (notice_shown_) return;
    clear_terminal(out);
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    char size_line[48];
    std::snprintf(size_line, sizeof size_line, "This terminal is %dx%d.", columns_, rows_);
    char need_line[48];
    std::snprintf(need_line, sizeof need_line, "The screen needs %dx%d;", MIN_TERMINAL_COLUMNS,
                  MIN_TERMINAL_ROWS);
    const char* lines[] = {"Terminal too small", need_line, size_line, "enlarge it to go on."};
    constexpr int N = 4;
    int top = rows_ > N ? (rows_ - N) / 2 : 0;
    for (int i = 0; i < N && top + i < rows_; ++i) {
        std::string line = lines[i];
        if (static_cast<int>(line.size()) > columns_) line.resize(columns_ > 0 ? columns_ : 0);
        int left = (columns_ - static_cast<int>(line.size())) / 2;
        char move[32];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", top + i + 1, left + 1);
        out += move;
        out += line;
    }
    notice_shown_ = true;
    shown_valid_ = false;
}

void ScreenRenderer::append_motion(int row, int column, std::string& out) const {
    if (row == cursor_row_ && column == cursor_column_) return;
    char cup[32];
    int to_row = origin_row_ + row + 1, to_column = origin_column_ + column + 1;
    if (to_row == 1 && to_column == 1)
        std::snprintf(cup, sizeof cup, "\x1b[H");
    else if (to_column == 1)
        std::snprintf(cup, sizeof cup, "\x1b[%dH", to_row);
    else
        std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", to_row, to_column);
    if (cursor_row_ < 0 || cursor_column_ < 0) {
        out += cup;
        return;
    }
    std::string relative;
    append_vertical(row - cursor_row_, relative);
    append_horizontal(cursor_column_, column, relative);
    if (relative.size() < std::strlen(cup))
        out += relative;
    else
        out += cup;
}

void ScreenRenderer::move_to(int row, int column, std::string& out) {
    append_motion(row, column, out);
    cursor_row_ = row;
    cursor_column_ = column;
}

void ScreenRenderer::append_vertical(int rows, std::string& out) const {
    if (rows > 0) {
        // A line feed never scrolls here: the target row is on the screen and
        // the scrolling region is the whole terminal (reset when it is cleared).
        if (plain_controls_ && rows <= 3)
            out.append(static_cast<std::size_t>(rows), '\n');
        else
            append_count(out, rows, 'B');
    } else if (rows == -1) {
        out += "\x1bM"; // reverse index: cannot scroll, the cursor is not on the top row
    } else if (rows < 0) {
        append_count(out, -rows, 'A');
    }
}

void ScreenRenderer::append_horizontal(int from, int to, std::string& out) const {
    if (from == to) return;
    std::string best;
    if (to > from) {
        append_count(best, to - from, 'C');
    } else {
        if (plain_controls_ && from - to <= 3)
            best.assign(static_cast<std::size_t>(from - to), '\b');
        else
            append_count(best, from - to, 'D');
    }
    if (!plain_controls_) {
        out += best;
        return;
    }
    // Carriage return, then forward from the terminal's first column.
    std::string from_left = "\r";
    if (origin_column_ + to > 0) append_count(from_left, origin_column_ + to, 'C');
    out += from_left.size() < best.size() ? from_left : best;
}

void ScreenRenderer::put_cell(std::uint16_t cell, std::string& out) {
    int attribute = cell >> 8;
    // A blank needs no colour change where the current colours show it the
    // same (only its foreground, which nobody sees, differs).
    bool same_look = attribute_ >= 0 &&
                     cells_look_alike(colours_, cell,
                                      static_cast<std::uint16_t>(attribute_ << 8 | (cell & 0xFF)));
    if (attribute != attribute_ && !same_look) {
        append_sgr(colours_, attribute_, attribute, out);
        attribute_ = attribute;
    }
    const Utf8Glyph& glyph = glyphs_[cell & 0xFF];
    out.append(glyph.bytes, glyph.size);
    // In the terminal's last column the cursor does not advance.
    if (origin_column_ + cursor_column_ + 1 >= columns_)
        cursor_column_ = -1, cursor_row_ = -1;
    else
        ++cursor_column_;
}

void ScreenRenderer::render_cursor(const pc::Frame& frame, std::string& out) {
    const int row = frame.cursor_row - view_.top, column = frame.cursor_column - view_.left;
    const bool in_view = frame.cursor_row >= 0 && frame.cursor_row < pc::SCREEN_ROWS &&
                         frame.cursor_column >= 0 && frame.cursor_column < pc::SCREEN_COLUMNS &&
                         row >= 0 && row < view_.rows && column >= 0 && column < view_.columns;
    if (!frame.cursor_visible || !in_view) {
        if (cursor_visible_ != 0) out += "\x1b[?25l";
        cursor_visible_ = 0;
        if (in_view) move_to(row, column, out);
        return;
    }
    move_to(row, column, out);
    if (cursor_styles_) {
        int style = cursor_style_for(frame.cursor_start, frame.cursor_end);
        if (style != cursor_style_) {
            append_csi(out, style, ' ');
            out += 'q';
            cursor_style_ = style;
        }
    }
    if (cursor_visible_ != 1) out += "\x1b[?25h";
    cursor_visible_ = 1;
}

bool ScreenRenderer::changes_only_on_row(int row) const {
    for (int r = 0; r < view_.rows; ++r) {
        if (r == row) continue;
        const std::size_t at = static_cast<std::size_t>(r * pc::SCREEN_COLUMNS);
        if (std::memcmp(&want_[at], &shown_[at],
                        static_cast<std::size_t>(view_.columns) * sizeof(std::uint16_t)) != 0)
            return false;
    }
    return true;
}

void ScreenRenderer::place_view(const pc::Frame& frame) {
    focus_ = frame_focus(frame, view_.columns);
    view_ = recentre_ ? viewport_centre(view_, focus_) : viewport_follow(view_, focus_);
    recentre_ = false;
    compose_view(frame.cells, view_, focus_, want_);
}

void ScreenRenderer::scroll_lines(int rows, std::string& out) {
    const int n = rows > 0 ? rows : -rows;
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    // The lines that come in are erased in the current background: black.
    if (attribute_ != (BLANK >> 8)) {
        append_sgr(colours_, attribute_, BLANK >> 8, out);
        attribute_ = BLANK >> 8;
    }
    move_to(rows > 0 ? view_.rows - 1 : 0, 0, out);
    for (int i = 0; i < n; ++i)
        out += rows > 0 ? "\x1b"
                          "D"
                        : "\x1bM"; // index at the bottom, reverse index at the top
    const std::size_t width = pc::SCREEN_COLUMNS;
    if (rows > 0) {
        std::memmove(&shown_[0], &shown_[n * width], (view_.rows - n) * width * sizeof shown_[0]);
        std::fill(&shown_[(view_.rows - n) * width], &shown_[view_.rows * width], BLANK);
    } else {
        std::memmove(&shown_[n * width], &shown_[0], (view_.rows - n) * width * sizeof shown_[0]);
        std::fill(&shown_[0], &shown_[n * width], BLANK);
    }
    for (int i = 0; i < n; ++i)
        paint_blank_row(origin_row_ + (rows > 0 ? view_.rows - 1 - i : i), out);
}

void ScreenRenderer::render(const pc::Frame& frame, std::string& out) {
    if (below_floor()) {
        render_notice(out);
        return;
    }
    place_view(frame);
    bool full = !shown_valid_;
    if (full) clear_terminal(out);
    // A view moved up or down in a terminal of fewer rows than the page
    // scrolls the lines the terminal has.
    const int moved = view_.top - shown_view_.top;
    if (!full && moved != 0 && view_.left == shown_view_.left &&
        view_.columns == shown_view_.columns && rows_ < pc::SCREEN_ROWS &&
        (moved < 0 ? -moved : moved) < view_.rows / 2)
        scroll_lines(moved, out);
    shown_view_ = view_;
    // Hide a visible cursor while cells change, so it does not run along the
    // screen; not for changes on its own row only (typing), where it stays on
    // the line being edited.
    std::size_t start = out.size();
    const int cursor_row = frame.cursor_row - view_.top;
    bool hid_cursor = !full && cursor_visible_ == 1 && cursor_row_ >= 0 &&
                      cursor_row_ == cursor_row && frame.cursor_visible &&
                      changes_only_on_row(cursor_row_);
    for (int row = 0; row < view_.rows; ++row) {
        const std::uint16_t* want = want_.data() + row * pc::SCREEN_COLUMNS;
        std::uint16_t* have = shown_.data() + row * pc::SCREEN_COLUMNS;
        int column = 0;
        while (column < view_.columns) {
            if (cells_look_alike(colours_, want[column], have[column])) {
                have[column] = want[column];
                ++column;
                continue;
            }
            if (!hid_cursor && cursor_visible_ != 0) {
                out.insert(start, "\x1b[?25l");
                cursor_visible_ = 0;
            }
            hid_cursor = true;
            // Rewrite a gap of unchanged cells in the current colours when
            // that is shorter than moving over it.
            if (cursor_row_ == row && cursor_column_ >= 0 && cursor_column_ < column) {
                std::size_t rewrite = 0;
                for (int c = cursor_column_; c < column && rewrite != SIZE_MAX; ++c)
                    rewrite = (want[c] >> 8) == attribute_ ? rewrite + glyphs_[want[c] & 0xFF].size
                                                           : SIZE_MAX;
                std::string motion;
                append_motion(row, column, motion);
                if (rewrite <= motion.size())
                    for (int c = cursor_column_; c < column;)
                        put_cell(want[c++], out);
            }
            // A run of the same cell that all need writing goes out at once.
            int end = column + 1;
            while (end < view_.columns && want[end] == want[column] &&
                   !cells_look_alike(colours_, want[end], have[end]))
                ++end;
            move_to(row, column, out);
            put_run(want[column], end - column, out);
            for (; column < end; ++column)
                have[column] = want[column];
        }
    }
    shown_valid_ = true;
    render_cursor(frame, out);
}

} // namespace frontend
