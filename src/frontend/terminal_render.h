// The diffing renderer of the terminal presenter: turns frames of the virtual
// PC's 80x25 screen into the escape sequences that bring a terminal from what
// it shows to the new frame, writing only what changed.
//
// It keeps what the terminal shows (cells, colours, cursor) and appends all
// output of one frame to one buffer, so the presenter writes a frame with a
// single write. The screen is centred in a larger terminal; a smaller one
// gets a notice instead. Auto-margins are assumed off (the presenter turns
// them off), so a glyph in the last column never scrolls the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/terminal_palette.h"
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

    // The terminal's size; a change forces a full repaint at the next render.
    void set_terminal_size(int rows, int columns);
    // The terminal's contents are unknown (after a resize or a shell): the
    // next render clears it and draws everything.
    void invalidate();
    // Appends what brings the terminal to the frame.
    void render(const pc::Frame& frame, std::string& out);

    bool too_small() const { return rows_ < pc::SCREEN_ROWS || columns_ < pc::SCREEN_COLUMNS; }
    int origin_row() const { return origin_row_; }
    int origin_column() const { return origin_column_; }
    // Mouse position in driver units (640x200, 8 per cell) of a terminal cell,
    // relative to the centred screen and kept inside it.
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
    // The shortest motion from the cursor to a cell: CUP, or relative
    // motions (CUU/CUD/CUF/CUB, RI, and CR, LF and BS with plain controls).
    void append_motion(int row, int column, std::string& out) const;
    void append_vertical(int rows, std::string& out) const;
    void append_horizontal(int from, int to, std::string& out) const;
    void move_to(int row, int column, std::string& out);
    void put_cell(std::uint16_t cell, std::string& out);
    void render_cursor(const pc::Frame& frame, std::string& out);
    bool changes_only_on_row(const pc::Frame& frame, int row) const;

    ColourMode colours_;
    bool cursor_styles_;
    bool plain_controls_;
    TerminalFeatures features_;
    int rows_ = pc::SCREEN_ROWS;
    int columns_ = pc::SCREEN_COLUMNS;
    int origin_row_ = 0;
    int origin_column_ = 0;
    std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>
        shown_{};               // cells on the terminal
    bool shown_valid_ = false;  // false: the terminal must be cleared and drawn in full
    bool notice_shown_ = false; // the too-small notice is on the terminal
    int attribute_ = -1;        // attribute the terminal draws with; -1 unknown
    int cursor_row_ = -1;       // terminal cursor position (screen cells); -1 unknown
    int cursor_column_ = -1;
    int cursor_visible_ = -1; // 1 shown, 0 hidden, -1 unknown
    int cursor_style_ = -1;   // DECSCUSR style last set; -1 unknown
};

} // namespace frontend
