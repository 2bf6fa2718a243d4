// Window presenter under SDL's dummy video driver: exact frames read back
// from the renderer, scaling with bars, keys, the mouse and closing.
#include "frontend/window.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "pc/graphics_display.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/presenter.h"

namespace {

using frontend::Picture;

// Gives each test a presenter on the dummy driver and a text frame to show. The frame points into
// cells, so a test edits cells and calls present again without rebuilding the frame. Input is
// pushed onto SDL's queue and takes effect when wait_input handles it; the results are then read
// from the pc keyboard and mouse state.
struct WindowTest : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc::pc_reset();
        std::string error;
        window = frontend::make_window_presenter(frontend::window_host(), &error);
        ASSERT_TRUE(window) << error;
        // The low byte of a cell is the character and the high byte its attribute: 0x20 is a
        // space, 0x1F bright white on blue.
        cells.fill(0x1F20);
        frame.cells = cells.data();
    }
    void TearDown() override {
        // The members outlive TearDown, so the window is closed explicitly while its driver
        // setting and pc state are still in place.
        window.reset();
        unsetenv("SDL_VIDEODRIVER");
        pc::pc_reset();
    }
    // SDL_PushEvent copies the event, so a local one is enough. A key event carries no text; a
    // test that needs the character calls push_text after it, as SDL delivers the two separately.
    void push_key(SDL_Keycode key, std::uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so the text stays terminated
        // even when it is cut.
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    void push_button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Empties the BIOS buffer in order of arrival. A test may also call it just to make room.
    std::vector<std::uint16_t> keys() {
        std::vector<std::uint16_t> out;
        std::uint16_t k;
        while (pc::keyboard_take(&k))
            out.push_back(k);
        return out;
    }
    // The output pixel at a picture pixel through the letterbox.
    static int shown(const Picture& out, const frontend::Letterbox& box, int x, int y) {
        // Rows are stored without padding. In a 1300x1000 output with a 640x480 picture at scale 2
        // the box starts at 10,20, so picture pixel 3,1 is read at column 16 of row 22.
        return out.pixels[static_cast<std::size_t>((box.y + y * box.scale) * out.width + box.x +
                                                   x * box.scale)];
    }
    // Every picture pixel appears box.scale x box.scale times; the bars are black.
    void expect_shown_exactly() {
        Picture out;
        ASSERT_EQ(window->read_back(out), 0);
        const Picture& p = window->picture();
        frontend::Letterbox box = window->letterbox();
        // A shrunk picture has scale 0, which would divide by zero below. A failed assertion
        // leaves this helper only; the calling test goes on.
        ASSERT_GE(box.scale, 1);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                int px = x - box.x, py = y - box.y;
                bool inside = px >= 0 && py >= 0 && px < box.width && py < box.height;
                // Whole division maps a block of output pixels to one picture pixel: at scale 2,
                // offsets 4 and 5 both give 2. Outside the box, colour 0 is wanted.
                int want = inside ? p.pixels[static_cast<std::size_t>(py / box.scale * p.width +
                                                                      px / box.scale)]
                                  : 0;
                ASSERT_EQ(out.pixels[static_cast<std::size_t>(y * out.width + x)], want)
                    << "at " << x << "," << y;
            }
    }

    std::unique_ptr<frontend::WindowPresenter> window;
    std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS> cells{};
    pc::Frame frame{};
};

TEST_F(WindowTest, TextModeIsThePictureBetweenBars) {
    // An "A" in the first cell and a full block in the last one, 24 * 80 + 79 = 1999, make a shift
    // at either corner show.
    cells[0] = 0x4E41;
    cells[24 * 80 + 79] = 0xF0DB;
    window->present(frame);
    ASSERT_EQ(window->picture().height, 400);
    frontend::Letterbox box = window->letterbox();
    // The window is 480 lines high and the picture 400, which leaves 80, split into bars of 40.
    EXPECT_EQ(box.y, 40);
    expect_shown_exactly();
}

TEST_F(WindowTest, GraphicsModeIsPixelExactAtEveryScale) {
    std::vector<std::uint8_t> pixels(640 * 480);
    // Colours run in threes and shift by one on each row, so neighbouring rows differ and a slip
    // of a row or a few columns is caught. Pixel 639 gives 213 % 16 = 5, pixel 640 gives 214 % 16
    // = 6.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i / 3 + i / 640) % 16);
    frame.pixels = pixels.data();
    window->present(frame);
    expect_shown_exactly();
    // Larger: twice, centred; the resize is handled at the next wait.
    SDL_SetWindowSize(window->sdl_window(), 1300, 1000);
    window->wait_input(0);
    EXPECT_EQ(window->letterbox().scale, 2);
    // This pixel was 0. Changing it makes the frame differ from the last one, and the 15 read back
    // below proves that the new frame was drawn.
    pixels[0] = 15;
    window->present(frame);
    expect_shown_exactly();
    Picture out;
    ASSERT_EQ(window->read_back(out), 0);
    EXPECT_EQ(shown(out, window->letterbox(), 0, 0), 15);
}

