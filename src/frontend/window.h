// Window presenter: the virtual PC's screen in an SDL2 window, keys and the
// mouse from it.
//
// Both modes are drawn from the picture of the frame (picture.h): graphics
// mode pixel for pixel, text mode with the ROM font. The picture is shown at
// the largest whole-number scale that fits the window, centred on black bars
// (a window smaller than the picture gets it shrunk to fit). Keys go through
// the SDL key table (sdl_keys.h), pointer positions back through the scale to
// driver units. The presenter waits in SDL_WaitEventTimeout with the PC's
// timeout, so an idle menu costs no wake-ups. Closing the window ends the run
// as SIGTERM does.
//
// This unit is built into the window module (window_module.h), with SDL2:
// it reaches the PC only through the host record it is given.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "frontend/display_env.h"
#include "frontend/picture.h"
#include "frontend/window_module.h"
#include "pc/presenter.h"

namespace frontend {

// Where a picture goes in an output of the given size: the largest whole
// scale that fits, centred; when even scale 1 does not fit, the picture
// shrunk to fit with its aspect kept (scale 0 then).
struct Letterbox {
    int x, y, width, height;
    int scale;
};
Letterbox letterbox_for(int output_width, int output_height, int picture_width, int picture_height);

// How long one step of a wait sleeps: -1 for ever (a negative timeout),
// else the milliseconds from now_ms to deadline_ms, 0 when it has passed
// (only look at what is there). SDL's tick counter starts at 0, so no tick
// value stands for "no deadline".
int window_wait_ms(int timeout_ms, std::uint64_t now_ms, std::uint64_t deadline_ms);

class WindowPresenter : public pc::Presenter {
  public:
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    void present(const pc::Frame& frame) override;
    bool wait_input(int timeout_ms) override;

    // Runs when the window is closed, instead of the default (the window is
    // removed and SIGTERM raised).
    using CloseHandler = void (*)(void* context);
    void set_close_handler(CloseHandler handler, void* context);

    // The clock of the waits, in milliseconds (nullptr: SDL's ticks); tests
    // hold it still, at 0 as SDL's counter is when it starts.
    using Clock = std::uint64_t (*)();
    void set_clock(Clock now_ms);

    // What the window shows now, read back from the renderer: the whole
    // output as colour numbers (the bars are black, 0). 0, or -1 when it
    // cannot be read or holds a colour outside the palette.
    int read_back(Picture& out);
    // The picture last presented and where it is shown.
    const Picture& picture() const { return picture_; }
    Letterbox letterbox() const;
    int frames_drawn() const { return frames_drawn_; }
    SDL_Window* sdl_window() const { return window_; }

  private:
    friend std::unique_ptr<WindowPresenter> make_window_presenter(const WindowHost& host,
                                                                  std::string* error);
    explicit WindowPresenter(const WindowHost& host) : host_(host) {}
    int open(std::string* error);
    void draw();
    bool handle(const SDL_Event& event);
    bool deliver_pending();
    void report_pointer(int window_x, int window_y);

    const WindowHost& host_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_height_ = 0;
    bool video_started_ = false;
    bool mouse_attached_ = false;
    Picture picture_;
    std::vector<std::uint32_t> argb_;
    int frames_drawn_ = 0;
    bool graphics_ = false;
    bool text_follows_key_ = false;  // a key press gave a word: drop the text that follows it
    std::deque<std::uint16_t> keys_; // keys waiting for room in the BIOS buffer
    int pointer_x_ = 0, pointer_y_ = 0, buttons_ = 0;
    bool pointer_inside_ = false; // the pointer is over the window
    int pressed_in_wait_ = 0;     // buttons that went down in the current wait
    int held_releases_ = 0;       // buttons released in the wait of their press: up at the next
    CloseHandler on_close_ = nullptr;
    Clock now_ms_ = SDL_GetTicks64;
    void* close_context_ = nullptr;
};

// Opens a window (shown at once, blank until the first frame), or gives null
// with *error saying why: SDL's video could not start, or it has no display
// (SDL picks an invisible driver when there is none, unless SDL_VIDEODRIVER
// asks for it by name, as tests do with "dummy"). The host record must
// outlive the presenter.
std::unique_ptr<WindowPresenter> make_window_presenter(const WindowHost& host, std::string* error);

} // namespace frontend
