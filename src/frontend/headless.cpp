// Headless presenter: key scripts in, screen text out.
#include "frontend/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <time.h>

#include "pc/graphics_display.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/mouse.h"
#include "text/cp437.h"
#include "text/scanner.h"

namespace frontend {

namespace {

// Plays a parsed key script to the program as its keyboard and mouse, and keeps a copy of the last
// frame it presents. The program's waits drive everything: wait_steps takes the next script step,
// hands its key or mouse report to the PC, or spends time on the clock, and turns to Esc keys once
// the steps run out. Frames arrive through present, which may append them to the trace; the text,
// attribute and picture readers work from that copy. A script must be loaded before its steps can
// be delivered, and finish writes the dumps once.
std::int64_t host_ms_since_midnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t secs = ts.tv_sec;
    std::tm local{};
    localtime_r(&secs, &local);
    return (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
               1000 +
           ts.tv_nsec / 1000000;
}

// Writes data to the file at path (mode "w" or "a") whole: 0, or the errno
// of the first failure (a full disk often shows only when the file is closed).
int write_file(const std::string& path, const char* mode, const std::string& data) {
    // Cleared first because a stdio failure need not set errno; a value left from earlier would
    // then be reported as the cause. With zero here, such a failure becomes EIO.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return errno ? errno : EIO;
    int failure = 0;
    if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) failure = errno ? errno : EIO;
    // The file is closed even after a short write, but the earlier failure is kept since it came
    // first.
    if (std::fclose(f) != 0 && failure == 0) failure = errno ? errno : EIO;
    return failure;
}

// The error line of a file that could not be written.
void say_not_written(const char* what, const std::string& path, int failure) {
    std::fprintf(stderr, "headless: cannot write the %s %s: %s\n", what, path.c_str(),
                 std::strerror(failure));
}

// The dumps are written before std::exit, which does not run the destructors of objects on the
// stack, so a local presenter would never reach its own finish().
void default_exhaustion(HeadlessPresenter& presenter, void*) {
    const bool written = presenter.finish() == 0;
    std::fputs("headless: key script exhausted\n", stderr);
    std::exit(written ? HEADLESS_EXHAUSTED_EXIT_CODE : HEADLESS_DUMP_FAILED_EXIT_CODE);
}

} // namespace

// The script is only stored here; load_keys() parses it. A cell holds the character in its low
// byte and the attribute in its high byte, so 0x0720 is a space (20h) in attribute 07h.
HeadlessPresenter::HeadlessPresenter(HeadlessOptions options) : options_(std::move(options)) {
    cells_.fill(0x0720);
}

// Uninstalling first stops the PC from calling a presenter that is being destroyed. The later
// finish() writes nothing if the dumps were already made.
HeadlessPresenter::~HeadlessPresenter() {
    uninstall();
    finish();
}

int HeadlessPresenter::load_keys() {
    return set_keys(options_.keys.c_str());
}

// Starts at the first step and abandons a wait in progress. The Esc count and the exhausted state
// are kept, so a new script does not renew the Esc allowance.
int HeadlessPresenter::set_keys(const char* script) {
    error_.clear();
    next_ = 0;
    waiting_ms_ = -1;
    if (parse_key_script(script, steps_, &error_) != 0) {
        // Leaves no steps from a script that failed to parse; a wait after this goes straight to
        // the Esc keys.
        steps_.clear();
        return -1;
    }
    return 0;
}

void HeadlessPresenter::install() {
    pc::set_presenter(this);
    pc::mouse_attach(options_.mouse_buttons);
    if (options_.virtual_clock) {
        // The virtual clock starts at the host's time of day and from then on moves only by
        // elapsed_ms_.
        base_ms_ = host_ms_since_midnight();
        pc::timer_set_clock(pc::Clock{clock_now, clock_sleep, this});
    }
    installed_ = true;
}

// The presenter and the clock are taken away only if they are still this object's, so one
// installed later stays in place.
void HeadlessPresenter::uninstall() {
    if (!installed_) return;
    if (pc::presenter() == this) pc::set_presenter(nullptr);
    pc::mouse_attach(0);
    if (pc::timer_clock().context == this) pc::timer_use_host_clock();
    installed_ = false;
}

std::int64_t HeadlessPresenter::clock_now(void* self) {
    auto* h = static_cast<HeadlessPresenter*>(self);
    // Wraps at midnight: a base of 86399000 with 2500 ms elapsed gives 1500.
    return (h->base_ms_ + h->elapsed_ms_) % 86400000;
}

