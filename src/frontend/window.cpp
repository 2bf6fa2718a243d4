// Window presenter: the virtual PC's screen in an SDL2 window.
#include "frontend/window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/sdl_keys.h"
#include "pc/keyboard.h"

namespace frontend {

namespace {

constexpr const char* WINDOW_TITLE = "menu";

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The window's first size: the largest whole scale of 640x480 that fits the
// desktop's usable area, at least 1.
void initial_size(int* width, int* height) {
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        Letterbox box =
            letterbox_for(usable.w, usable.h - 40, PICTURE_WIDTH, GRAPHICS_PICTURE_HEIGHT);
        if (box.scale > 1) scale = box.scale;
    }
    *width = PICTURE_WIDTH * scale;
    *height = GRAPHICS_PICTURE_HEIGHT * scale;
}

int mouse_button_bit(std::uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// Standard error to /dev/null for a while; gives the saved descriptor (or -1).
int quiet_stderr() {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    return saved;
}

void restore_stderr(int saved) {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
}

void default_close(void*) {
    raise(SIGTERM);
}

} // namespace

Letterbox letterbox_for(int output_width, int output_height, int picture_width,
                        int picture_height) {
    Letterbox box{0, 0, output_width, output_height, 0};
    if (picture_width <= 0 || picture_height <= 0 || output_width <= 0 || output_height <= 0)
        return box;
    int sx = output_width / picture_width, sy = output_height / picture_height;
    int scale = sx < sy ? sx : sy;
    if (scale >= 1) {
        box.width = picture_width * scale;
        box.height = picture_height * scale;
        box.scale = scale;
    } else if (static_cast<long>(output_width) * picture_height <
               static_cast<long>(output_height) * picture_width) {
        box.width = output_width;
        box.height =
            static_cast<int>(static_cast<long>(picture_height) * output_width / picture_width);
    } else {
        box.height = output_height;
        box.width =
            static_cast<int>(static_cast<long>(picture_width) * output_height / picture_height);
    }
    box.x = (output_width - box.width) / 2;
    box.y = (output_height - box.height) / 2;
    return box;
}

int window_wait_ms(int timeout_ms, std::uint64_t now_ms, std::uint64_t deadline_ms) {
    if (timeout_ms < 0) return -1;
    if (now_ms >= deadline_ms) return 0;
    std::uint64_t left = deadline_ms - now_ms;
    return left > static_cast<std::uint64_t>(timeout_ms) ? timeout_ms : static_cast<int>(left);
}

std::unique_ptr<WindowPresenter> make_window_presenter(const WindowHost& host, std::string* error) {
    std::unique_ptr<WindowPresenter> w(new WindowPresenter(host));
    if (w->open(error) != 0) return nullptr;
    return w;
}

int WindowPresenter::open(std::string* error) {
    // Without a display SDL is not even started: its probing of the drivers
    // prints messages of its own. A driver asked for by name (tests) is tried.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!(asked && *asked) && !display_available()) {
        if (error) *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return -1;
    }
    // Nearest-pixel scaling keeps every pixel a sharp square.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The software renderer: a 16-colour 640x480 picture needs no graphics
    // driver (with its threads), and its scaling is exact.
    // (SDL_RENDER_DRIVER in the environment still decides.)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Only the drivers of the displays named, so that SDL never falls back to
    // an invisible one.
    if (!(asked && *asked))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, set("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    // The display libraries print their own complaints on standard error
    // (no authorisation, no runtime directory); the one line about it is ours.
    int saved_stderr = quiet_stderr();
    int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    restore_stderr(saved_stderr);
    if (started != 0) {
        if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return -1;
    }
    video_started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (names_screenless_driver(driver) && !(asked && driver && std::strcmp(asked, driver) == 0)) {
        if (error) *error = std::string("no display (SDL chose its driver ") + driver + ")";
        return -1;
    }
    int width, height;
    initial_size(&width, &height);
    saved_stderr = quiet_stderr();
    window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    restore_stderr(saved_stderr);
    if (!window_ || !renderer_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return -1;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    // A window opened at the first frame finds the driver attached already
    // (by the presenter choice); MENU_MOUSE=0 asks for none at all.
    if (!host_.mouse_driver_present() && mouse_wanted()) {
        host_.mouse_attach(3);
        mouse_attached_ = true;
    }
    return 0;
}

WindowPresenter::~WindowPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Nothing else of SDL in use: all of it goes (its hints too), so
        // nothing of it is left behind when the module is unloaded.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    if (mouse_attached_) host_.mouse_attach(0);
}

void WindowPresenter::set_clock(Clock now_ms) {
    now_ms_ = now_ms ? now_ms : SDL_GetTicks64;
}

void WindowPresenter::set_close_handler(CloseHandler handler, void* context) {
    on_close_ = handler;
    close_context_ = context;
}

Letterbox WindowPresenter::letterbox() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return letterbox_for(w, h, picture_.width, picture_.height);
}

void WindowPresenter::present(const pc::Frame& frame) {
    Picture next;
    host_.picture_from_frame(frame, next);
    bool graphics = frame.pixels != nullptr;
    if (graphics != graphics_ || frames_drawn_ == 0)
        SDL_ShowCursor(graphics ? SDL_DISABLE : SDL_ENABLE); // graphics mode draws its own
    graphics_ = graphics;
    if (frames_drawn_ > 0 && next.width == picture_.width && next.height == picture_.height &&
        next.pixels == picture_.pixels)
        return; // nothing changed: nothing to draw
    picture_ = std::move(next);
    draw();
}

