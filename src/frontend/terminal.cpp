// Terminal presenter: terminfo for the terminal's sequences, our renderer for
// the frames, our decoder for the keys.
#include "frontend/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "frontend/graphics_cells.h"
#include "frontend/key_decoder.h"
#include "frontend/sixel.h"
#include "frontend/terminal_capabilities.h"
#include "frontend/terminal_curses.h"
#include "frontend/terminal_glyphs.h"
#include "frontend/terminal_pixels.h"
#include "frontend/terminal_probe.h"
#include "frontend/terminal_render.h"
#include "frontend/terminal_signals.h"
#include "pc/console.h"
#include "pc/host_io.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace frontend {

namespace {

// How long the terminal may take to answer the pixel query.
constexpr int PIXEL_QUERY_WAIT_MS = 300;

// The size taken when the terminal says 0x0.
constexpr int UNTOLD_ROWS = 24;
constexpr int UNTOLD_COLUMNS = 80;

int wake_read_fd = -1; // read end of the wake-up pipe

// The picture pixel under the centre of a terminal cell, for a picture
// scaled to the terminal: a kitty picture over place.columns x place.rows
// cells, a sixel image of place.width x place.height pixels.
void scaled_picture_position(PixelProtocol protocol, const PixelPlace& place, int column, int row,
                             int* x, int* y) {
    long px = 0, py = 0;
    if (protocol == PixelProtocol::KITTY && place.columns > 0 && place.rows > 0) {
        px = (2L * (column - place.column) + 1) * pc::GRAPHICS_WIDTH / (2L * place.columns);
        py = (2L * (row - place.row) + 1) * TEXT_PICTURE_HEIGHT / (2L * place.rows);
    } else if (place.width > 0 && place.height > 0) {
        px = ((column - place.column) * place.cell_width + place.cell_width / 2) *
             static_cast<long>(pc::GRAPHICS_WIDTH) / place.width;
        py = ((row - place.row) * place.cell_height + place.cell_height / 2) *
             static_cast<long>(TEXT_PICTURE_HEIGHT) / place.height;
    }
    *x = static_cast<int>(std::clamp(px, 0L, static_cast<long>(pc::GRAPHICS_WIDTH - 1)));
    *y = static_cast<int>(std::clamp(py, 0L, static_cast<long>(TEXT_PICTURE_HEIGHT - 1)));
}

class TerminalPresenter;
TerminalPresenter* live = nullptr;
bool atexit_registered = false;

class TerminalPresenter final : public pc::Presenter {
  public:
    TerminalPresenter(int fd, std::string path, bool mouse)
        : fd_(fd), path_(std::move(path)), mouse_(mouse),
          esc_delay_ms_(esc_delay_ms_from(std::getenv("MENU_ESC_DELAY_MS"))) {
        if (mouse_) pc::mouse_attach(3);
    }
    ~TerminalPresenter() override { close(); }
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    void present(const pc::Frame& frame) override;
    bool wait_input(int timeout_ms) override;
    void suspend() override;
    void resume() override;
    // Gives the terminal back for good (destructor, exit).
    void close();

  private:
    enum class State { WAITING, STARTED, FAILED, CLOSED };

    // Takes the terminal at the first frame or wait, not before, so that what
    // the program prints first (usage, option errors) stays on the normal
    // screen with the terminal's modes untouched.
    bool start();
    void read_size();
    // The terminal's size differs from the one read last (a font change can
    // alter the pixel size alone, which sends no signal everywhere).
    bool size_changed() const;
    void draw(const pc::Frame& frame);
    // Asks the terminal whether it takes pixels; keys typed meanwhile are kept.
    PixelProtocol ask_pixel_protocol();
    // Shows a graphics frame as pixels; false when the terminal cannot.
    bool draw_pixels(const pc::Frame& frame);
    // Sends pixel_picture_ at the place the terminal's size gives.
    bool show_pixel_picture();
    void resend_pixels();
    void remove_pixels();
    void write_pixel_output();
    void redraw_last();
    void handle_signals();
    // Turns the terminal's mouse reporting on once the program has reset the
    // mouse driver; until then the terminal keeps its own text selection.
    void report_mouse_when_used();
    // Asks the terminal whether it has colour 255 (a terminal whose TERM
    // says fewer colours than it has); the device attributes it always
    // answers end the wait early.
    bool probe_colour_256();
    // Reads what the terminal has; false when it has gone away.
    bool read_input();
    // Hands decoded events to the PC; true when something was delivered.
    bool deliver();
    // Bytes wait for the Esc delay: an unfinished key sequence, or the
    // start of a probe answer that may be a key.
    bool input_held() const { return decoder_.pending() || !probe_.partial.empty(); }