void HeadlessPresenter::clock_sleep(void* self, int ms) {
    if (ms > 0) static_cast<HeadlessPresenter*>(self)->elapsed_ms_ += ms;
}

void HeadlessPresenter::advance(int ms) {
    if (ms <= 0) return;
    if (options_.virtual_clock)
        elapsed_ms_ += ms;
    else
        pc::timer_sleep_ms(ms);
}

// Copies the frame, so nothing here points into the caller's buffers afterwards. The first frame
// counts as changed even when it is blank.
void HeadlessPresenter::present(const pc::Frame& frame) {
    bool changed = frames_ == 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        changed = changed || cells_[i] != frame.cells[i];
        cells_[i] = frame.cells[i];
    }
    cursor_row_ = frame.cursor_row;
    cursor_column_ = frame.cursor_column;
    cursor_start_ = frame.cursor_start;
    cursor_end_ = frame.cursor_end;
    cursor_visible_ = frame.cursor_visible;
    if (frame.pixels) {
        // The empty test must come before memcmp: after a text frame there are no old pixels to
        // compare, and the switch to graphics is itself a change.
        changed = changed || pixels_.empty() ||
                  std::memcmp(pixels_.data(), frame.pixels, pixels_.size()) != 0;
        pixels_.assign(frame.pixels, frame.pixels + pc::GRAPHICS_WIDTH * pc::GRAPHICS_HEIGHT);
    } else {
        pixels_.clear();
    }
    ++frames_;
    if (changed && !options_.trace_path.empty()) append_trace();
}

void HeadlessPresenter::append_trace() {
    if (trace_failure_ != 0) return; // cut short already: reported at the end
    char head[96];
    std::snprintf(head, sizeof head, "--- frame %d, step %zu of %zu ---\n", frames_, next_,
                  steps_.size());
    trace_failure_ = write_file(options_.trace_path, "a", head + screen_text());
}

bool HeadlessPresenter::deliver(const KeyStep& step) {
    if (step.kind == KeyStep::KEY)
        pc::keyboard_push(step.key);
    else if (pc::display_graphics())
        // Steps name cells in text-mode driver units (8 a row); the graphics
        // screen's driver counts its 16 pixel rows a cell.
        pc::mouse_report(step.x, step.y * 2, step.buttons);
    else
        pc::mouse_report(step.x, step.y, step.buttons);
    return true;
}

bool HeadlessPresenter::input_pending() {
    return next_ < steps_.size();
}

bool HeadlessPresenter::wait_input(int timeout_ms) {
    ++(timeout_ms < 0 ? blocking_waits_ : timed_waits_);
    return wait_steps(timeout_ms, -1);
}

// A negative limit becomes 0 because wait_steps reads a negative limit as none and could then wait
// without end.
bool HeadlessPresenter::wait_input_for(int limit_ms) {
    ++blocking_waits_;
    return wait_steps(-1, limit_ms < 0 ? 0 : limit_ms);
}

// Returns true once a key or mouse report is delivered, false when the time is used up or the
// script is exhausted. For {wait 120}, polls of 50 ms spend 50, 50 and 20 and each return false;
// the fourth poll reaches the next step. An unlimited wait would spend the whole 120 and go on to
// that step in the same call.
bool HeadlessPresenter::wait_steps(int timeout_ms, int limit_ms) {
    for (;;) {
        if (waiting_ms_ >= 0) {
            // A {wait N} in progress: a poll spends its timeout of it, a
            // waiting caller the rest of it (up to its limit).
            int spend = timeout_ms >= 0 ? std::min(timeout_ms, waiting_ms_)
                        : limit_ms >= 0 ? std::min(limit_ms, waiting_ms_)
                                        : waiting_ms_;
            advance(spend);
            waiting_ms_ -= spend;
            if (limit_ms >= 0) limit_ms -= spend;
            if (waiting_ms_ > 0) return false;
            waiting_ms_ = -1;
            ++next_;
            // A poll ends here even if it spent less than its timeout, so it never also delivers
            // the following step. A limited wait goes on with what is left: a limit of 100 after
            // {wait 30} has 70 for later waits.
            if (timeout_ms >= 0 || limit_ms == 0) return false;
            continue;
        }
        if (next_ < steps_.size()) {
            const KeyStep& step = steps_[next_];
            if (step.kind == KeyStep::WAIT_MS) {
                waiting_ms_ = step.ms;
                continue;
            }
            if (step.kind == KeyStep::POLL) {
                ++next_;
                // The step is used up by a single poll, which passes its full timeout and finds no
                // input.
                if (timeout_ms >= 0) {
                    advance(timeout_ms);
                    return false;
                }
                continue; // a caller that waits for input is not answered by a poll
            }
            ++next_;
            return deliver(step);
        }
        if (escapes_ < options_.esc_limit) {
            ++escapes_;
            pc::keyboard_push(pc::KEY_ESC);
            return true;
        }
        if (!exhausted_) {
            // Set before the handler runs, so it is called once; if it returns, this wait and
            // later ones give false while no new steps are loaded.
            exhausted_ = true;
            if (on_exhausted_)
                on_exhausted_(*this, exhausted_context_);
            else
                default_exhaustion(*this, nullptr);
        }
        return false;
    }
}

