// The screen layer in graphics mode: glyphs and the shadow page, the pointer
// as cursor, the kit's mouse, the set-up's resources and the hidden page.
#include <cstring>

#include "gx/kit.h"
#include "gx/mouse.h"
#include "gx/virtual_buffer.h"
#include "pc/graphics_display.h"
#include "screen/graphics_mode.h"
#include "screen/input.h"
#include "screen/regions.h"
#include "screen_fixture.h"

namespace {

using namespace screen;

// Runs the screen layer in graphics mode and checks each call through what it leaves behind:
// pixels on the display pages, cells in the shadow page, and the kit's pointer state. The fixture
// only switches GRAPHICS on; each test calls graphics_setup itself, so it can choose USEPAGE1 or
// attach a mouse first. Most tests leave the release to TearDown, and only the set-up test calls
// graphics_teardown. Text positions turn into pixels at 8 by 16 per cell.
constexpr int W = pc::GRAPHICS_WIDTH;

class GraphicsScreen : public screen_test::ScreenTest {
  protected:
    void SetUp() override {
        // The base set-up resets the settings, so it has to run before GRAPHICS is set to 1.
        ScreenTest::SetUp();
        pc::graphics_display_reset();
        gx::kit_reset();
        base::settings().GRAPHICS = 1;
    }
    void TearDown() override {
        // The screen layer lets go of its pages before the kit and the display beneath it are
        // reset; the base fixture, with settings and presenter, goes last.
        pages_reset();
        gx::kit_reset();
        pc::graphics_display_reset();
        ScreenTest::TearDown();
    }
    // Reads page 0 even while page 1 is the one shown. There is one byte per pixel, row after row,
    // and no range check, so x must stay below W.
    static std::uint8_t px(int x, int y) { return pc::display_page(0)[y * W + x]; }
};

TEST_F(GraphicsScreen, SetupMakesTheResourcesInOrderAndTeardownReleasesThem) {
    // The second pass sets up again after a teardown, so it also shows that the first pass left
    // nothing in the way.
    for (int page1 : {0, 1}) {
        SCOPED_TRACE(page1);
        base::settings().USEPAGE1 = static_cast<std::int16_t>(page1);
        // Taken before the set-up and compared after the teardown: every heap block made in
        // between has to be given back.
        const std::size_t blocks = pc::heap_blocks_in_use();
        ASSERT_EQ(graphics_setup(), 0);
        EXPECT_NE(graphics_text_page0(), nullptr);
        EXPECT_EQ(graphics_text_page1() != nullptr, page1 == 1);
        // One virtual buffer holds the text image of page 0, and a second exists only with
        // USEPAGE1, so the count is 1 or 2.
        EXPECT_EQ(gx::vb_count(), 1 + page1);
        EXPECT_EQ(virtual_memory_kind(), VIRTUAL_MEMORY_KIND);
        EXPECT_STREQ(gx::disk_manager_directory(), ".");
        EXPECT_TRUE(pc::display_graphics());
        EXPECT_EQ(pc::display_shown_page(), 0);
        graphics_teardown();
        EXPECT_FALSE(pc::display_graphics());
        EXPECT_EQ(gx::vb_count(), 0);
        EXPECT_NE(gx::disk_manager_query(), gx::GX_SUCCESS);
        EXPECT_EQ(pc::heap_blocks_in_use(), blocks);
        EXPECT_EQ(shadow_page(), nullptr);
    }
}

TEST_F(GraphicsScreen, TextGoesToGlyphsAndTheShadowPage) {
    ASSERT_EQ(graphics_setup(), 0);
    // The high byte is the attribute: 0x1E is foreground 14 on background 1, and with 'A' (0x41)
    // the cell becomes 0x1E41. Only two of the three cells fit in row 2.
    screen_write_text(2, 78, "ABC", 0x1E00);
    // Read back from the shadow page; the third cell goes on in the next row.
    EXPECT_EQ(screen_read_cell(2, 78), 0x1E41);
    EXPECT_EQ(screen_read_cell(2, 79), 0x1E42);
    EXPECT_EQ(screen_read_cell(3, 0), 0x1E43);
    // The glyphs: 'A' row 2 is ...#...., in yellow on blue; 'C' beyond x = 639 is clipped.
    EXPECT_EQ(px(78 * 8 + 3, 2 * 16 + 2), 14);
    EXPECT_EQ(px(78 * 8, 2 * 16 + 2), 1);
    // The shadow page holds 'C' at row 3, column 0, but its glyph is not drawn there: pixel (0,
    // 52) keeps colour 0.
    EXPECT_EQ(px(0, 3 * 16 + 4), 0);
    // Cells and fills draw each cell in its own colours, bright backgrounds too.
    const Cell cells[2] = {make_cell(0xDB, 0xC4), make_cell(' ', 0xF0)};
    // The block 0xDB shows only its foreground, 4 from 0xC4. The space shows only its background,
    // 15 from 0xF0, tested at the last pixel of its cell, (55, 175).
    screen_write_cells(cells, 10, 5, 2);
    EXPECT_EQ(px(5 * 8, 10 * 16), 4); // full block in the foreground
    EXPECT_EQ(px(6 * 8 + 7, 10 * 16 + 15), 15);
    screen_fill_cells(make_cell(' ', 0x20), 11, 0, 3);
    // Three cells of 8 pixels cover x = 0 to 23, so 23 has the fill's background 2 and 24 is the
    // first pixel outside.
    EXPECT_EQ(px(23, 11 * 16 + 15), 2);
    EXPECT_EQ(px(24, 11 * 16 + 15), 0);
    Cell back[2];
    screen_read_cells(back, 10, 5, 2);
    EXPECT_EQ(back[0], cells[0]);
    EXPECT_EQ(back[1], cells[1]);
    // shadow_blank touches only the text image.
    shadow_blank(10, 5, 2, 1, 0x0700);
    EXPECT_EQ(screen_read_cell(10, 5), 0x0720);
    EXPECT_EQ(px(5 * 8, 10 * 16), 4); // full block in the foreground
}

TEST_F(GraphicsScreen, CursorIsTheMousePointer) {
    pc::mouse_attach(2);
    ASSERT_EQ(graphics_setup(), 0);
    ASSERT_EQ(mouse_init(), 0xFFFF);
    // Pixel positions are divided by the cell size and rounded down: 40 / 16 gives row 2 and 13 /
    // 8 gives column 1.
    gx::mouse_move(13, 40);
    CursorState c{};
    screen_get_cursor_state(c);
    EXPECT_EQ(c.row, 2);
    EXPECT_EQ(c.col, 1);
    EXPECT_EQ(c.page, 0);
    EXPECT_EQ(c.shape, GRAPHICS_CURSOR_SHAPE);
    EXPECT_EQ(c.pointer_style, gx::POINTER_ARROW);
    EXPECT_EQ(c.pointer_colour, 15);
    // Setting the cursor moves the pointer itself, so the mouse now reports this cell.
    screen_set_cursor(4, 9);
    std::int16_t row = -1, col = -1;
    mouse_position(&row, &col);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 9);
    gx::mouse_move(100, 50);
    mouse_position(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 12);
    c.pointer_style = gx::POINTER_CROSS;
    c.pointer_colour = 12;
    // c still holds row 2, column 1 from the first read, while the pointer stands at row 3, column
    // 12. Setting the state must therefore move it back as well as change its style and colour.
    screen_set_cursor_state(c);
    CursorState again{};
    screen_get_cursor_state(again);
    EXPECT_EQ(again.row, 2);
    EXPECT_EQ(again.col, 1);
    EXPECT_EQ(again.pointer_style, gx::POINTER_CROSS);
    EXPECT_EQ(again.pointer_colour, 12);
}