    int fd_;
    std::string path_;
    bool mouse_;
    bool mouse_reported_ = false; // reporting is on in the terminal
    bool probe_pending_ = false;  // the colour probe's answers may still come
    ProbeReplies probe_;          // what they told, and an answer cut off by a read
    State state_ = State::WAITING;
    bool presented_ = false;
    std::optional<ScreenRenderer> renderer_;
    KeyDecoder decoder_;
    int esc_delay_ms_;
    long long esc_deadline_ = 0;
    std::vector<InputEvent> events_; // decoded, not yet delivered
    std::size_t next_event_ = 0;
    int reported_buttons_ = 0; // button state last handed to the mouse driver
    std::string out_;          // one frame's output
    // Graphics mode as pixels (terminal_pixels.h): the protocol (asked at the
    // first graphics frame) and the picture on the terminal (empty: none).
    PixelProtocol pixels_ = pixel_protocol_setting(std::getenv("MENU_TERMINAL_PIXELS"));
    bool pixels_forced_ = pixels_ != PixelProtocol::UNKNOWN; // set, not asked
    int terminal_rows_ = pc::SCREEN_ROWS;
    int terminal_columns_ = pc::SCREEN_COLUMNS;
    int cell_width_ = 0, cell_height_ = 0; // the terminal's cell in pixels; 0: not told
    winsize size_{};                       // as read last
    Picture pixel_picture_;                // the last graphics frame's text rows
    PixelScreen pixel_screen_;             // what the terminal shows of it
    CellPage under_image_{};               // sixel: the text cells drawn under the image
    bool pixels_placed_ = false;           // a picture may be on the terminal
    std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS> last_cells_{};
    pc::Frame last_frame_{};
    bool graphics_ = false;    // the last frame was graphics mode
    bool size_untold_ = false; // the terminal said 0x0 (a warning at the end)
};

bool TerminalPresenter::size_changed() const {
    winsize ws{};
    return ioctl(fd_, TIOCGWINSZ, &ws) == 0 &&
           (ws.ws_row != size_.ws_row || ws.ws_col != size_.ws_col ||
            ws.ws_xpixel != size_.ws_xpixel || ws.ws_ypixel != size_.ws_ypixel);
}

void TerminalPresenter::read_size() {
    winsize ws{};
    int rows = pc::SCREEN_ROWS, columns = pc::SCREEN_COLUMNS;
    const bool told = ioctl(fd_, TIOCGWINSZ, &ws) == 0;
    if (told) size_ = ws;
    if (size_.ws_row > 0 && size_.ws_col > 0) {
        ws = size_;
        rows = ws.ws_row;
        columns = ws.ws_col;
        cell_width_ = ws.ws_xpixel / ws.ws_col;
        cell_height_ = ws.ws_ypixel / ws.ws_row;
    } else if (told) {
        // Some serial lines and containers tell no size: take the most
        // common one, and say so once the terminal is given back.
        rows = UNTOLD_ROWS;
        columns = UNTOLD_COLUMNS;
        size_untold_ = true;
    }
    terminal_rows_ = rows;
    terminal_columns_ = columns;
    renderer_->set_terminal_size(rows, columns);
}

void TerminalPresenter::draw(const pc::Frame& frame) {
    out_.clear();
    renderer_->render(frame, out_);
    if (!out_.empty()) pc::write_whole(fd_, out_.data(), out_.size(), pc::WRITE_WAIT_FOREVER);
}

PixelProtocol TerminalPresenter::ask_pixel_protocol() {
    const bool da1_only =
        apc_is_title(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
    const char* query = da1_only ? PIXEL_QUERY_DA1 : PIXEL_QUERY;
    pc::write_whole(fd_, query, std::strlen(query), pc::WRITE_WAIT_FOREVER);
    std::string answers;
    long long deadline = now_ms() + PIXEL_QUERY_WAIT_MS;
    while (!pixel_answers_complete(answers) && now_ms() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(deadline - now_ms())) <= 0) continue;
        char buf[256];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        answers.append(buf, static_cast<std::size_t>(n));
    }
    std::string keys;
    PixelProtocol protocol = pixel_protocol_from_answers(answers, &keys);
    if (!keys.empty()) decoder_.feed(keys, events_);
    return protocol;
}

