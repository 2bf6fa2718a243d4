// The viewport of the terminal presenter: the part of the virtual PC's 80x25
// page that a terminal smaller than the page shows.
//
// The page itself never changes size. A terminal of fewer rows or columns
// shows as much of it as it holds, placed so that the focus is seen: the
// cell the PC's cursor stands on (the current item, the message box's text,
// the input field, the text cursor), hidden or not, with the run of cells in
// its colours to its right up to its last character (the item's text). The view moves only when the
// focus would leave it, and by as little as it takes; after a resize it is
// centred on the focus. An edge beyond which the page holds something shows
// a marker in a corner cell. Below MIN_TERMINAL_ROWS x MIN_TERMINAL_COLUMNS
// the presenter shows a notice instead.
#pragma once

#include <array>
#include <cstdint>

#include "pc/presenter.h"

namespace frontend {

// The smallest terminal the screen is shown on.
constexpr int MIN_TERMINAL_ROWS = 12;
constexpr int MIN_TERMINAL_COLUMNS = 40;

// Where the page goes in a terminal larger than it (MENU_ALIGN).
enum class Alignment { CENTRE, TOP_LEFT };

// "centre" (or "center") and "top-left"; anything else, and no setting, is centre.
Alignment alignment_setting(const char* text);

// The page rows and columns shown.
struct Viewport {
    int top = 0;
    int left = 0;
    int rows = pc::SCREEN_ROWS;
    int columns = pc::SCREEN_COLUMNS;
};

// The cells that must be seen: one row, a run of columns.
struct Focus {
    int row = -1; // -1: none (the cursor is off the page)
    int column = 0;
    int width = 1;
};

// The focus of a frame: the cursor's cell, and to its right the cells of the
// same colours (a marked letter's colours count as the same) up to the last
// that is not blank, as far as a view of max_width columns can hold.
Focus frame_focus(const pc::Frame& frame, int max_width);

// The view of a terminal of the given size, at the same place as far as it
// still fits on the page.
Viewport viewport_sized(Viewport view, int terminal_rows, int terminal_columns);
// The view moved as little as it takes to hold the focus.
Viewport viewport_follow(Viewport view, const Focus& focus);
// The view centred on the focus, kept on the page.
Viewport viewport_centre(Viewport view, const Focus& focus);

// Edges of the view beyond which the page holds something other than blanks
// on black.
struct HiddenEdges {
    bool above = false, below = false, left = false, right = false;
};
HiddenEdges hidden_edges(const std::uint16_t* cells, const Viewport& view);

// The cells the terminal shows for a view: the page's cells, row r of the
// view at r * SCREEN_COLUMNS, with the markers of hidden edges in corner
// cells (up and down in the right column, left and right in the bottom row),
// reversed; a marker never covers the focus (its whole run of cells).
using ViewCells = std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>;
void compose_view(const std::uint16_t* cells, const Viewport& view, const Focus& focus,
                  ViewCells& out);

} // namespace frontend
