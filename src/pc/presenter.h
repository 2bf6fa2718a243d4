// The virtual PC's side of a presenter: what a terminal, headless or window
// front end must provide, and how it hands input back to the PC.
//
// The PC calls present() only when the program polls input or waits, so a
// presenter shows each settled frame once. Input arrives through the
// keyboard and mouse entry points below, from inside wait_input().
#pragma once

#include <cstdint>

namespace pc {

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;

// One settled frame: the displayed text page and the hardware cursor, and in
// graphics mode the shown pixels.
struct Frame {
    const std::uint16_t* cells; // SCREEN_ROWS * SCREEN_COLUMNS, attribute << 8 | character
    int cursor_row;
    int cursor_column;
    std::uint8_t cursor_start; // scan lines of the cursor shape
    std::uint8_t cursor_end;
    bool cursor_visible;
    // Graphics mode: GRAPHICS_WIDTH * GRAPHICS_HEIGHT colour numbers (0-15) of
    // the shown page with the mouse pointer drawn over it, row after row;
    // nullptr in text mode. cells then holds the text layer's shadow page.
    const std::uint8_t* pixels;
    // Graphics mode: the shown page without the pointer, for a presenter whose
    // own pointer stands for it (a terminal drawing cells); nullptr in text mode.
    const std::uint8_t* page_pixels = nullptr;
    // Graphics mode: the kit's record of the text drawn on the shown page
    // (display_page_text), 0 where none; nullptr in text mode.
    const std::uint16_t* drawn_text = nullptr;
};

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Shows the frame, writing only what changed since the last one.
    virtual void present(const Frame& frame) = 0;
    // Waits up to timeout_ms (negative: until input) for keys or mouse
    // events and delivers them; gives true when something was delivered.
    virtual bool wait_input(int timeout_ms) = 0;
    // A wait for input (as wait_input(-1)) that gives up after timeout_ms
    // without any: the idle time-out's wait. Unlike a poll, a headless key
    // script's {wait} step does not answer it.
    virtual bool wait_input_for(int timeout_ms) { return wait_input(timeout_ms); }
    // Whether input meant for the user's programs may still come. A child
    // program is handed input while this holds (typed-ahead keys in
    // batches); otherwise it gets what comes only after it has run a while
    // (CHILD_QUIET_MS). A presenter that cannot tell says yes.
    virtual bool input_pending() { return true; }
    // The terminal is lent to something else (an interactive shell) and given back.
    virtual void suspend() {}
    virtual void resume() {}
};

// The presenter in use; nullptr means none (input never arrives, nothing is shown).
void set_presenter(Presenter* presenter);
Presenter* presenter();

// Input entry points for presenters.
void keyboard_push(std::uint16_t key_word); // scan << 8 | character
// Pointer position in driver units (text mode: 640x200, 8 per cell; graphics
// mode, when the frame has pixels: the 640x480 pixels) and buttons (bit 0 left, 1
// right, 2 middle).
void mouse_report(int x, int y, int buttons);

// Builds a Frame from the displayed page and cursor and hands it to the presenter.
void present_screen();
// The Frame present_screen would hand over now; its cells stay valid until
// the next call of either.
Frame current_frame();

// No presenter installed.
void presenter_reset();

} // namespace pc
