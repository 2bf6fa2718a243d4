// Whole runs in graphics mode: the pixels of frames, shadows, titles,
// highlight and message boxes at cell geometry, images put back exactly,
// the pointer over the shown page, teardown, and the set-up exit codes.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "gx/kit.h"
#include "gx/mouse.h"
#include "gx/virtual_buffer.h"
#include "menu_fixture.h"
#include "pc/graphics_display.h"
#include "pc/memory.h"
#include "pc/mouse.h"

namespace {

constexpr int W = pc::GRAPHICS_WIDTH;
constexpr int H = pc::GRAPHICS_HEIGHT;

// One presented frame with pixels, and what the pointer and page showed then.
struct Shot {
    std::vector<std::uint8_t> pixels; // as presented (pointer included)
    std::vector<std::uint8_t> page;   // the shown page alone
    std::array<std::uint16_t, 2000> cells;
    int mouse_x, mouse_y;
};

// The headless presenter, keeping every frame that has pixels.
class CapturingPresenter : public frontend::HeadlessPresenter {
  public:
    using HeadlessPresenter::HeadlessPresenter;
    void present(const pc::Frame& frame) override {
        if (!frame.pixels) {
            text_frames.emplace_back(frame.cells, frame.cells + 2000);
        } else {
            Shot s;
            s.pixels.assign(frame.pixels, frame.pixels + W * H);
            const std::uint8_t* page = pc::display_page(pc::display_shown_page());
            s.page.assign(page, page + W * H);
            std::copy(frame.cells, frame.cells + 2000, s.cells.begin());
            s.mouse_x = pc::mouse_x();
            s.mouse_y = pc::mouse_y();
            shots.push_back(std::move(s));
        }
        HeadlessPresenter::present(frame);
    }
    std::vector<Shot> shots;
    std::vector<std::vector<std::uint16_t>> text_frames; // frames before graphics mode
};

class GraphicsRun : public ProgramTest {
  protected:
    std::unique_ptr<frontend::HeadlessPresenter>
    make_presenter(const frontend::HeadlessOptions& o) override {
        auto p = std::make_unique<CapturingPresenter>(o);
        capture_ = p.get();
        return p;
    }
    int run_graphics(const std::string& keys, std::vector<std::string> options = {"-g"},
                     bool real_boxes = false) {
        return run(keys, std::move(options), real_boxes);
    }
    const std::vector<Shot>& shots() const { return capture_->shots; }
    // The first frame whose shadow text shows the text at (row, col).
    const Shot* shot_with(const std::string& text, int row, int col) const {
        for (const Shot& s : shots()) {
            bool match = true;
            for (std::size_t i = 0; i < text.size() && match; ++i)
                match = (s.cells[static_cast<std::size_t>(row * 80 + col) + i] & 0xFF) ==
                        static_cast<unsigned char>(text[i]);
            if (match) return &s;
        }
        return nullptr;
    }
    CapturingPresenter* capture_ = nullptr;
};

std::uint8_t px(const Shot& s, int x, int y) {
    return s.page[static_cast<std::size_t>(y * W + x)];
}

// Every pixel of cell (row, col) is the ROM glyph of c in the attribute's colours.
::testing::AssertionResult cell_shows(const Shot& s, int row, int col, unsigned char c,
                                      std::uint8_t attr) {
    const std::uint8_t* glyph = pc::rom_font_8x16() + c * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            int want = (glyph[y] & (0x80 >> x)) ? attr & 15 : attr >> 4;
            int got = px(s, col * 8 + x, row * 16 + y);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "cell (" << row << "," << col << ") pixel (" << x << "," << y << ") is "
                       << got << ", want " << want << " for '" << c << "'";
        }
    return ::testing::AssertionSuccess();
}

// A menu filling the screen in white and, on it, a framed menu with shadow.
constexpr const char* TWO_MENUS =
    "menu back at 0,0 dims 25,80 background white textcolor black name Back\n"
    "item &Open menu front\n"
    "item Quit return 3\n"
    "menu front at 5,10 dims 6,20 border double shadow background blue textcolor yellow "
    "name Title\n"
    "item Alpha return 1\n"
    "item Beta return 2\n";