bool TerminalPresenter::draw_pixels(const pc::Frame& frame) {
    if (pixels_ == PixelProtocol::UNKNOWN) pixels_ = ask_pixel_protocol();
    if (pixels_ == PixelProtocol::NONE) return false;
    // The 25 text rows (640x400) over the 80x25 cells of the screen.
    picture_from_frame(frame, pixel_picture_);
    pixel_picture_.height = TEXT_PICTURE_HEIGHT;
    pixel_picture_.pixels.resize(static_cast<std::size_t>(pixel_picture_.width) *
                                 TEXT_PICTURE_HEIGHT);
    return show_pixel_picture();
}

bool TerminalPresenter::show_pixel_picture() {
    // A sixel image is not scaled by the terminal: it is drawn for the cell
    // size the terminal tells (8x16 assumed when the setting forces sixel and
    // the terminal tells none), and keeps off the terminal's last row.
    int cell_width = cell_width_, cell_height = cell_height_;
    if (pixels_ == PixelProtocol::SIXEL && (cell_width <= 0 || cell_height <= 0)) {
        if (!pixels_forced_) return false;
        cell_width = GLYPH_WIDTH;
        cell_height = GLYPH_HEIGHT;
    }
    int rows = pc::SCREEN_ROWS;
    if (pixels_ == PixelProtocol::SIXEL && terminal_columns_ >= pc::SCREEN_COLUMNS &&
        terminal_rows_ >= pc::SCREEN_ROWS)
        rows = sixel_picture_rows(renderer_->origin_row(), terminal_rows_);
    PixelPlace place;
    if (rows <= 0 ||
        !pixel_place_for(pixels_, rows, terminal_rows_, terminal_columns_, cell_width, cell_height,
                         renderer_->origin_row(), renderer_->origin_column(), &place))
        return false;
    Picture picture = pixel_picture_;
    picture.height = rows * GLYPH_HEIGHT;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    out_.clear();
    if (pixels_ == PixelProtocol::SIXEL) {
        // The text cells are drawn first: they paint the margins black and
        // show the rows the image does not cover. Under the image they stay
        // as drawn for the last whole image, so a change there is sent as
        // pixels alone.
        const bool whole =
            pixel_screen_.shown.pixels.empty() || !(pixel_screen_.place == place) || place.scaled;
        if (whole) under_image_ = last_cells_;
        CellPage cells = last_cells_;
        if (!place.scaled)
            std::copy(under_image_.begin(), under_image_.begin() + rows * pc::SCREEN_COLUMNS,
                      cells.begin());
        pc::Frame text = last_frame_;
        text.cells = cells.data();
        renderer_->render(text, out_);
    }
    if (append_pixel_update(pixels_, picture, place, pixel_screen_, out_) != 0) {
        renderer_->invalidate(); // what it rendered is not written
        return false;
    }
    write_pixel_output();
    pixels_placed_ = true;
    return true;
}

