// Headless presenter: the virtual PC with no terminal. Keys and mouse events
// come from a key script, the screen is kept as the last presented frame and
// can be read back or written to files as text (CP437 shown as UTF-8) and
// attributes. Tests drive the whole program in-process through it; the
// `menu` executable selects it from environment variables.
//
// The key script syntax is in frontend/key_script.h.
//
// When the script has run out, every further wait delivers an Esc key, up
// to esc_limit of them; the wait after that is exhaustion: the exhaustion
// handler runs (by default it writes the dump files, says "headless: key
// script exhausted" on standard error and ends the process with exit code
// 124, or 125 when a dump could not be written), so a program that never
// ends on Esc cannot loop for ever.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/key_script.h"
#include "frontend/picture.h"
#include "pc/presenter.h"
#include "pc/timer.h"

namespace frontend {

constexpr int HEADLESS_EXHAUSTED_EXIT_CODE = 124;
// A dump file (screen, attributes, PNG, trace) could not be written whole.
constexpr int HEADLESS_DUMP_FAILED_EXIT_CODE = 125;

struct HeadlessOptions {
    std::string keys;          // the key script
    int esc_limit = 16;        // Esc keys delivered after the script ran out
    bool virtual_clock = true; // waits advance a clock of our own instead of sleeping
    int mouse_buttons = 2;     // 0: no mouse driver
    std::string dump_path;     // final screen text, written by finish()
    std::string attrs_path;    // final attributes, written by finish()
    std::string trace_path;    // every frame that differs from the one before, appended
    std::string png_path;      // final screen as a PNG picture, written by finish()
};

class HeadlessPresenter : public pc::Presenter {
  public:
    explicit HeadlessPresenter(HeadlessOptions options = {});
    // Uninstalls (when installed) and finishes (writes the dump files).
    ~HeadlessPresenter() override;
    HeadlessPresenter(const HeadlessPresenter&) = delete;
    HeadlessPresenter& operator=(const HeadlessPresenter&) = delete;

    // Parses options.keys; 0, or -1 (error() says why; nothing is delivered then).
    int load_keys();
    // Replaces the remaining script; 0 or -1.
    int set_keys(const char* script);
    const std::string& error() const { return error_; }

    // Becomes the PC's presenter: installs itself, its mouse driver and its clock.
    void install();
    void uninstall();

    void present(const pc::Frame& frame) override;
    bool wait_input(int timeout_ms) override;
    // A blocking wait that gives up after limit_ms of the clock: a {wait N}
    // in progress spends up to that much of itself, a {wait} is passed over.
    bool wait_input_for(int limit_ms) override;
    // True while steps of the script are left; the Esc keys after its end
    // are not input a child program should be handed at once.
    bool input_pending() override;

    // The last presented frame (blank before the first).
    std::uint16_t cell(int row, int column) const;
    std::uint8_t attribute(int row, int column) const {
        return static_cast<std::uint8_t>(cell(row, column) >> 8);
    }
    // A row as UTF-8, 80 characters (trailing spaces kept).
    std::string row_text(int row) const;
    // All 25 rows, each ended by '\n', trailing spaces removed.
    std::string screen_text() const;
    // 25 lines of 80 two-digit hex attributes.
    std::string attribute_text() const;
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    bool cursor_visible() const { return cursor_visible_; }
    int frames_presented() const { return frames_; }
    // The last presented frame as a picture (picture.h): 640x480 in graphics
    // mode, the text page drawn with the ROM font (640x400) in text mode.
    void picture(Picture& out) const;
    bool graphics() const { return !pixels_.empty(); }
    // Steps not yet delivered.
    std::size_t steps_left() const { return steps_.size() - next_; }
    int escapes_delivered() const { return escapes_; }
    // Waits the program asked for: with a timeout (the idle of a key poll)
    // and until input comes.
    int timed_waits() const { return timed_waits_; }
    int blocking_waits() const { return blocking_waits_; }
    bool exhausted() const { return exhausted_; }

    // Runs on exhaustion instead of the default (which ends the process).
    using ExhaustionHandler = void (*)(HeadlessPresenter& presenter, void* context);
    void set_exhaustion_handler(ExhaustionHandler handler, void* context);

    // Writes the dump files named in the options (once). 0, or -1 when a
    // file could not be written whole (the trace included): each such file
    // is named on standard error in a line beginning "headless: cannot write".
    int finish();

    // Milliseconds the virtual clock has advanced.
    std::int64_t virtual_elapsed_ms() const { return elapsed_ms_; }

  private:
    static std::int64_t clock_now(void* self);
    static void clock_sleep(void* self, int ms);
    void advance(int ms);
    void append_trace();
    bool deliver(const KeyStep& step);
    bool wait_for(int ms, int timeout_ms);

    HeadlessOptions options_;
    std::vector<KeyStep> steps_;
    std::size_t next_ = 0;
    std::string error_;
    bool installed_ = false;
    bool finished_ = false;
    int trace_failure_ = 0; // errno of the first trace append that failed
    bool exhausted_ = false;
    int escapes_ = 0;
    int frames_ = 0;
    int timed_waits_ = 0, blocking_waits_ = 0;
    // A poll (timeout_ms >= 0), or a blocking wait with limit_ms of clock
    // time (negative: no limit).
    bool wait_steps(int timeout_ms, int limit_ms);
    // The remaining time of a {wait N} step in progress, or -1.
    int waiting_ms_ = -1;
    std::int64_t base_ms_ = 0;
    std::int64_t elapsed_ms_ = 0;
    ExhaustionHandler on_exhausted_ = nullptr;
    void* exhausted_context_ = nullptr;
    std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS> cells_{};
    int cursor_row_ = 0, cursor_column_ = 0;
    std::uint8_t cursor_start_ = 0, cursor_end_ = 0;
    bool cursor_visible_ = false;
    std::vector<std::uint8_t> pixels_; // graphics mode: the shown pixels; empty in text mode
};

} // namespace frontend
