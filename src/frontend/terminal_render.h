// The diffing renderer of the terminal presenter: turns frames of the virtual
// PC's 80x25 screen into the escape sequences that bring a terminal from what
// it shows to the new frame, writing only what changed.
//
// It keeps what the terminal shows (cells, colours, cursor) and appends all
// output of one frame to one buffer, so the presenter writes a frame with a
// single write. The screen is centred in a larger terminal (or put at its
// top-left corner); a smaller one shows the part of the page that holds the
// focus (terminal_viewport.h), and one below the floor a notice. Auto-margins
// are assumed off (the presenter turns them off), so a glyph in the last
// column never scrolls the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/terminal_glyphs.h"
#include "frontend/terminal_palette.h"
#include "frontend/terminal_viewport.h"
#include "pc/presenter.h"

namespace frontend {

// DECSCUSR style for a BIOS cursor shape (start and end scan line): 3
// (blinking underline) for a line or two at the bottom of the cell, 1
// (blinking block) for the full cell or a larger part of its bottom, 5
// (blinking bar) for lines at its top or middle.
int cursor_style_for(std::uint8_t start_line, std::uint8_t end_line);

// What the terminal does that makes frames shorter.
struct TerminalFeatures {
    bool erase_in_background = false; // clearing paints the current background (bce)
    bool repeat = false;              // REP (CSI n b) repeats the last ASCII character
    bool repeat_any = false;          // and any other character (box drawing too)
};

// Who repeats what: the terminal as the environment names it. terminfo_rep:
// the terminal's entry has rep; tmux: running inside tmux (TMUX set or TERM
// tmux*); screen: inside GNU screen (STY set, or TERM screen* outside tmux).
struct RepeatTerminal {
    bool terminfo_rep;
    bool tmux;
    bool screen;
};
// Sets features.repeat and features.repeat_any for the terminal: REP where
// terminfo has rep (and in tmux, whose entries leave it out), for every
// character except on the terminals known to repeat only ASCII, none on
// those known to repeat nothing (docs/terminal.md lists them).
void decide_repeat(const RepeatTerminal& terminal, TerminalFeatures* features);

class ScreenRenderer {
  public:
    // plain_controls: CR, LF and BS reach the terminal untranslated (the tty
    // does no output processing of them), so cursor motions may use them.
    ScreenRenderer(ColourMode colours, bool cursor_styles, bool plain_controls = false,
                   TerminalFeatures features = {});

    // The terminal's size; a change forces a full repaint at the next render
    // and, after the first, centres the view on the focus.
    void set_terminal_size(int rows, int columns);
    // Where the page goes in a larger terminal.
    void set_alignment(Alignment alignment);
    // What is written for each code page 437 code (the Linux console's stand-ins).
    void set_glyphs(const GlyphTable& glyphs);
    // The terminal's contents are unknown (after a resize or a shell): the
    // next render clears it and draws everything.
    void invalidate();
    // Appends what brings the terminal to the frame.
    void render(const pc::Frame& frame, std::string& out);

    // The terminal cannot hold the whole page (a view of it is shown).
    bool too_small() const { return rows_ < pc::SCREEN_ROWS || columns_ < pc::SCREEN_COLUMNS; }
    // Below the floor: the notice is shown instead of the screen.
    bool below_floor() const {
        return rows_ < MIN_TERMINAL_ROWS || columns_ < MIN_TERMINAL_COLUMNS;
    }
    int origin_row() const { return origin_row_; }
    int origin_column() const { return origin_column_; }
    // The part of the page shown (after the last render).
    const Viewport& view() const { return view_; }
    // Mouse position in driver units (640x200, 8 per cell) of a terminal cell:
    // the page cell shown there, kept inside the view.
    void driver_position(int terminal_column, int terminal_row, int* x, int* y) const;

  private:
    // Clears the terminal to black (its margins and the notice's too); the
    // screen is then known to hold blanks on black.
    void clear_terminal(std::string& out);
    // Writes a run of n copies of the cell from the cursor: the cell, then a
    // repeat where the terminal has it and that is shorter.
    void put_run(std::uint16_t cell, int n, std::string& out);
    // Whether n copies of the character c go out shorter as c and a REP
    // sequence of sequence_length bytes, on this terminal.
    bool repeats(unsigned char c, int n, int sequence_length) const;
    void render_notice(std::string& out);
    // The terminal cell of the view's top-left one, for the size and alignment.
    void place_origin();
    // Paints a terminal row black from its first column to its last.
    void paint_blank_row(int terminal_row, std::string& out);
    // Moves the view with the focus (centres it after a resize) and composes
    // the cells it shows into want_.
    void place_view(const pc::Frame& frame);
    // The view moved rows down (up when negative) over what the terminal
    // shows: its lines are scrolled, so only the rows that come in are drawn.
    void scroll_lines(int rows, std::string& out);
    // The shortest motion from the cursor to a cell: CUP, or relative
    // motions (CUU/CUD/CUF/CUB, RI, and CR, LF and BS with plain controls).
    void append_motion(int row, int column, std::string& out) const;
    void append_vertical(int rows, std::string& out) const;
    void append_horizontal(int from, int to, std::string& out) const;
    void move_to(int row, int column, std::string& out);
    void put_cell(std::uint16_t cell, std::string& out);
    // The cursor goes to the focus, also when it is hidden: screen readers
    // follow it.
    void render_cursor(const pc::Frame& frame, std::string& out);
    bool changes_only_on_row(int row) const;

    ColourMode colours_;
    bool cursor_styles_;
    bool plain_controls_;
    TerminalFeatures features_;
    int rows_ = pc::SCREEN_ROWS;
    int columns_ = pc::SCREEN_COLUMNS;
    int origin_row_ = 0; // terminal row and column of the view's top-left cell
    int origin_column_ = 0;
    Alignment alignment_ = Alignment::CENTRE;
    bool sized_ = false;    // the terminal's size has been set once
    bool recentre_ = false; // the size changed: centre the view on the focus
    Viewport view_;         // the part of the page shown
    Viewport shown_view_;   // the part the terminal shows now (when shown_valid_)
    Focus focus_;           // the focus of the frame being rendered
    ViewCells want_{};      // the cells of the view being rendered (row r at r * 80)
    ViewCells shown_{};     // cells on the terminal, the same way
    GlyphTable glyphs_ = cp437_glyph_table(); // what is written for each code
    bool shown_valid_ = false;  // false: the terminal must be cleared and drawn in full
    bool notice_shown_ = false; // the too-small notice is on the terminal
    int attribute_ = -1;        // attribute the terminal draws with; -1 unknown
    int cursor_row_ = -1;       // terminal cursor position (view cells); -1 unknown
    int cursor_column_ = -1;
    int cursor_visible_ = -1; // 1 shown, 0 hidden, -1 unknown
    int cursor_style_ = -1;   // DECSCUSR style last set; -1 unknown
};

} // namespace frontend