// Kitty images asked for inside tmux go through its passthrough.
void TerminalPresenter::write_pixel_output() {
    if (out_.empty()) return;
    if (pixels_ == PixelProtocol::KITTY &&
        apc_is_title(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM")))
        out_ = tmux_passthrough(out_);
    pc::write_whole(fd_, out_.data(), out_.size(), pc::WRITE_WAIT_FOREVER);
}

void TerminalPresenter::remove_pixels() {
    if (!pixels_placed_) return;
    pixels_placed_ = false;
    out_.clear();
    append_pixel_removal(pixels_, pixel_screen_, out_);
    write_pixel_output();
    // A sixel image is part of the cells it covers: the full repaint that
    // follows clears it.
    renderer_->invalidate();
}

// After a resize (or a shell) the terminal has dropped its images: the
// picture goes again, whole, at its new place and scale, without waiting
// for the program's next frame.
void TerminalPresenter::resend_pixels() {
    pixel_screen_.shown = Picture{};
    pixel_screen_.patches.clear();
    if (!graphics_ || !pixels_placed_ || pixel_picture_.pixels.empty()) return;
    if (!show_pixel_picture()) {
        pixels_placed_ = false;
        renderer_->invalidate();
        redraw_last();
    }
}

void TerminalPresenter::redraw_last() {
    if (presented_) draw(last_frame_);
}

void TerminalPresenter::handle_signals() {
    if (signal_state.resized || signal_state.redraw) {
        signal_state.resized = 0;
        signal_state.redraw = 0;
        read_size();
        renderer_->invalidate();
        redraw_last();
        resend_pixels();
    }
}

void TerminalPresenter::report_mouse_when_used() {
    if (!mouse_ || mouse_reported_ || !pc::mouse_driver_in_use()) return;
    mouse_reported_ = true;
    // Taking the terminal again (after a stop or a shell) turns it on too;
    // the handlers must not see the sequence half extended.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    append_sequence(signal_state.enter, signal_state.enter_len, MOUSE_ON);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!signal_state.lent)
        pc::write_whole(fd_, MOUSE_ON, std::strlen(MOUSE_ON), pc::WRITE_WAIT_FOREVER);
}

void TerminalPresenter::present(const pc::Frame& frame) {
    if (!start() || signal_state.lent) return;
    last_frame_ = frame;
    graphics_ = frame.pixels != nullptr;
    if (graphics_) {
        // Graphics mode: each pixel cell as the text cell that shows it best.
        graphics_cells(frame, last_cells_);
        last_frame_.pixels = nullptr;
        last_frame_.cursor_visible = false;
        // Graphics mode has no text cursor: the focus is the mouse pointer,
        // which the program puts on the current item.
        if (pc::mouse_driver_present()) {
            last_frame_.cursor_row = pc::mouse_y() / GLYPH_HEIGHT;
            last_frame_.cursor_column = pc::mouse_x() / GLYPH_WIDTH;
        }
    } else {
        std::copy(frame.cells, frame.cells + last_cells_.size(), last_cells_.begin());
    }
    last_frame_.cells = last_cells_.data();
    if (!presented_) {
        presented_ = true;
        pc::console_set_screen_active(true);
    }
    if (pixels_placed_ && size_changed()) signal_state.resized = 1;
    handle_signals();
    report_mouse_when_used();
    if (graphics_ && draw_pixels(frame)) return;
    remove_pixels();
    draw(last_frame_);
}

bool TerminalPresenter::read_input() {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0 && probe_pending_) {
            std::string keys;
            take_probe_answers(probe_, std::string_view(buf, static_cast<std::size_t>(n)), keys);
            if (probe_.attributes) {
                probe_pending_ = false;
                release_probe_partial(probe_, keys);
            }
            decoder_.feed(keys, events_);
            if (input_held()) esc_deadline_ = now_ms() + esc_delay_ms_;
            return true;
        }
        if (n > 0) {
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), events_);
            if (decoder_.pending()) esc_deadline_ = now_ms() + esc_delay_ms_;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false; // end of file or EIO: hung up
    }
}

bool TerminalPresenter::deliver() {
    bool delivered = false;
    // Below the floor nobody can see what keys would do: they wait until the
    // screen is back. Mouse reports, which point at nothing then, are dropped.
    const bool hidden = renderer_->below_floor();
    while (next_event_ < events_.size()) {
        const InputEvent& e = events_[next_event_];
        if (e.kind == InputEvent::Kind::KEY) {
            if (hidden) break;
            if (pc::keyboard_count() >= pc::KEYBOARD_CAPACITY) break; // the rest next time
            pc::keyboard_push(e.key_word);
            delivered = true;
        } else if (mouse_ && !hidden) {
            // Of several reports with the same buttons only the last position matters.
            // A button change ends the delivery; what comes after it waits for the
            // next one, keys included, so the order is kept.
            bool superseded = next_event_ + 1 < events_.size() &&
                              events_[next_event_ + 1].kind == InputEvent::Kind::MOUSE &&
                              events_[next_event_ + 1].buttons == e.buttons;
            if (!superseded) {
                int x = 0, y = 0;
                if (graphics_ && pixels_placed_ && pixel_screen_.place.scaled) {
                    scaled_picture_position(pixels_, pixel_screen_.place, e.column, e.row, &x, &y);
                } else {
                    renderer_->driver_position(e.column, e.row, &x, &y);
                    if (graphics_) y *= 2; // pixels: 16 a row
                }
                pc::mouse_report(x, y, e.buttons);
                delivered = true;
                // A press and its release read together: the program polls the
                // button state, so the release comes at the next wait, after the
                // program has read the press (a key poll answers at once while a
                // change is unread).
                if (e.buttons != reported_buttons_) {
                    reported_buttons_ = e.buttons;
                    ++next_event_;
                    break;
                }
            }
        }
        ++next_event_;
    }
    if (next_event_ == events_.size()) {
        events_.clear();
        next_event_ = 0;
    }
    return delivered;
}