TEST_F(WindowTest, AnUnchangedFrameIsNotDrawnAgain) {
    window->present(frame);
    // The count is compared with this starting value, so draws made earlier do not matter.
    int drawn = window->frames_drawn();
    window->present(frame);
    EXPECT_EQ(window->frames_drawn(), drawn);
    cells[5] = 0x1F41;
    window->present(frame);
    EXPECT_EQ(window->frames_drawn(), drawn + 1);
}

TEST_F(WindowTest, KeysBecomeBiosWords) {
    window->present(frame);
    push_key(SDLK_F1, KMOD_LSHIFT);
    push_key(SDLK_a, 0); // its text follows
    push_text("a");
    push_key(SDLK_x, KMOD_LALT); // Alt-x: the text X11 also sends is dropped
    push_text("x");
    push_text("\xc3\xa9");
    EXPECT_TRUE(window->wait_input(0));
    // Shift-F1 gives a scan code with no character. The "a" key and its text join into one word,
    // scan code 1E and character 61. Alt-x keeps a zero character and its text adds no word. The
    // two UTF-8 bytes of e-acute, with no key before them, become the single code page 437
    // character 82 with scan code 0.
    EXPECT_EQ(keys(), (std::vector<std::uint16_t>{0x5400, 0x1E61, 0x2D00, 0x0082}));
}

TEST_F(WindowTest, KeysWaitForRoomInTheBiosBuffer) {
    window->present(frame);
    for (int i = 0; i < 20; ++i)
        push_key(SDLK_DOWN, 0);
    // Of the 20 keys, 15 fit. The rest are held back, not lost, and the 5 left arrive at the next
    // wait once keys() has made room.
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::keyboard_count(), pc::KEYBOARD_CAPACITY);
    keys();
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(keys().size(), 5u);
}

TEST_F(WindowTest, PointerGoesThroughTheScaleToDriverUnits) {
    pc::mouse_driver_reset();
    window->present(frame); // text mode: 640x400 at y = 40
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION; // not over the window yet: not reported
    e.motion.x = 320;
    e.motion.y = 240;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window->wait_input(0));
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_ENTER;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so the window event is cleared before the same storage is used for a
    // motion.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 40 + 50;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::mouse_x(), 100);
    // The bar of 40 is taken off first: (90 - 40) / 2 = 25. The horizontal position needs no
    // scaling, as the picture is 640 wide at scale 1.
    EXPECT_EQ(pc::mouse_y(), 25); // 640x200 units: two scan lines a unit
    // A quick click, press and release in one wait: the button stays down
    // until the next wait, however long the program takes to read it.
    push_button(SDL_MOUSEBUTTONDOWN, 16, 40 + 32);
    push_button(SDL_MOUSEBUTTONUP, 16, 40 + 32);
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::mouse_button_state(), 1);
    EXPECT_EQ(pc::mouse_x(), 16);
    EXPECT_EQ(pc::mouse_y(), 16);
    // Real time passes here to show that the release depends on the next wait and not on a timer.
    SDL_Delay(100);
    EXPECT_EQ(pc::mouse_button_state(), 1);
    // No new event was pushed: the held release is itself the input that makes this wait return
    // true.
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::mouse_button_state(), 0);
    // A press and release in separate waits are reported as they come.
    push_button(SDL_MOUSEBUTTONDOWN, 16, 40 + 32);
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::mouse_button_state(), 1);
    push_button(SDL_MOUSEBUTTONUP, 16, 40 + 32);
    EXPECT_TRUE(window->wait_input(0));
    EXPECT_EQ(pc::mouse_button_state(), 0);
    // Nothing is left over from the separate click, so no second release is reported.
    EXPECT_FALSE(window->wait_input(0));
}

// The context is the caller's int, which must outlive the waits that may call this.
void count_close(void* context) {
    ++*static_cast<int*>(context);
}

TEST_F(WindowTest, ClosingTheWindowRunsTheCloseHandler) {
    int closed = 0;
    // With a handler set, closing calls it and the process lives on; without one, as in the next
    // test, closing ends the process.
    window->set_close_handler(count_close, &closed);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    window->wait_input(0);
    EXPECT_EQ(closed, 1);
}