TEST_F(GraphicsScreen, MouseShowAndHideNestAndStopEndsIt) {
    EXPECT_EQ(mouse_init(), 0); // no driver
    pc::mouse_attach(2);
    ASSERT_EQ(graphics_setup(), 0);
    ASSERT_EQ(mouse_init(), 0xFFFF);
    EXPECT_FALSE(gx::mouse_pointer_shown());
    mouse_show();
    EXPECT_TRUE(gx::mouse_pointer_shown());
    // Hides add up: after two of them the first show leaves the pointer hidden, and only the
    // second brings it back.
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(gx::mouse_pointer_shown());
    mouse_show();
    EXPECT_TRUE(gx::mouse_pointer_shown());
    pc::mouse_report(200, 300, 1);
    EXPECT_EQ(mouse_buttons() & 3, 1);
    mouse_hide();
    mouse_stop();
    EXPECT_FALSE(gx::mouse_pointer_shown());
    mouse_show();
    EXPECT_FALSE(gx::mouse_pointer_shown()); // the pointer is off
}

TEST_F(GraphicsScreen, RegionImageComesBackThroughTheHiddenPage) {
    base::settings().USEPAGE1 = 1;
    ASSERT_EQ(graphics_setup(), 0);
    screen_write_text(4, 4, "under", 0x2F00);
    ScreenRegion r{4, 4, 5, 1, nullptr, 0, 0, 0, 0, 0};
    // The region needs an image of its own for the pixels, made before save_region runs. The cells
    // buffer is separate and comes from save_region.
    ASSERT_EQ(create_image(&r.image), IMAGE_MADE);
    ASSERT_EQ(save_region(r), 0);
    // The full picture is copied after the save and before the overwrite, so the comparison at the
    // end covers every pixel of page 0, not just the region.
    std::vector<std::uint8_t> before(pc::display_page(0), pc::display_page(0) + W * 480);
    screen_write_text(4, 4, "XXXXX", 0x4E00);
    // Hidden page: page 1 shows the old picture while page 0 is drawn.
    begin_hidden_update();
    EXPECT_EQ(pc::display_shown_page(), 1);
    EXPECT_EQ(std::memcmp(pc::display_page(1), pc::display_page(0), W * 480), 0);
    EXPECT_EQ(std::memcmp(graphics_text_page1(), graphics_text_page0(), 4000), 0);
    end_hidden_update();
    EXPECT_EQ(pc::display_shown_page(), 0);
    // Restoring goes through a hidden update of its own, so page 0 must be on show again
    // afterwards.
    restore_region(r);
    EXPECT_EQ(std::memcmp(before.data(), pc::display_page(0), W * 480), 0);
    EXPECT_EQ(screen_read_cell(4, 4), 0x2F75);
    EXPECT_EQ(pc::display_shown_page(), 0);
    // Cells and image are released by separate calls. The two virtual buffers still counted at the
    // end are the text images of the two pages, as after any set-up with USEPAGE1.
    free_region_cells(r);
    free_image(&r.image);
    EXPECT_EQ(r.image, 0u);
    EXPECT_EQ(gx::vb_count(), 2);
}

} // namespace