TEST_F(GraphicsRun, FrameShadowTitleAndHighlightAtCellGeometry) {
    definition(TWO_MENUS);
    // Beta's return 2 closes the front menu; the back menu then ends on Esc.
    EXPECT_EQ(run_graphics("{Enter}{wait}{Down}{wait}{Enter}"), 0);
    const Shot* s = shot_with("Title", 5, 18);
    ASSERT_NE(s, nullptr);
    // The frame: a solid yellow outline on the cell rectangle, filled blue.
    const int x1 = 10 * 8, y1 = 5 * 16, x2 = 30 * 8 - 1, y2 = 11 * 16 - 1;
    for (int x : {x1, x1 + 4, x1 + 100, x2}) {
        EXPECT_EQ(px(*s, x, y2), 14) << x;
        EXPECT_EQ(px(*s, x, y1), x >= 18 * 8 && x < 23 * 8 ? 1 : 14)
            << x; // the title covers the line
    }
    for (int y : {y1, y1 + 7, y2})
        EXPECT_EQ(px(*s, x1, y), 14) << y;
    EXPECT_EQ(px(*s, x1 + 1, y2 - 1), 1);
    EXPECT_EQ(px(*s, x2 - 1, y2 - 1), 1);
    // Title "Title" centred on the top row: col 10 + 20/2 - 5/2 = 18.
    const char* title = "Title";
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(cell_shows(*s, 5, 18 + i, title[i], 0x1E));
    // The shadow: one column right and one row below, black over the white back menu.
    for (int y = 6 * 16; y < 11 * 16; y += 5)
        EXPECT_EQ(px(*s, 30 * 8 + 3, y), 0) << y;
    EXPECT_EQ(px(*s, 11 * 8, 11 * 16 + 3), 0);
    EXPECT_EQ(px(*s, 31 * 8 + 3, 8 * 16), 7); // beyond the shadow: the back menu
    EXPECT_EQ(px(*s, 10 * 8 + 3, 11 * 16 + 3), 7);
    // The first item highlighted (colours swapped), the second plain.
    EXPECT_TRUE(cell_shows(*s, 6, 12, 'A', 0xE1));
    EXPECT_TRUE(cell_shows(*s, 7, 12, 'B', 0x1E));
    // After Down the highlight has moved.
    const Shot* moved_shot = nullptr;
    for (const Shot& shot : shots())
        if ((shot.cells[7 * 80 + 12] >> 8) == 0xE1) moved_shot = &shot;
    ASSERT_NE(moved_shot, nullptr);
    const Shot& moved = *moved_shot;
    EXPECT_TRUE(cell_shows(moved, 6, 12, 'A', 0x1E));
    EXPECT_TRUE(cell_shows(moved, 7, 12, 'B', 0xE1));
    // The back menu's highlighted Open: 0x70 swapped is 0x07, the marked
    // letter 0x07 ^ 0xF8 = 0xFF (white on bright white: all sixteen backgrounds).
    EXPECT_TRUE(cell_shows(moved, 1, 2, 'O', 0xFF));
    EXPECT_TRUE(cell_shows(moved, 1, 3, 'p', 0x07));
}