void HeadlessPresenter::set_exhaustion_handler(ExhaustionHandler handler, void* context) {
    on_exhausted_ = handler;
    exhausted_context_ = context;
}

std::uint16_t HeadlessPresenter::cell(int row, int column) const {
    if (row < 0 || row >= pc::SCREEN_ROWS || column < 0 || column >= pc::SCREEN_COLUMNS)
        return 0x0720;
    return cells_[static_cast<std::size_t>(row * pc::SCREEN_COLUMNS + column)];
}

std::string HeadlessPresenter::row_text(int row) const {
    std::string out;
    char buf[4];
    for (int c = 0; c < pc::SCREEN_COLUMNS; ++c)
        out.append(buf, text::cp437_to_utf8(static_cast<unsigned char>(cell(row, c)), buf));
    return out;
}

std::string HeadlessPresenter::screen_text() const {
    std::string out;
    for (int r = 0; r < pc::SCREEN_ROWS; ++r) {
        std::string line = row_text(r);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string HeadlessPresenter::attribute_text() const {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (int r = 0; r < pc::SCREEN_ROWS; ++r) {
        for (int c = 0; c < pc::SCREEN_COLUMNS; ++c) {
            std::uint8_t a = attribute(r, c);
            out += HEX[a >> 4];
            out += HEX[a & 0x0F];
        }
        out += '\n';
    }
    return out;
}

int HeadlessPresenter::finish() {
    if (finished_) return 0;
    // Set before any writing, so a later call, such as the destructor's, does not write the files
    // again or repeat the error lines.
    finished_ = true;
    int result = 0;
    struct Dump {
        const char* what;
        const std::string& path;
        std::string (HeadlessPresenter::*text)() const;
    };
    const Dump dumps[] = {
        {"screen dump", options_.dump_path, &HeadlessPresenter::screen_text},
        {"attribute dump", options_.attrs_path, &HeadlessPresenter::attribute_text},
    };
    for (const Dump& d : dumps) {
        if (d.path.empty()) continue;
        // A failed dump does not stop the others; each is still tried and the result remembers the
        // failure.
        int failure = write_file(d.path, "w", (this->*d.text)());
        if (failure == 0) continue;
        say_not_written(d.what, d.path, failure);
        result = -1;
    }
    if (trace_failure_ != 0) {
        say_not_written("trace", options_.trace_path, trace_failure_);
        result = -1;
    }
    if (!options_.png_path.empty()) {
        // Made in memory and written as the other dumps are, so a short
        // write is seen and reported the same way.
        Picture shown;
        picture(shown);
        std::string png, error;
        // Errno values are positive, so -1 marks a picture that could not be encoded, whose reason
        // is in error, apart from a file that could not be written.
        int failure =
            png_bytes(shown, png, &error) == 0 ? write_file(options_.png_path, "w", png) : -1;
        if (failure > 0) say_not_written("picture", options_.png_path, failure);
        if (failure < 0) std::fprintf(stderr, "headless: %s\n", error.c_str());
        if (failure != 0) result = -1;
    }
    return result;
}

// Rebuilds a frame that borrows this presenter's own buffers for the length of the call. Null
// pixels mean text mode, so the picture is drawn from the cells.
void HeadlessPresenter::picture(Picture& out) const {
    pc::Frame frame{};
    frame.cells = cells_.data();
    frame.cursor_row = cursor_row_;
    frame.cursor_column = cursor_column_;
    frame.cursor_start = cursor_start_;
    frame.cursor_end = cursor_end_;
    frame.cursor_visible = cursor_visible_;
    frame.pixels = pixels_.empty() ? nullptr : pixels_.data();
    picture_from_frame(frame, out);
}

} // namespace frontend
