// The graphics kit: virtual buffers and the disk manager, pixel copies,
// rectangles, ROM fonts and text, the mouse pointer, injected failures.
#include <gtest/gtest.h>

#include <string>

#include "gx/graphics.h"
#include "gx/kit.h"
#include "gx/mouse.h"
#include "gx/text.h"
#include "gx/virtual_buffer.h"
#include "pc/graphics_display.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/presenter.h"

namespace {

using namespace gx;

constexpr int W = pc::GRAPHICS_WIDTH;
constexpr int H = pc::GRAPHICS_HEIGHT;

struct Kit : ::testing::Test {
    void SetUp() override {
        pc::pc_reset();
        kit_reset();
        // The type must be selected before display_on, which otherwise returns GX_BAD_DISPLAY.
        // ASSERT here keeps the test body from running without a graphics page.
        ASSERT_EQ(select_display(DISPLAY_VGA_640X480X16), GX_SUCCESS);
        ASSERT_EQ(display_on(true), GX_SUCCESS);
    }
    void TearDown() override {
        kit_reset();
        pc::pc_reset();
    }
    // Reads the page being drawn, one byte a pixel, not the frame that is shown; the pointer test
    // depends on that difference.
    static std::uint8_t px(int x, int y) { return drawing_surface()[y * W + x]; }
    // A row of pixels as digits (colour numbers in hex).
    static std::string row(int x, int y, int n) {
        std::string s;
        // Colours must be 0 to 15, as each one indexes the digit string.
        for (int i = 0; i < n; ++i)
            s += "0123456789ABCDEF"[px(x + i, y)];
        return s;
    }
    // Only reserves the memory. It becomes a buffer when vb_create succeeds; until then vb_destroy
    // refuses it.
    static pc::FarPtr descriptor() { return pc::heap_alloc(DESCRIPTOR_BYTES); }
};

TEST_F(Kit, VirtualBuffersNeedTheDiskManagerForTheirMemoryKind) {
    pc::FarPtr d = descriptor();
    EXPECT_EQ(disk_manager_query(), GX_NOT_INSTALLED);
    EXPECT_EQ(vb_create(d, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_NOT_INSTALLED);
    ASSERT_EQ(disk_manager_install("."), GX_SUCCESS);
    EXPECT_EQ(disk_manager_query(), GX_SUCCESS);
    EXPECT_STREQ(disk_manager_directory(), ".");
    ASSERT_EQ(vb_create(d, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    EXPECT_EQ(pc::peek8(d), 'G');
    int w = 0, h = 0;
    EXPECT_EQ(vb_size(d, &w, &h), GX_SUCCESS);
    EXPECT_EQ(w * h, W * H);
    EXPECT_EQ(vb_count(), 1);
    EXPECT_EQ(vb_destroy(d), GX_SUCCESS);
    EXPECT_EQ(vb_count(), 0);
    EXPECT_EQ(vb_store_bytes(), 0u);
    // A destroyed or never-made descriptor is refused, not followed.
    EXPECT_EQ(vb_destroy(d), GX_BAD_DESCRIPTOR);
    EXPECT_EQ(vb_destroy(descriptor()), GX_BAD_DESCRIPTOR);
    EXPECT_EQ(disk_manager_remove(), GX_SUCCESS);
    EXPECT_EQ(disk_manager_remove(), GX_NOT_INSTALLED);
}

TEST_F(Kit, BufferCreateRefusesBadArguments) {
    // Installed first, or the calls below could fail with GX_NOT_INSTALLED instead of the code
    // under test.
    disk_manager_install(".");
    pc::FarPtr d = descriptor();
    struct Case {
        pc::FarPtr desc;
        int kind, type, w, h, rc;
    } cases[] = {
        {0, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H, GX_BAD_ARGUMENT},
        {pc::far_ptr(0xFFFF, 0x0000), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H,
         GX_BAD_ARGUMENT},
        {d, 3, DISPLAY_VGA_640X480X16, W, H, GX_BAD_ARGUMENT},
        {d, MEMORY_KIND_DISK, 6, W, H, GX_BAD_DISPLAY},
        {d, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, 0, H, GX_BAD_ARGUMENT},
        {d, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W + 1, H, GX_BAD_ARGUMENT},
        {d, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H + 1, GX_BAD_ARGUMENT},
    };
    // Each row spoils one argument of a call that would otherwise succeed, so the code returned
    // belongs to that argument. Widths 0 and W + 1 and height H + 1 lie just outside the accepted
    // range.
    for (const Case& c : cases)
        EXPECT_EQ(vb_create(c.desc, c.kind, c.type, c.w, c.h), c.rc)
            << c.kind << " " << c.w << "x" << c.h;
    // Refused calls must not use up a table entry.
    EXPECT_EQ(vb_count(), 0);
}

TEST_F(Kit, BufferTableIsBounded) {
    disk_manager_install(".");
    for (int i = 0; i < MAX_VIRTUAL_BUFFERS; ++i)
        ASSERT_EQ(vb_create(descriptor(), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H),
                  GX_SUCCESS)
            << i;
    // The smallest size is refused too once every entry is taken.
    EXPECT_EQ(vb_create(descriptor(), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, 1, 1),
              GX_NO_MEMORY);
    EXPECT_LE(vb_store_bytes(), STORE_BYTES);
}

TEST_F(Kit, InjectedFaultsHitTheNthCallOnce) {
    // With no count the next call fails, and the fault is then spent: the second install succeeds.
    inject_fault(KitFault::DISK_MANAGER);
    EXPECT_EQ(disk_manager_install("."), GX_NOT_INSTALLED);
    EXPECT_EQ(disk_manager_query(), GX_NOT_INSTALLED);
    EXPECT_EQ(disk_manager_install("."), GX_SUCCESS);
    // Count 2 lets the first create through and fails the second; the third works again.
    inject_fault(KitFault::BUFFER_CREATE, 2);
    EXPECT_EQ(vb_create(descriptor(), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    EXPECT_EQ(vb_create(descriptor(), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H),
              GX_NO_MEMORY);
    EXPECT_EQ(vb_create(descriptor(), MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    // With no mouse attached, mouse_initialise returns GX_NO_MOUSE by itself, and the injected
    // fault could not be told from that.
    pc::mouse_attach(2);
    inject_fault(KitFault::MOUSE_INIT);
    EXPECT_EQ(mouse_initialise(), GX_NO_MOUSE);
    EXPECT_EQ(mouse_initialise(), GX_SUCCESS);
}

TEST_F(Kit, PixelCopiesKeepThePlaceAndClip) {
    disk_manager_install(".");
    pc::FarPtr a = descriptor(), b = descriptor();
    ASSERT_EQ(vb_create(a, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    ASSERT_EQ(vb_create(b, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    set_fill(FILL_SOLID, 9);
    draw_rectangle(8, 16, 24, 48, RECT_FILL);
    // Screen to buffer: only the rectangle asked for, at the same place.
    EXPECT_EQ(copy_screen_to_buffer(8, 16, 16, 32, a), GX_SUCCESS);
    EXPECT_EQ(vb_pixels(a)[16 * W + 8], 9);
    EXPECT_EQ(vb_pixels(a)[16 * W + 15], 9);
    // The right and bottom edges are not included: 8,16 to 16,32 copies x 8 to 15 and y 16 to 31.
    // The screen holds 9 at x = 16, yet the buffer keeps its initial 0.
    EXPECT_EQ(vb_pixels(a)[16 * W + 16], 0);
    EXPECT_EQ(vb_pixels(a)[32 * W + 8], 0);
    EXPECT_EQ(copy_buffer_to_buffer(a, b, 0, 0, W, H), GX_SUCCESS);
    // Buffer to screen puts it back over a cleared screen.
    set_fill(FILL_SOLID, 0);
    draw_rectangle(0, 0, W, H, RECT_FILL);
    EXPECT_EQ(copy_buffer_to_screen(b, 0, 0, W, H), GX_SUCCESS);
    EXPECT_EQ(px(8, 16), 9);
    EXPECT_EQ(px(16, 16), 0);
    // Rectangles past the edges are clipped; reversed corners are accepted.
    EXPECT_EQ(copy_screen_to_buffer(W + 100, H + 100, -50, -50, a), GX_SUCCESS);
    EXPECT_EQ(copy_buffer_to_screen(0, 0, 0, W, H), GX_BAD_DESCRIPTOR);
}

TEST_F(Kit, BufferAttachedToAPageCopiesOntoIt) {
    disk_manager_install(".");
    pc::FarPtr page0 = descriptor(), page1 = descriptor();
    vb_create(page0, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H);
    vb_create(page1, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H);
    // From here the buffers stand for the pages: the rectangle drawn below reaches page0 without a
    // copy, and writing to page1 changes display page 1.
    ASSERT_EQ(vb_attach_page(page0, 0), GX_SUCCESS);
    ASSERT_EQ(vb_attach_page(page1, 1), GX_SUCCESS);
    set_fill(FILL_SOLID, 4);
    draw_rectangle(0, 0, 8, 16, RECT_FILL);
    EXPECT_EQ(copy_buffer_to_buffer(page0, page1, 0, 0, W, H), GX_SUCCESS);
    EXPECT_EQ(pc::display_page(1)[0], 4);
    show_page(1);
    // Pixel 7,15 is the last corner of the 8 by 16 rectangle. It is read from the frame, so it
    // also shows that show_page switched pages.
    EXPECT_EQ(pc::current_frame().pixels[15 * W + 7], 4);
}

TEST_F(Kit, RectangleOutlinesFollowTheLinePattern) {
    struct Case {
        std::uint16_t pattern;
        const char* top;
        const char* left_column;
    } cases[] = {
        {LINE_SOLID, "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEE"},
        {LINE_DASHED, "EEEE0000EEEE0000EEEE", "EEEE0000"},
        {LINE_NONE, "00000000000000000000", "00000000"},
    };
    for (const Case& c : cases) {
        set_fill(FILL_SOLID, 0);
        draw_rectangle(0, 0, W, H, RECT_FILL);
        set_colour(14);
        set_line(1, c.pattern);
        EXPECT_EQ(draw_rectangle(16, 32, 36, 48, RECT_OUTLINE), GX_SUCCESS);
        EXPECT_EQ(row(16, 32, 20), c.top) << std::hex << c.pattern;
        EXPECT_EQ(row(16, 47, 20), c.top) << std::hex << c.pattern;
        std::string left;
        // Reads down the side, as row does across. left[0] is the corner at y = 32, which belongs
        // to the top line, so it is dropped in the comparison. The dashed side is EEEE at y 33 to
        // 36 and 000 at 37 to 39.
        for (int y = 32; y < 40; ++y)
            left += "0123456789ABCDEF"[px(16, y)];
        // The side starts one pixel below the top line, with the pattern afresh.
        EXPECT_EQ(left.substr(1), std::string(c.left_column).substr(0, 7)) << std::hex << c.pattern;
        // The right edge is the last pixel inside the rectangle, not past it.
        EXPECT_EQ(px(36, 40), 0);
    }
}

TEST_F(Kit, FilledRectangleFillsThenOutlines) {
    set_colour(15);
    set_fill(FILL_SOLID, 1);
    set_line(1, LINE_SOLID);
    // Fills x 0 to 7 and y 0 to 3 and outlines on top, so the border is F and the inside 1. The
    // ninth digit checks that x = 8 stays clear.
    draw_rectangle(0, 0, 8, 4, RECT_FILLED);
    EXPECT_EQ(row(0, 0, 9), "FFFFFFFF0");
    EXPECT_EQ(row(0, 1, 9), "F111111F0");
    EXPECT_EQ(row(0, 3, 9), "FFFFFFFF0");
    // Outline only keeps the interior.
    set_colour(2);
    draw_rectangle(0, 0, 8, 4, RECT_OUTLINE);
    EXPECT_EQ(row(0, 1, 9), "211111120");
    // A wider line grows inward.
    set_line(2, LINE_SOLID);
    set_colour(5);
    draw_rectangle(0, 0, 8, 5, RECT_OUTLINE);
    EXPECT_EQ(row(0, 1, 9), "555555550");
    EXPECT_EQ(row(0, 2, 9), "551111550");
    EXPECT_EQ(set_line(0, LINE_SOLID), GX_BAD_ARGUMENT);
    // Clipped at the display's edges without harm.
    EXPECT_EQ(draw_rectangle(-10, -10, W + 10, H + 10, RECT_FILLED), GX_SUCCESS);
    EXPECT_EQ(set_colour(16), GX_BAD_ARGUMENT);
    // Mode 0 asks for neither fill nor outline.
    EXPECT_EQ(draw_rectangle(0, 0, 8, 8, 0), GX_BAD_ARGUMENT);
}

// Rectangles wholly off the display, or far larger than it, in every kit
// operation: nothing off the display is touched and nothing on it changes
// except the part the rectangle covers.
TEST_F(Kit, OffScreenAndHugeRectanglesClipToNothing) {
    disk_manager_install(".");
    pc::FarPtr buffer = descriptor();
    ASSERT_EQ(vb_create(buffer, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    Font font{};
    ASSERT_EQ(font_build_rom(font, ROM_FONT_8X16), GX_SUCCESS);
    font_make_current(&font);
    constexpr int BIG = 2147483647, SMALL = -2147483647 - 1;
    struct Box {
        int x1, y1, x2, y2;
    } missing[] = {
        {720, 32, 760, 80},    // right of the display (a box at column 90)
        {-160, 32, -120, 80},  // left of it (column -20)
        {8, 500, 40, 560},     // below it
        {8, -100, 40, -20},    // above it
        {BIG - 8, 0, BIG, 16}, // at the end of the coordinates
        {SMALL, SMALL, SMALL + 8, SMALL + 16},
        {SMALL, 1000, BIG, BIG}, // as wide as can be, but below
    };
    set_colour(14);
    set_background(3);
    set_fill(FILL_SOLID, 5);
    set_text_colours(15, 4);
    for (const Box& b : missing) {
        for (std::uint16_t pattern : {LINE_SOLID, LINE_DASHED})
            for (int width : {1, 8}) {
                set_line(width, pattern);
                EXPECT_EQ(draw_rectangle(b.x1, b.y1, b.x2, b.y2, RECT_FILLED), GX_SUCCESS);
                EXPECT_EQ(draw_rectangle(b.x1, b.y1, b.x2, b.y2, RECT_OUTLINE), GX_SUCCESS);
            }
        EXPECT_EQ(copy_screen_to_buffer(b.x1, b.y1, b.x2, b.y2, buffer), GX_SUCCESS);
        EXPECT_EQ(copy_buffer_to_screen(buffer, b.x1, b.y1, b.x2, b.y2), GX_SUCCESS);
        EXPECT_EQ(draw_char('A', b.x1, b.y1), GX_SUCCESS);
        EXPECT_EQ(draw_text("AB", b.x1, b.y1), GX_SUCCESS);
        for (int i = 0; i < W * H; ++i)
            if (drawing_surface()[i] != 0) {
                ADD_FAILURE() << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2 << " drew pixel "
                              << i % W << "," << i / W;
                break;
            }
    }
    // A rectangle far larger than the display fills all of it; its outline,
    // far outside, draws nothing.
    set_line(1, LINE_SOLID);
    EXPECT_EQ(draw_rectangle(SMALL, SMALL, BIG, BIG, RECT_FILLED), GX_SUCCESS);
    EXPECT_EQ(row(0, 0, 4), "5555");
    EXPECT_EQ(row(W - 4, H - 1, 4), "5555");
    // One that starts off the left edge shows its right part, the dashes in
    // step with where the line began.
    set_line(1, LINE_DASHED);
    EXPECT_EQ(draw_rectangle(-6, 10, 10, 20, RECT_OUTLINE), GX_SUCCESS);
    EXPECT_EQ(row(0, 10, 12), "55EEEE555555");
    font_release(font);
}

TEST_F(Kit, TextUsesTheRomFontAndClips) {
    Font font{};
    // kit_reset leaves no current font, so drawing is refused until one is built and made current.
    EXPECT_EQ(draw_char('A', 0, 0), GX_NO_FONT);
    ASSERT_EQ(font_build_rom(font, ROM_FONT_8X16), GX_SUCCESS);
    Font other{};
    EXPECT_EQ(font_build_rom(other, 0x03), GX_NO_FONT);
    ASSERT_EQ(font_make_current(&font), GX_SUCCESS);
    set_text_colours(14, 1);
    ASSERT_EQ(draw_text("AB", 8, 16), GX_SUCCESS);
    // Row 2 of 'A' is ...#.... (bit 7 leftmost), painted in both colours.
    EXPECT_EQ(row(8, 18, 8), "111E1111");
    EXPECT_EQ(row(8, 16, 16), "1111111111111111");
    // Glyphs past x = 639 are clipped, not wrapped.
    draw_text("AAA", 632, 0);
    // The first A fills x 632 to 639 exactly and is drawn whole; the next two start at 640 and
    // beyond.
    EXPECT_EQ(row(632, 2, 8), "111E1111");
    EXPECT_EQ(px(0, 18 + 16), 0);
    set_text_clip(0, 0, 100, 100);
    text_clip_on(true);
    set_text_colours(15, 2);
    // The right and bottom clip edges are exclusive: the glyph starts at 96,96, so columns and
    // rows 96 to 99 are painted and 100 is left.
    draw_char(0xDB, 96, 96);
    EXPECT_EQ(row(96, 96, 5), "FFFF0");
    EXPECT_EQ(px(96, 100), 0);
    font_release(font);
    EXPECT_EQ(draw_char('A', 0, 0), GX_NO_FONT);
}

// The kit's record of the text it drew: whole glyphs at cells, kept under
// lines, cleared by fills and glyphs off the cell grid, carried by copies.
TEST_F(Kit, RecordOfDrawnTextFollowsThePixels) {
    disk_manager_install(".");
    pc::FarPtr saved = descriptor();
    ASSERT_EQ(vb_create(saved, MEMORY_KIND_DISK, DISPLAY_VGA_640X480X16, W, H), GX_SUCCESS);
    Font font{};
    ASSERT_EQ(font_build_rom(font, ROM_FONT_8X16), GX_SUCCESS);
    font_make_current(&font);
    const std::uint16_t* record = pc::display_page_text(0);
    auto cell = [&](int row, int col) { return record[row * 80 + col]; };
    set_text_colours(14, 1);
    draw_text("kept", 8 * 10, 16 * 4);
    EXPECT_EQ(cell(4, 10), 0x1E6B);
    EXPECT_EQ(cell(4, 13), 0x1E74);
    draw_char('x', 8 * 20 + 3, 16 * 4); // off the grid: no text in the two cells
    EXPECT_EQ(cell(4, 20), 0);
    EXPECT_EQ(cell(4, 21), 0);
    set_colour(15);
    set_line(1, LINE_DASHED);
    draw_rectangle(8 * 9, 16 * 3, 8 * 15, 16 * 6, RECT_OUTLINE); // a frame over the text
    EXPECT_EQ(cell(4, 10), 0x1E6B);
    EXPECT_EQ(copy_screen_to_buffer(0, 0, W, H, saved), GX_SUCCESS);
    set_fill(FILL_SOLID, 2);
    draw_rectangle(8 * 11, 16 * 4, 8 * 11 + 1, 16 * 4 + 1, RECT_FILL); // one pixel of 'e'
    EXPECT_EQ(cell(4, 11), 0);
    EXPECT_EQ(cell(4, 12), 0x1E70);
    // A copy back of a part carries the cells it covers wholly and clears the rest.
    EXPECT_EQ(copy_buffer_to_screen(saved, 8 * 11, 16 * 4, 8 * 12 + 4, 16 * 5), GX_SUCCESS);
    EXPECT_EQ(cell(4, 11), 0x1E65);
    EXPECT_EQ(cell(4, 12), 0);
    font_release(font);
}

TEST_F(Kit, PointerIsDrawnOverTheShownPageAndNests) {
    pc::mouse_attach(0);
    EXPECT_EQ(mouse_initialise(), GX_NO_MOUSE); // no driver attached
    pc::mouse_attach(2);
    ASSERT_EQ(mouse_initialise(), GX_SUCCESS);
    mouse_set_style(POINTER_CELL, 12);
    // Turning the pointer on does not show it; the first mouse_show does.
    mouse_pointer_on(true);
    mouse_move(80, 32);
    int x = 0, y = 0;
    mouse_position(&x, &y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 32);
    EXPECT_FALSE(mouse_pointer_shown()); // starts hidden
    mouse_show();
    ASSERT_TRUE(mouse_pointer_shown());
    EXPECT_EQ(pc::current_frame().pixels[32 * W + 80], 12);
    EXPECT_EQ(px(80, 32), 0); // never drawn into the page
    // Two hides need two shows: one show after them takes back only one level, and the pointer
    // stays hidden.
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(mouse_pointer_shown());
    EXPECT_EQ(pc::current_frame().pixels[32 * W + 80], 0);
    mouse_show();
    EXPECT_TRUE(mouse_pointer_shown());
    // Styles 0-9 draw something at the pointer; others are refused.
    for (int style = 0; style < POINTER_STYLES; ++style) {
        ASSERT_EQ(mouse_set_style(style, 15), GX_SUCCESS);
        const std::uint8_t* frame = pc::current_frame().pixels;
        int drawn = 0;
        // Counts non-zero pixels around the pointer at 80,32. The page is blank and the pointer
        // colour is 15, so they all belong to the pointer.
        for (int yy = 0; yy < 48; ++yy)
            for (int xx = 60; xx < 100; ++xx)
                drawn += frame[yy * W + xx] != 0;
        EXPECT_GT(drawn, 8) << style;
    }
    EXPECT_EQ(mouse_set_style(10, 15), GX_BAD_ARGUMENT);
    int style = -1, colour = -1;
    mouse_get_style(&style, &colour);
    // The refused style 10 changed nothing: 9 is the last one the loop set.
    EXPECT_EQ(style, 9);
    mouse_stop();
    EXPECT_FALSE(mouse_pointer_shown());
    EXPECT_EQ(pc::current_frame().pixels[32 * W + 80], 0);
}

TEST_F(Kit, DisplayOnNeedsTheDisplayTypeAndOffLeavesTextMode) {
    kit_reset();
    display_on(false);
    EXPECT_EQ(select_display(3), GX_BAD_DISPLAY);
    // The refused select left no type behind.
    EXPECT_EQ(display_on(true), GX_BAD_DISPLAY);
    EXPECT_FALSE(pc::display_graphics());
    select_display(DISPLAY_VGA_640X480X16);
    EXPECT_EQ(display_on(true), GX_SUCCESS);
    EXPECT_TRUE(pc::display_graphics());
    // Pages are numbered 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(show_page(2), GX_BAD_ARGUMENT);
    display_on(false);
    EXPECT_FALSE(pc::display_graphics());
    // Null pixels mark a text mode frame, so a reader of the frame must check before using them.
    EXPECT_EQ(pc::current_frame().pixels, nullptr);
}

} // namespace