TEST_F(GraphicsRun, ClosingAMenuPutsThePixelsBackExactly) {
    definition(TWO_MENUS + std::string("item Back return 1\n"));
    for (const char* page1 : {"", "-o"}) {
        SCOPED_TRACE(page1);
        reset_run_state_for_next_case();
        std::vector<std::string> options = {"-g"};
        if (*page1) options.push_back(page1);
        // Open the front menu, then Back (third item) closes it; Quit ends.
        EXPECT_EQ(run_graphics("{wait}{Enter}{wait}{Down*2}{Enter}{wait}{Down}{Enter}", options),
                  3);
        const Shot* before = shot_with("Back", 0, 38);
        ASSERT_NE(before, nullptr);
        ASSERT_GE(shots().size(), 3u);
        const Shot& after = shots()[shots().size() - 1];
        // Only the highlight in the back menu differs: compare outside its first two rows.
        int differing = 0;
        for (int y = 3 * 16; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differing += px(*before, x, y) != px(after, x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(pc::display_shown_page(), 0);
    }
}

TEST_F(GraphicsRun, BlankFramesDrawTheOutlineOnly) {
    definition("menu back at 0,0 dims 25,80 background white textcolor black\n"
               "item Open menu front\n"
               "item Quit return 3\n"
               "menu front at 5,10 dims 6,20 border blank single background blue textcolor red\n"
               "item Alpha return 1\n"
               "item Beta return 2\n");
    EXPECT_EQ(run_graphics("{Enter}{wait}{Enter}"), 0);
    const Shot* s = shot_with("Alpha", 6, 12);
    ASSERT_NE(s, nullptr);
    // Dashed: four pixels drawn, four left as they were (the white back menu).
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px(*s, 80 + i, 80), i < 4 ? 4 : 7) << i;
    // The interior keeps what was under it, outside the item texts.
    EXPECT_EQ(px(*s, 25 * 8, 9 * 16 + 8), 7);
}

// Frames wholly right or left of the 640-pixel screen, or far larger than
// it, run as in text mode: the parts on the screen are drawn, nothing else.
TEST_F(GraphicsRun, FramesOffTheScreenDrawNothingThere) {
    definition("menu main at 2,85 dims 5,20 name Off\n"
               "item Alpha return 1\n"
               "box at 2,90 dims 3,5\n"
               "box at 2,-20 dims 3,5\n"
               "box at -32768,-32768 dims 32767,32767 border blank\n"
               "menu inside at 3,3 dims 4,10\n"
               "item Beta return 2\n"
               "item Gamma return 3\n"
               "box at 1,-20 dims 3,5\n"
               "box at 1,90 dims 3,5\n");
    EXPECT_EQ(run_graphics("{wait}{Enter}"), 1);
    reset_run_state_for_next_case();
    EXPECT_EQ(run_graphics("{wait}{Enter}", {"-g", "inside"}), 2);
    const Shot* s = shot_with("Beta", 4, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(cell_shows(*s, 4, 5, 'B', 0x70)); // highlighted in the default colours
}

TEST_F(GraphicsRun, MessageBoxIsARedFramedWindow) {
    definition("menu m at 2,2 dims 5,20\nitem Go menu nosuch\nitem Quit return 3\n");
    EXPECT_EQ(run_graphics("{Enter}{wait}{Esc}{Down}{Enter}", {"-g"}, true), 3);
    const Shot* box = nullptr;
    for (const Shot& s : shots())
        for (int i = 0; i < 2000 && !box; ++i)
            if ((s.cells[static_cast<std::size_t>(i)] >> 8) == 0x4F) box = &s;
    ASSERT_NE(box, nullptr);
    // Find the box's top-left frame cell in the text image and check its pixels.
    int first = 0;
    while ((box->cells[static_cast<std::size_t>(first)] >> 8) != 0x4F)
        ++first;
    const int row = first / 80, col = first % 80;
    EXPECT_EQ(px(*box, col * 8, row * 16), 15);
    EXPECT_EQ(px(*box, col * 8 + 3, row * 16 + 3), 4);
    EXPECT_EQ(px(*box, col * 8 + 20, row * 16), 15);
}

TEST_F(GraphicsRun, PointerIsOverTheFrameOnlyWithTheMouse) {
    definition(TWO_MENUS);
    EXPECT_EQ(run_graphics("{wait}{Down}{Enter}"), 3);
    ASSERT_FALSE(shots().empty());
    const Shot& s = shots().front();
    // The arrow: its edge at the hot spot, its body below and right of it.
    auto at = [&](int dx, int dy) {
        return s.pixels[static_cast<std::size_t>((s.mouse_y + dy) * W + s.mouse_x + dx)];
    };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 2), 15);
    EXPECT_EQ(at(1, 5), 15);
    // The page under it has no pointer in it.
    EXPECT_NE(s.pixels, s.page);
    // -m switches the mouse back off: the frame is the page.
    reset_run_state_for_next_case();
    EXPECT_EQ(run_graphics("{wait}{Down}{Enter}", {"-g", "-m"}), 3);
    ASSERT_FALSE(shots().empty());
    EXPECT_EQ(shots().front().pixels, shots().front().page);
}