bool TerminalPresenter::wait_input(int timeout_ms) {
    if (!start()) {
        poll(nullptr, 0, timeout_ms < 0 ? 1000 : timeout_ms); // no terminal: nothing comes
        return false;
    }
    report_mouse_when_used();
    long long deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
    for (;;) {
        handle_signals();
        if (next_event_ < events_.size() && deliver()) return true;
        long long now = now_ms();
        int wait = -1;
        if (deadline >= 0) wait = deadline > now ? static_cast<int>(deadline - now) : 0;
        if (input_held()) {
            int esc_wait = esc_deadline_ > now ? static_cast<int>(esc_deadline_ - now) : 0;
            if (wait < 0 || esc_wait < wait) wait = esc_wait;
        }
        bool backlog = next_event_ < events_.size(); // the PC's buffer is full
        pollfd fds[2] = {{fd_, static_cast<short>(backlog ? 0 : POLLIN), 0},
                         {wake_read_fd, POLLIN, 0}};
        int r = poll(fds, wake_read_fd >= 0 ? 2 : 1, wait);
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(wake_read_fd, drain, sizeof drain) > 0) {
            }
        }
        if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!read_input()) {
                // The terminal went away: nobody can use the menu any more.
                close();
                std::exit(128 + SIGHUP);
            }
            continue;
        }
        if (input_held() && now_ms() >= esc_deadline_) {
            // No more bytes came: a lone Esc (or the start of an answer that
            // never ended) is what it is.
            std::string keys;
            release_probe_partial(probe_, keys);
            decoder_.feed(keys, events_);
            decoder_.flush(events_);
            continue;
        }
        if (deadline >= 0 && now_ms() >= deadline) return false;
    }
}

void TerminalPresenter::suspend() {
    if (state_ != State::STARTED || signal_state.lent) return;
    pc::console_set_screen_active(false);
    signal_state.lent = 1;
    give_back_terminal();
}

void TerminalPresenter::resume() {
    if (state_ != State::STARTED || !signal_state.lent) return;
    signal_state.lent = 0;
    tcflush(fd_, TCIFLUSH); // keys typed for the child are not ours
    decoder_.reset();
    take_terminal();
    signal_state.redraw = 0;
    read_size();
    renderer_->invalidate();
    redraw_last();
    resend_pixels(); // the shell has drawn over it
    if (presented_) pc::console_set_screen_active(true);
}

void TerminalPresenter::close() {
    if (state_ == State::CLOSED) return;
    bool started = state_ == State::STARTED;
    state_ = State::CLOSED;
    if (mouse_) pc::mouse_attach(0);
    pc::console_set_screen_active(false);
    if (started) {
        remove_handlers();
        signal_state.lent = 0;
        if (signal_state.taken) {
            pc::write_whole(fd_, signal_state.leave, signal_state.leave_len,
                            pc::WRITE_WAIT_FOREVER);
            signal_state.taken = 0;
        }
        // The shell's modes once the terminal has seen everything written in ours.
        tcsetattr(fd_, TCSADRAIN, &signal_state.shell_modes);
        if (signal_state.wake_fd >= 0) ::close(signal_state.wake_fd);
        if (wake_read_fd >= 0) ::close(wake_read_fd);
        wake_read_fd = -1;
        signal_state.fd = -1;
        signal_state.wake_fd = -1;
    }
    ::close(fd_);
    curses_unload();
    if (live == this) live = nullptr;
    if (size_untold_)
        std::fputs("menu: the terminal did not tell its size (0x0); it was taken as 80x24\n",
                   stderr);
}