void WindowPresenter::draw() {
    if (picture_.width == 0) return;
    if (!texture_ || texture_height_ != picture_.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, picture_.width, picture_.height);
        texture_height_ = picture_.height;
        if (!texture_) return;
    }
    argb_.resize(picture_.pixels.size());
    for (std::size_t i = 0; i < picture_.pixels.size(); ++i)
        argb_[i] = host_.picture_argb(picture_.pixels[i]);
    SDL_UpdateTexture(texture_, nullptr, argb_.data(),
                      picture_.width * static_cast<int>(sizeof(std::uint32_t)));
    Letterbox box = letterbox();
    SDL_Rect dst{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    ++frames_drawn_;
}

int WindowPresenter::read_back(Picture& out) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return -1;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                             w * static_cast<int>(sizeof(std::uint32_t))) != 0)
        return -1;
    out.width = w;
    out.height = h;
    out.pixels.resize(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        int colour = host_.picture_colour(argb[i]);
        if (colour < 0) return -1;
        out.pixels[i] = static_cast<std::uint8_t>(colour);
    }
    return 0;
}

// ---- Input ----

void WindowPresenter::report_pointer(int window_x, int window_y) {
    if (picture_.width == 0) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ww <= 0 || wh <= 0) return;
    // Window points to output pixels (they differ on a high-density screen), then through the box.
    long ox = static_cast<long>(window_x) * ow / ww, oy = static_cast<long>(window_y) * oh / wh;
    Letterbox box = letterbox();
    if (box.width <= 0 || box.height <= 0) return;
    long px = (ox - box.x) * picture_.width / box.width;
    long py = (oy - box.y) * picture_.height / box.height;
    px = px < 0 ? 0 : px >= picture_.width ? picture_.width - 1 : px;
    py = py < 0 ? 0 : py >= picture_.height ? picture_.height - 1 : py;
    pointer_x_ = static_cast<int>(px);
    // Text mode's driver units are 640x200: 8 a cell, two scan lines a unit.
    pointer_y_ = static_cast<int>(graphics_ ? py : py / 2);
}

// Handles one event; true when it gave the PC input.
bool WindowPresenter::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        if (on_close_)
            on_close_(close_context_);
        else
            default_close(nullptr);
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED)
            draw();
        if (event.window.event == SDL_WINDOWEVENT_ENTER) pointer_inside_ = true;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_inside_ = false;
        return false;
    case SDL_KEYDOWN: {
        std::uint16_t word = sdl_key_word(event.key.keysym.sym, event.key.keysym.mod);
        text_follows_key_ = word != 0;
        if (word == 0) return false;
        keys_.push_back(word);
        return true;
    }
    case SDL_TEXTINPUT: {
        if (text_follows_key_) { // the text of a key already given as a word (Alt-x, keypad)
            text_follows_key_ = false;
            return false;
        }
        std::string_view text = event.text.text;
        std::size_t used = 0;
        bool any = false;
        while (!text.empty()) {
            std::uint16_t word = text_key_word(text, &used);
            if (used == 0) break;
            if (word) keys_.push_back(word);
            any = any || word != 0;
            text.remove_prefix(used);
        }
        return any;
    }
    case SDL_MOUSEMOTION:
        // Only motion of the pointer over the window (SDL also makes up a
        // motion to the window's centre when it opens), or dragged with a button.
        if (!pointer_inside_ && event.motion.state == 0) return false;
        report_pointer(event.motion.x, event.motion.y);
        host_.mouse_report(pointer_x_, pointer_y_, buttons_);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        report_pointer(event.button.x, event.button.y);
        int bit = mouse_button_bit(event.button.button);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            buttons_ |= bit;
            pressed_in_wait_ |= bit;
            held_releases_ &= ~bit;
        } else if (pressed_in_wait_ & bit) {
            // A quick click, press and release in one wait: the program
            // reads the button state, not the presses, so the button stays
            // down until the next wait.
            held_releases_ |= bit;
            return true;
        } else {
            buttons_ &= ~bit;
        }
        host_.mouse_report(pointer_x_, pointer_y_, buttons_);
        return true;
    }
    default: return false;
    }
}

// Hands over the keys that wait, as far as the BIOS buffer has room.
bool WindowPresenter::deliver_pending() {
    bool delivered = false;
    while (!keys_.empty() && host_.keyboard_count() < pc::KEYBOARD_CAPACITY) {
        host_.keyboard_push(keys_.front());
        keys_.pop_front();
        delivered = true;
    }
    return delivered;
}

bool WindowPresenter::wait_input(int timeout_ms) {
    pressed_in_wait_ = 0;
    // A held release comes at the next wait: the program has read the
    // buttons in between (a key poll does not idle past an unread change).
    bool released = held_releases_ != 0;
    if (released) {
        buttons_ &= ~held_releases_;
        held_releases_ = 0;
        host_.mouse_report(pointer_x_, pointer_y_, buttons_);
    }
    if (deliver_pending() || released) return true;
    const Uint64 deadline = now_ms_() + static_cast<Uint64>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        const int wait_ms = window_wait_ms(timeout_ms, now_ms_(), deadline);
        SDL_Event event;
        int got = wait_ms < 0   ? SDL_WaitEvent(&event)
                  : wait_ms > 0 ? SDL_WaitEventTimeout(&event, wait_ms)
                                : SDL_PollEvent(&event);
        bool any = false;
        if (got) {
            any = handle(event);
            while (SDL_PollEvent(&event))
                any = handle(event) || any;
        }
        deliver_pending();
        if (any) return true;
        if (!got && wait_ms >= 0 && now_ms_() >= deadline) return false;
        if (!got && wait_ms < 0) return false; // SDL cannot wait
    }
}

} // namespace frontend