TEST_F(GraphicsRun, TeardownReleasesTheKitAndLeavesTextMode) {
    definition(TWO_MENUS);
    const std::size_t blocks = pc::heap_blocks_in_use();
    EXPECT_EQ(run_graphics("{Enter}{wait}{Enter}", {"-g", "-o"}), 0);
    EXPECT_FALSE(pc::display_graphics());
    EXPECT_EQ(gx::vb_count(), 0);
    EXPECT_NE(gx::disk_manager_query(), gx::GX_SUCCESS);
    EXPECT_FALSE(gx::mouse_pointer_shown());
    EXPECT_EQ(pc::display_text_cells(), 0u);
    EXPECT_LE(pc::heap_blocks_in_use(), blocks);
    // A later text-mode run in the same process is not affected.
    reset_run_state_for_next_case();
    EXPECT_EQ(run_graphics("{Enter}{wait}{Enter}", {}), 0);
    EXPECT_TRUE(shots().empty());
}

TEST_F(GraphicsRun, SetupFailuresGiveTheirExitCodes) {
    definition(TWO_MENUS);
    struct Case {
        const char* name;
        void (*inject)();
        const char* page1;
        int code;
        const char* message;
    } cases[] = {
        {"text page 0", [] { pc::heap_inject_failure(4000, 1); }, "", 5,
         "error: no memory for text page 0.\n"},
        {"text page 1", [] { pc::heap_inject_failure(4000, 2); }, "-o", 6,
         "error: no memory for text page 1.\n"},
        {"buffer 0", [] { gx::inject_fault(gx::KitFault::BUFFER_CREATE, 1); }, "", 7,
         "error: no memory for virtual buffer 0.\n"},
        {"buffer 1", [] { gx::inject_fault(gx::KitFault::BUFFER_CREATE, 2); }, "-o", 8,
         "error: no memory for virtual buffer 1.\n"},
        {"disk manager", [] { gx::inject_fault(gx::KitFault::DISK_MANAGER); }, "", 9,
         "error: failure installing disk manager.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_run_state_for_next_case();
        c.inject();
        std::vector<std::string> options = {"-g"};
        if (*c.page1) options.push_back(c.page1);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_graphics("{Enter}", options), c.code);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(GraphicsRun, NoKitBufferForAMenuIsReported) {
    definition(TWO_MENUS);
    // Buffer 0 is the first create, the status box's image the second, the
    // back menu's the third.
    gx::inject_fault(gx::KitFault::BUFFER_CREATE, 3);
    run_graphics("{Enter}{wait}{Enter}");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "warning: no memory for screen virtual buffer");
}

} // namespace

namespace {

TEST_F(GraphicsRun, MouseClickChoosesAnItemOnTheGraphicsScreen) {
    definition(TWO_MENUS);
    // Mouse only (-k): Open opens the front menu, Beta's return 2 closes it,
    // Quit ends with 3; cells are 16 pixel rows high on this screen.
    EXPECT_EQ(run_graphics("{wait}{Click 1,3}{wait}{Click 7,13}{wait}{Click 2,3}", {"-g", "-k"}),
              3);
    EXPECT_NE(shot_with("Beta", 7, 12), nullptr);
    // The same with the keyboard polled as well.
    for (const char* keys : {"{Click 1,3}{Click 7,13}{Click 2,3}",
                             "{wait}{Click 1,3}{wait}{Click 7,13}{wait}{Click 2,3}"}) {
        SCOPED_TRACE(keys);
        reset_run_state_for_next_case();
        definition(TWO_MENUS);
        EXPECT_EQ(run_graphics(keys, {"-g"}), 3);
    }
}

} // namespace

namespace {

// A definition file's error comes before the graphics set-up: its message
// box is drawn in text mode, readable, and the run goes on in graphics mode.
TEST_F(GraphicsRun, MessageBoxBeforeTheSetupIsShownInTextMode) {
    definition(std::string("set x type wrongtype 1\n") + TWO_MENUS);
    EXPECT_EQ(run_graphics("{Enter}{wait}{Down}{Enter}", {"-g"}, true), 3);
    ASSERT_FALSE(capture_->text_frames.empty());
    std::string text;
    for (std::uint16_t cell : capture_->text_frames.front())
        text.push_back(static_cast<char>(cell & 0xFF));
    EXPECT_NE(text.find("error: unknown variable type"), std::string::npos);
    EXPECT_FALSE(shots().empty());
}

} // namespace