TEST(WindowClose, ClosingEndsTheRunAsSigtermDoes) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The statement runs in a child process, so the signal ends the child and not the test
    // program. The window is made inside it for the same reason. The empty pattern accepts
    // whatever the child prints.
    EXPECT_EXIT(
        {
            std::string error;
            auto w = frontend::make_window_presenter(frontend::window_host(), &error);
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            w->wait_input(-1);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    unsetenv("SDL_VIDEODRIVER");
}

TEST_F(WindowTest, AWaitWithNothingToDoTimesOut) {
    window->present(frame);
    EXPECT_FALSE(window->wait_input(20));
}

// A frozen clock: with it a deadline computed as now plus 0 is itself 0, a value that must not be
// taken for "no deadline".
std::uint64_t tick_zero() {
    return 0;
}

// SDL's tick counter is 0 for the first millisecond: a wait of 0 then only
// looks, and a close request in the queue is still handled.
TEST_F(WindowTest, AWaitAtTickZeroOnlyLooks) {
    window->set_clock(tick_zero);
    window->present(frame);
    EXPECT_FALSE(window->wait_input(0));
    int closed = 0;
    window->set_close_handler(count_close, &closed);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // The close is handled, yet the wait returns false: a close request is not input for the
    // program.
    EXPECT_FALSE(window->wait_input(0));
    EXPECT_EQ(closed, 1);
}

TEST(WindowWait, StepsTowardsTheDeadline) {
    struct Case {
        int timeout_ms;
        std::uint64_t now, deadline;
        int wait_ms;
    };
    // A negative timeout stays -1, a wait without limit. Otherwise the result is the time left, 20
    // - 15 = 5, held between 0 and the timeout. At 25 the deadline of 20 has passed; the times are
    // unsigned, so a plain subtraction would wrap to a huge wait instead of 0.
    const Case cases[] =
        {
            {-1, 0, 0, -1},  {-1, 500, 500, -1}, {0, 0, 0, 0},    {0, 7, 7, 0},
            {20, 0, 20, 20}, {20, 15, 20, 5},    {20, 25, 20, 0}, {55, 1000, 1055, 55},
            {5, 0, 1000, 5}, // never longer than the timeout asked for
        };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::window_wait_ms(c.timeout_ms, c.now, c.deadline), c.wait_ms)
            << c.timeout_ms << " at " << c.now << " to " << c.deadline;
}

TEST(Letterbox, LargestWholeScaleCentred) {
    struct Case {
        int ow, oh, pw, ph;
        frontend::Letterbox box;
    };
    // The scale is the smaller whole quotient of the two sides. For 1920x1080 these are 3 and 2,
    // so 2: the picture is 1280x960 with bars of (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 =
    // 60. When a quotient is 0 the picture is shrunk to fit, and scale 0 marks that no whole scale
    // applies.
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480, 1}},
        {640, 480, 640, 400, {0, 40, 640, 400, 1}},
        {1920, 1080, 640, 480, {320, 60, 1280, 960, 2}},
        {1300, 1000, 640, 400, {10, 100, 1280, 800, 2}},
        {2000, 1500, 640, 480, {40, 30, 1920, 1440, 3}},
        {320, 480, 640, 480, {0, 120, 320, 240, 0}}, // too small: shrunk, aspect kept
        {640, 240, 640, 480, {160, 0, 320, 240, 0}},
    };
    for (const Case& c : cases) {
        frontend::Letterbox b = frontend::letterbox_for(c.ow, c.oh, c.pw, c.ph);
        SCOPED_TRACE(std::to_string(c.ow) + "x" + std::to_string(c.oh));
        EXPECT_EQ(b.x, c.box.x);
        EXPECT_EQ(b.y, c.box.y);
        EXPECT_EQ(b.width, c.box.width);
        EXPECT_EQ(b.height, c.box.height);
        EXPECT_EQ(b.scale, c.box.scale);
    }
}

TEST(Display, AvailableOnlyWithADisplayAndAScreenDriver) {
    struct Case {
        const char *display, *wayland, *driver;
        bool available;
    };
    // An empty DISPLAY counts as none, and either display variable is enough. A driver that shows
    // nothing on a screen, dummy or offscreen, makes the answer false even with a display set.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},    {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true}, {"", nullptr, nullptr, false},
        {":0", nullptr, "dummy", false},       {":0", nullptr, "offscreen", false},
        {":0", nullptr, "x11", true},
    };
    // Copies the value, since later setenv calls may invalidate the pointer, and keeps an unset
    // variable distinct from an empty one.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    // Each case overwrites all three variables, so they are saved before the loop. The loop uses
    // EXPECT, not ASSERT, so a failing case still reaches the restoring lines.
    auto d = keep("DISPLAY"), w = keep("WAYLAND_DISPLAY"), s = keep("SDL_VIDEODRIVER");
    for (const Case& c : cases) {
        put("DISPLAY", c.display);
        put("WAYLAND_DISPLAY", c.wayland);
        put("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(frontend::display_available(), c.available)
            << (c.display ? c.display : "-") << " " << (c.driver ? c.driver : "-");
    }
    put("DISPLAY", d ? d->c_str() : nullptr);
    put("WAYLAND_DISPLAY", w ? w->c_str() : nullptr);
    put("SDL_VIDEODRIVER", s ? s->c_str() : nullptr);
}

TEST(Window, NoDisplayGivesAReasonNotAWindow) {
    const char* d = std::getenv("DISPLAY");
    std::string display = d ? d : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A dummy driver left in the environment would let the window open without a display.
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    auto w = frontend::make_window_presenter(frontend::window_host(), &error);
    EXPECT_FALSE(w);
    EXPECT_FALSE(error.empty());
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
