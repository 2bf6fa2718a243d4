// The viewport of the terminal presenter.
#include "frontend/terminal_viewport.h"

#include <algorithm>
#include <cstring>

namespace frontend {

namespace {

// Places a window of terminal size on the fixed page and cuts its cells out. frame_focus turns the
// cursor into a run of cells, and viewport_sized limits the view to the page. viewport_follow or
// viewport_centre then moves it towards that run, and compose_view copies the result and adds the
// markers. No state is kept here: each step takes a view and returns a changed copy, so the caller
// carries it from frame to frame.
constexpr int PAGE_ROWS = pc::SCREEN_ROWS;
constexpr int PAGE_COLUMNS = pc::SCREEN_COLUMNS;

// A marker: a cursor-key arrow of code page 437, black on light grey.
constexpr std::uint16_t MARKER_ATTR = 0x70;
constexpr std::uint8_t ARROW_UP = 0x18, ARROW_DOWN = 0x19, ARROW_RIGHT = 0x1A, ARROW_LEFT = 0x1B;

// The marked letter of an item is drawn in its colours XOR 0xF8 (0x08 when
// drawn without substitution).
bool same_colours(int a, int b) {
    return a == b || (a ^ 0xF8) == b || (a ^ 0x08) == b;
}

bool blank_glyph(std::uint16_t cell) {
    const unsigned char c = cell & 0xFF;
    return c == ' ' || c == 0 || c == 0xFF;
}

bool empty_cell(std::uint16_t cell) {
    // The top four bits are the background; the foreground is ignored because a blank shows none
    // of it. A space on blue therefore counts as content.
    return blank_glyph(cell) && (cell >> 12) == 0;
}

// Needs rows and columns no larger than the page, as viewport_sized leaves them: std::clamp is
// undefined when its upper bound is below 0.
Viewport kept_on_page(Viewport v) {
    v.top = std::clamp(v.top, 0, PAGE_ROWS - v.rows);
    v.left = std::clamp(v.left, 0, PAGE_COLUMNS - v.columns);
    return v;
}

} // namespace

Alignment alignment_setting(const char* text) {
    if (text != nullptr && std::strcmp(text, "top-left") == 0) return Alignment::TOP_LEFT;
    return Alignment::CENTRE;
}

Focus frame_focus(const pc::Frame& frame, int max_width) {
    Focus f;
    if (frame.cells == nullptr || frame.cursor_row < 0 || frame.cursor_row >= PAGE_ROWS ||
        frame.cursor_column < 0 || frame.cursor_column >= PAGE_COLUMNS)
        return f;
    f.row = frame.cursor_row;
    f.column = frame.cursor_column;
    const std::uint16_t* row = frame.cells + f.row * PAGE_COLUMNS;
    const int attr = row[f.column] >> 8;
    int end = f.column + 1;
    // Each cell is compared with the cursor's cell, not with its neighbour, so small colour
    // differences cannot add up along the run.
    while (end < PAGE_COLUMNS && end - f.column < max_width && same_colours(attr, row[end] >> 8))
        ++end;
    // Blanks after the text are not part of it: a text cursor in an empty
    // field or line is the cell it stands on.
    while (end > f.column + 1 && blank_glyph(row[end - 1]))
        --end;
    f.width = end - f.column;
    return f;
}

Viewport viewport_sized(Viewport view, int terminal_rows, int terminal_columns) {
    view.rows = std::clamp(terminal_rows, 1, PAGE_ROWS);
    view.columns = std::clamp(terminal_columns, 1, PAGE_COLUMNS);
    return kept_on_page(view);
}

Viewport viewport_follow(Viewport view, const Focus& focus) {
    if (focus.row < 0) return view;
    if (focus.row < view.top) view.top = focus.row;
    if (focus.row >= view.top + view.rows) view.top = focus.row - view.rows + 1;
    // A run wider than the view is cut to its width, which keeps the start of the run in sight.
    // With left 0, 40 columns and a run of 10 at column 50, right is 59 and left becomes 20.
    const int right = focus.column + std::min(focus.width, view.columns) - 1;
    if (focus.column < view.left)
        view.left = focus.column;
    else if (right >= view.left + view.columns)
        view.left = right - view.columns + 1;
    return kept_on_page(view);
}

Viewport viewport_centre(Viewport view, const Focus& focus) {
    if (focus.row < 0) return kept_on_page(view);
    // With 12 rows and the focus on row 20 this gives 14, which the final clamp lowers to 13.
    view.top = focus.row - view.rows / 2;
    const int width = std::min(focus.width, view.columns);
    view.left = focus.column + width / 2 - view.columns / 2;
    return kept_on_page(view);
}

HiddenEdges hidden_edges(const std::uint16_t* cells, const Viewport& v) {
    HiddenEdges e;
    for (int r = 0; r < PAGE_ROWS; ++r)
        for (int c = 0; c < PAGE_COLUMNS; ++c) {
            if (empty_cell(cells[r * PAGE_COLUMNS + c])) continue;
            // One cell can set two flags: content above and to the left of the view counts for
            // both edges.
            e.above = e.above || r < v.top;
            e.below = e.below || r >= v.top + v.rows;
            e.left = e.left || c < v.left;
            e.right = e.right || c >= v.left + v.columns;
        }
    return e;
}

void compose_view(const std::uint16_t* cells, const Viewport& v, const Focus& focus,
                  ViewCells& out) {
    // Rows keep the page's stride in out, and cells outside the view's rows and columns are left
    // as they were.
    for (int r = 0; r < v.rows; ++r)
        std::memcpy(&out[static_cast<std::size_t>(r * PAGE_COLUMNS)],
                    cells + (v.top + r) * PAGE_COLUMNS + v.left,
                    static_cast<std::size_t>(v.columns) * sizeof(std::uint16_t));
    if (v.rows == PAGE_ROWS && v.columns == PAGE_COLUMNS) return;
    const HiddenEdges e = hidden_edges(cells, v);
    const int last_row = v.rows - 1, last_column = v.columns - 1;
    auto mark = [&](int row, int column, std::uint8_t arrow) {
        const int from = focus.column - v.left;
        // Without a focus, row -1 matches no view row, so no marker is held back.
        if (row == focus.row - v.top && column >= from && column < from + focus.width) return;
        out[static_cast<std::size_t>(row * PAGE_COLUMNS + column)] =
            static_cast<std::uint16_t>(MARKER_ATTR << 8 | arrow);
    };
    if (e.above) mark(0, last_column, ARROW_UP);
    if (e.below) mark(last_row, last_column, ARROW_DOWN);
    if (e.left) mark(last_row, 0, ARROW_LEFT);
    // The down arrow has the corner when both edges hide something, so this one moves a cell left.
    if (e.right) mark(last_row, e.below ? last_column - 1 : last_column, ARROW_RIGHT);
}

} // namespace frontend