void at_exit() {
    if (live) live->close();
}

bool TerminalPresenter::start() {
    if (state_ == State::STARTED) return true;
    if (state_ != State::WAITING) return false;
    state_ = State::FAILED;
    // The terminfo entry is the one read when the presenter was made.
    termios shell_modes{};
    if (tcgetattr(fd_, &shell_modes) != 0) return false;
    int wake[2] = {-1, -1};
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    termios program_modes = raw_modes(shell_modes);
    if (tcsetattr(fd_, TCSANOW, &program_modes) != 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        return false;
    }
    struct sigaction before[MAX_SIGNAL] = {};
    save_dispositions(before);
    bool styles = supports_cursor_styles();
    ColourMode colours = colour_mode_for(colour_hints());

    signal_state.fd = fd_;
    signal_state.wake_fd = wake[1];
    wake_read_fd = wake[0];
    signal_state.shell_modes = shell_modes;
    tcgetattr(fd_, &signal_state.program_modes);
    build_sequences(styles, mouse_);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    pc::write_whole(fd_, signal_state.enter, signal_state.enter_len, pc::WRITE_WAIT_FOREVER);
    signal_state.taken = 1;
    signal_state.lent = 0;
    signal_state.resized = 0;
    signal_state.redraw = 0;
    install_handlers(before);
    // CR and LF reach the terminal as they are, so the renderer may move the
    // cursor with them.
    tcflag_t out_modes = signal_state.program_modes.c_oflag;
    bool plain_controls =
        !(out_modes & OPOST) || !(out_modes & (ONLCR | OCRNL | ONOCR | ONLRET | OLCUC));
    if (colours != ColourMode::INDEXED256 && colours != ColourMode::TRUECOLOR &&
        colours != ColourMode::MONO && !std::getenv("MENU_COLOURS") && !linux_console()) {
        ColourHints hints = colour_hints();
        hints.answers_colour_256 = probe_colour_256();
        colours = colour_mode_for(hints);
    }
    renderer_.emplace(colours, styles, plain_controls, terminal_features());
    renderer_->set_alignment(alignment_setting(std::getenv("MENU_ALIGN")));
    // The console's font may lack glyphs of the PC's: stand-ins it has.
    if (linux_console()) renderer_->set_glyphs(console_glyph_table(console_font_characters(fd_)));
    read_size();
    state_ = State::STARTED;
    return true;
}

bool TerminalPresenter::probe_colour_256() {
    std::string keys;
    probe_ = ask_colour_256(fd_, keys);
    // Keys typed meanwhile are not lost; answers that come late (a slow
    // line) are taken out of the input until the device attributes come.
    probe_pending_ = !probe_.attributes;
    if (!probe_pending_) release_probe_partial(probe_, keys);
    if (!keys.empty()) decoder_.feed(keys, events_);
    if (input_held()) esc_deadline_ = now_ms() + esc_delay_ms_;
    return probe_.colour_255;
}

} // namespace

std::unique_ptr<pc::Presenter> make_terminal_presenter(std::string* why) {
    return make_terminal_presenter_on("/dev/tty", why);
}

std::unique_ptr<pc::Presenter> make_terminal_presenter_on(const char* path, std::string* why) {
    std::string reason;
    if (why == nullptr) why = &reason;
    *why = "no terminal to show the menu on";
    if (live || !path) return nullptr;
    int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const TerminalType type = isatty(fd) ? curses_load(fd) : TerminalType::UNKNOWN;
    if (!isatty(fd) || type != TerminalType::USABLE) {
        if (isatty(fd)) *why = terminal_type_trouble(type, std::getenv("TERM"));
        ::close(fd);
        return nullptr;
    }
    why->clear();
    const char* no_mouse = std::getenv("MENU_MOUSE");
    bool mouse = !(no_mouse && std::strcmp(no_mouse, "0") == 0);
    if (!atexit_registered) atexit_registered = std::atexit(at_exit) == 0;
    auto presenter = std::make_unique<TerminalPresenter>(fd, path, mouse);
    live = presenter.get();
    return presenter;
}

void terminal_reset() {
    if (live) live->close();
    live = nullptr;
}

} // namespace frontend
