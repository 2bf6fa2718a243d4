// Menu drawing: frames, shadows, items, decorations, the status box, clipping.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/definition_files.h"
#include "menu_fixture.h"
#include "menus/menu_draw.h"
#include "pc/memory.h"
#include "screen/pages.h"
#include "screen/regions.h"
#include "text/scanner.h"
#include "values/variables.h"

using namespace menus;

namespace {

// Frees the menu when the scope ends, including when a failed ASSERT returns from the test early.
struct MenuHolder {
    Menu menu{};
    ~MenuHolder() { free_menu(menu); }
};

using DrawTest = MenuTest;

// Gives all 25 rows of 80 columns a known cell, so that a test can tell drawn cells from untouched
// ones.
void fill_screen(screen::Cell c) {
    for (int r = 0; r < 25; ++r)
        screen::screen_fill_cells(c, static_cast<std::int16_t>(r), 0, 80);
}

} // namespace

TEST_F(DrawTest, DoubleFrameCells) {
    // The arguments are row, column, border flags, attribute, width and height: columns 10 to 14
    // and rows 2 to 4 here. In each expected cell the high byte is the attribute and the low byte
    // the character.
    draw_frame(2, 10, 0, 0x1F, 5, 3);
    EXPECT_EQ(cell_at(2, 10), 0x1FC9);
    for (int c = 11; c <= 13; ++c) {
        EXPECT_EQ(cell_at(2, c), 0x1FCD);
        EXPECT_EQ(cell_at(3, c), 0x1F20);
        EXPECT_EQ(cell_at(4, c), 0x1FCD);
    }
    EXPECT_EQ(cell_at(2, 14), 0x1FBB);
    EXPECT_EQ(cell_at(3, 10), 0x1FBA);
    EXPECT_EQ(cell_at(3, 14), 0x1FBA);
    EXPECT_EQ(cell_at(4, 10), 0x1FC8);
    EXPECT_EQ(cell_at(4, 14), 0x1FBC);
}

TEST_F(DrawTest, LowFramesAndRules) {
    fill_screen(0x0741);
    draw_frame(2, 10, MENU_BORDER_SINGLE, 0x1F, 5, 2); // only the top line
    EXPECT_EQ(cell_at(2, 10), 0x1FDA);
    EXPECT_EQ(cell_at(2, 14), 0x1FBF);
    EXPECT_EQ(cell_at(3, 10), 0x0741);
    draw_frame(6, 0, 0, 0x1F, 20, 0); // height 0: a horizontal rule
    // A rule has no corner characters: both of its ends, columns 0 and 19, hold the same line
    // character as the middle.
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(cell_at(6, c), 0x1FCD) << c;
    EXPECT_EQ(cell_at(6, 20), 0x0741);
    EXPECT_EQ(cell_at(7, 0), 0x0741);
}

TEST_F(DrawTest, BlankFrameKeepsTheInterior) {
    fill_screen(0x0741);
    draw_frame(2, 10, MENU_BLANK | MENU_BORDER_NONE, 0x1F, 5, 3);
    // The border cells are still written, as spaces in the frame's attribute; only the inside is
    // left alone.
    EXPECT_EQ(cell_at(2, 10), 0x1F20);
    EXPECT_EQ(cell_at(3, 12), 0x0741);
}

TEST_F(DrawTest, ShadowKeepsCharactersAndTakesTheBackground) {
    fill_screen(0x0741);
    draw_frame(2, 10, MENU_SHADOW, 0x1F, 5, 3);
    // The character 0x41 stays, and the frame's background, 1 out of 0x1F, becomes the text colour
    // on black: 0x01.
    EXPECT_EQ(cell_at(3, 15), 0x0141);
    EXPECT_EQ(cell_at(4, 15), 0x0141);
    EXPECT_EQ(cell_at(2, 15), 0x0741); // offset one row down
    EXPECT_EQ(cell_at(5, 11), 0x0141);
    EXPECT_EQ(cell_at(5, 15), 0x0141);
    EXPECT_EQ(cell_at(5, 10), 0x0741); // offset one column right
}

TEST_F(DrawTest, SavedRegionGrowsWithTheShadowAndRestores) {
    fill_screen(0x0741);
    MenuHolder h;
    ASSERT_EQ(build({"menu m border shadow", "item Alpha", "item Beta"}, h.menu), 0);
    ASSERT_EQ(draw_menu(h.menu), 0);
    EXPECT_EQ(h.menu.saved_region.row, 0);
    EXPECT_EQ(h.menu.saved_region.col, 0);
    // The saved region has to cover the shadow as well as the frame, or closing the menu would
    // leave shadow cells behind.
    EXPECT_EQ(h.menu.saved_region.width, 11);
    EXPECT_EQ(h.menu.saved_region.height, 6);
    EXPECT_EQ(chars(1, 2, 5), "Alpha");
    // Uses the region and cursor that draw_menu stored in the menu, so it must run before the
    // holder frees it.
    screen::restore_saved_screen(h.menu.saved_region, h.menu.saved_cursor, false);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 11; ++c)
            ASSERT_EQ(cell(r, c), 0x0741) << r << "," << c;
}

TEST_F(DrawTest, TitleIsCentredOnTheTopLine) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m name Title dims 5,20 at 3,10", "item A"}, h.menu), 0);
    ASSERT_EQ(draw_menu(h.menu), 0);
    // The middle of the 20 columns is 10 + 10, less half of the five letters rounded down to 2,
    // which gives column 18.
    EXPECT_EQ(chars(3, 10 + 10 - 2, 5), "Title");
}

TEST_F(DrawTest, ItemAttributesAndMarkers) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m background blue textcolor btwhite", "item &Exit",
                     "item Other textcolor yellow background black"},
                    h.menu),
              0);
    MenuItem* exit = h.menu.items;
    draw_item(*exit, h.menu, false);
    EXPECT_EQ(cell_at(1, 2), 0xE745); // E in 0x1F ^ 0xF8
    EXPECT_EQ(cell_at(1, 3), 0x1F78);
    EXPECT_EQ(exit->width, 5); // "&" and its character count two
    draw_item(*exit, h.menu, true);
    // Highlighting swaps the two halves of 0x1F to 0xF1 first; the marked letter's XOR with 0xF8
    // is applied to the result, giving 0x09.
    EXPECT_EQ(cell_at(1, 2), 0x0945); // highlighted 0xF1 ^ 0xF8
    EXPECT_EQ(cell_at(1, 3), 0xF178);
    MenuItem* other = exit->next;
    // Black is 0, which reads as not set, so an item can't ask for a black background of its own
    // on this blue menu.
    EXPECT_EQ(item_attribute(*other, h.menu, false), 0x1E); // a 0 nibble from the menu
}

TEST_F(DrawTest, ItemTextIsSubstitutedAndPadded) {
    MenuHolder h;
    values::set_statement("who world");
    ASSERT_EQ(build({"menu m dims 5,30", "item Hello_$who"}, h.menu), 0);
    MenuItem* it = h.menu.items;
    draw_item(*it, h.menu, false);
    EXPECT_EQ(chars(1, 2, 11), "Hello_world");
    EXPECT_EQ(it->width, 11);
    // The menu isn't rebuilt after this change, so the next draw shows that the variable is looked
    // up at drawing time.
    values::set_statement("who me");
    draw_item(*it, h.menu, false);
    EXPECT_EQ(chars(1, 2, 11), "Hello_me   "); // the rest of the longer text is blanked
}

TEST_F(DrawTest, Separators) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m dims 5,20", "separator", "separator =-", "item A"}, h.menu), 0);
    draw_item(*h.menu.items, h.menu, false);
    draw_item(*h.menu.items->next, h.menu, false);
    // The line fills the menu's 20 columns less two at each side, 16 in all, and column 18 stays
    // blank.
    EXPECT_EQ(chars(1, 2, 17), "---------------- ");
    EXPECT_EQ(chars(2, 2, 16), "=-=-=-=-=-=-=-=-");
}

TEST_F(DrawTest, DisplayValuesAndFormats) {
    struct Case {
        const char* statement;
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"v type long 255", "display v at 1,1", "FF"},
        {"v type long 255", "display v at 1,1 using %5ld", "  255"},
        {"v type int -3", "display v at 1,1", "-3"},
        {"h type int type hex ff", "display h at 1,1", "ff"},
        {"v type int 7", "display v at 1,1 using \"[%03d]\"", "[007]"},
        {"s text", "display s at 1,1 using <%s>", "<text>"},
        // A format that does not fit the value falls back to the default.
        {"v type int 7", "display v at 1,1 using %s%s", "7"},
        {"t abc", "display t at 1,1 using %d", "abc"},
        {"w 1", "display nosuchvariable at 1,1", "nosuchvariable"},
        // A width far beyond the field pads it as written would.
        {"v type int 7", "display v at 1,1 using %-99999999d", "7    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fill_screen(0x0720);
        values::set_statement(c.statement);
        MenuHolder h;
        ASSERT_EQ(build({"menu m dims 5,40", c.line, "item A"}, h.menu), 0);
        draw_item(*h.menu.items, h.menu, false);
        std::string shown = chars(1, 1, static_cast<int>(std::strlen(c.shown)) + 1);
        EXPECT_EQ(shown, std::string(c.shown) + " ");
    }
}

TEST_F(DrawTest, TextWrapsInItsField) {
    MenuHolder h;
    ASSERT_EQ(
        build({"menu m dims 8,40", "text abcdefghij at 1,1 dims 1,4 textcolor yellow", "item A"},
              h.menu),
        0);
    // The screen is filled with 'A' so that blanks written by the item can be told from cells it
    // never touched.
    fill_screen(0x0741);
    draw_item(*h.menu.items, h.menu, false);
    // Ten characters in a field 4 wide take rows of 4, 4 and 2, although dims asks for one row.
    // The last row is padded to the field's width.
    EXPECT_EQ(chars(1, 1, 5), "abcdA");
    EXPECT_EQ(chars(2, 1, 4), "efgh");
    EXPECT_EQ(chars(3, 1, 5), "ij  A");
    EXPECT_EQ(cell_at(3, 3), 0x0E20);
}

TEST_F(DrawTest, StatusBox) {
    fill_screen(0x0741);
    show_status_box("Loading...");
    // Ten characters and two columns at each side make a box 14 wide, centred at (80 - 14) / 2 =
    // 33.
    EXPECT_EQ(cell_at(10, 33), 0x4FC9);
    EXPECT_EQ(cell_at(10, 46), 0x4FBB);
    EXPECT_EQ(cell_at(10, 47), 0x0741);
    EXPECT_EQ(chars(11, 35, 10), "Loading...");
    // Closing puts back the cells under the box, and its own message isn't left on the screen.
    close_status_box("Unloading.");
    EXPECT_EQ(cell_at(10, 33), 0x0741);
    EXPECT_EQ(cell_at(11, 35), 0x0741);
}

// With the hidden page on (-o), the status box is still drawn straight onto
// page 0: page 1 is not touched and the settings stay as they were.
TEST_F(DrawTest, StatusBoxLeavesTheHiddenPageAlone) {
    base::settings().USEPAGE1 = 1;
    const pc::LinearAddr page1 = pc::linear(pc::far_ptr(0xB800, 0x1000));
    std::vector<std::uint8_t> before(pc::host_span(page1, 4000), pc::host_span(page1, 4000) + 4000);
    fill_screen(0x0741);
    show_status_box("Loading...");
    EXPECT_EQ(chars(11, 35, 10), "Loading...");
    EXPECT_EQ(
        std::vector<std::uint8_t>(pc::host_span(page1, 4000), pc::host_span(page1, 4000) + 4000),
        before);
    EXPECT_EQ(base::settings().USEPAGE1, 1);
    EXPECT_EQ(base::settings().USEINT10, 0);
    close_status_box("Done.");
    base::settings().USEPAGE1 = 0;
}

TEST_F(DrawTest, NothingIsDrawnOffTheScreen) {
    // Geometries that reach past every edge: only the visible part is drawn,
    // and nothing outside text page 0 changes.
    const pc::LinearAddr page1 = pc::linear(pc::far_ptr(0xB800, 0x1000));
    // A copy of the 4000 bytes of text page 1, which starts 4096 bytes after page 0; a write
    // running far enough past the end of page 0 would change it.
    std::vector<std::uint8_t> before(pc::host_span(page1, 4000), pc::host_span(page1, 4000) + 4000);
    // The cases keep only a pointer to this text, so the string must stay alive and unchanged
    // until the loop is done.
    std::string long_label = "item " + std::string(500, 'L');
    struct Case {
        std::initializer_list<const char*> lines;
    };
    const Case cases[] = {
        {{"menu m at 20,70 dims 10,30 border shadow", "item A", "box at 1,1 dims 30,90"}},
        {{"menu m at -1,-1 dims 40,120", "item A at -5,-5"}},
        {{"menu m at 0,0 name "
          "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"
          "TTTTTTTTTTTT",
          "item A"}},
        {{"menu m", long_label.c_str(), "text abcdefghij at 30,70"}},
    };
    for (const Case& c : cases) {
        MenuHolder h;
        ASSERT_EQ(build(c.lines, h.menu), 0);
        EXPECT_EQ(draw_menu(h.menu), 0);
        // Each case puts the screen back before its menu is freed, so the menus don't pile up.
        screen::restore_saved_screen(h.menu.saved_region, h.menu.saved_cursor, false);
    }
    std::vector<std::uint8_t> after(pc::host_span(page1, 4000), pc::host_span(page1, 4000) + 4000);
    EXPECT_EQ(before, after);
}

// A menu taller than the screen shows its records through the frame's
// interior, with arrows on the frame where more lie above or below.
TEST_F(DrawTest, TallMenusScrollInsideTheirFrame) {
    // A zero byte ends each statement, and four more close the buffer. The pointer taken from it
    // below is valid only while the string isn't changed again.
    std::string text = std::string("menu m at -1,-1 background blue textcolor white") + '\0';
    for (int i = 1; i <= 40; ++i)
        text += "item Item" + std::string(i < 10 ? "0" : "") + std::to_string(i) + '\0';
    text.append(4, '\0');
    const char* b = text.data();
    MenuHolder h;
    ASSERT_EQ(build_menu(1, &b, nullptr, h.menu), 0);
    Menu& m = h.menu;
    // Six letters and four columns of frame and margin make 10, and (80 - 10) / 2 = 35.
    ASSERT_EQ(m.col, 35); // 10 wide
    ASSERT_EQ(draw_menu(m), 0);
    EXPECT_EQ(cell(0, 35) & 0xFF, 0xC9);
    EXPECT_EQ(cell(24, 35) & 0xFF, 0xC8); // the bottom line is on the screen
    EXPECT_EQ(cell(24, 44) & 0xFF, 0xBC);
    EXPECT_EQ(chars(1, 37, 6), "Item01");
    // The frame takes rows 0 and 24, which leaves 23 rows for the 40 records.
    EXPECT_EQ(chars(23, 37, 6), "Item23");
    EXPECT_EQ(cell(0, 43) & 0xFF, 0xCD); // nothing above
    EXPECT_EQ(cell(24, 43), 0x1719);     // more below
    // The item list is circular: the one before the first is item 40, which is out of view and so
    // has no row.
    EXPECT_EQ(shown_row(m, *m.items->prev), -1);

    // Item 31 brought into view: the last row of the view shows it.
    MenuItem* item31 = m.items;
    // Thirty steps from item 1 lead to item 31.
    for (int i = 1; i < 31; ++i)
        item31 = item31->next;
    EXPECT_TRUE(scroll_to_item(m, *item31));
    // The result tells whether the view moved; the item is already visible on the second call.
    EXPECT_FALSE(scroll_to_item(m, *item31));
    // The view moves no further than needed: 31 - 23 = 8 records are hidden above.
    EXPECT_EQ(m.scroll, 8);
    EXPECT_EQ(shown_row(m, *item31), 23);
    EXPECT_EQ(chars(1, 37, 6), "Item09");
    EXPECT_EQ(chars(23, 37, 6), "Item31");
    EXPECT_EQ(cell(0, 43), 0x1718);
    EXPECT_EQ(cell(24, 43), 0x1719);
    draw_item(*item31, m, true);
    // The menu's 0x17 swapped is 0x71, and 0x49 is the 'I' of "Item31".
    EXPECT_EQ(cell(23, 37), 0x7149); // highlighted where it is shown
    EXPECT_EQ(cell(24, 37) & 0xFF, 0xCD);

    // The view stops at the last record, and at the first.
    EXPECT_TRUE(scroll_by(m, 100));
    // Asking for 100 is cut to 40 - 23 = 17, which leaves the last record on the last row.
    EXPECT_EQ(m.scroll, 17);
    EXPECT_EQ(chars(23, 37, 6), "Item40");
    EXPECT_EQ(cell(24, 43) & 0xFF, 0xCD);
    EXPECT_FALSE(scroll_by(m, 1));
    EXPECT_TRUE(scroll_by(m, -100));
    EXPECT_EQ(m.scroll, 0);
    EXPECT_EQ(chars(1, 37, 6), "Item01");
    screen::restore_saved_screen(m.saved_region, m.saved_cursor, false);
}

// A blank menu's interior is the screen under it: scrolling leaves nothing of
// the records where they were.
TEST_F(DrawTest, TallBlankMenusScrollOverTheScreenUnderThem) {
    fill_screen(0x0741); // 'A' everywhere
    std::string text = std::string("menu m border blank") + '\0';
    // Each label is one character shorter than the one before, from 30 characters down to a lone
    // "X", so every scroll down uncovers cells that the longer text had hidden.
    for (int i = 1; i <= 30; ++i)
        text += "item X" + std::string(static_cast<std::size_t>(30 - i), 'y') + '\0';
    text.append(4, '\0');
    const char* b = text.data();
    MenuHolder h;
    ASSERT_EQ(build_menu(1, &b, nullptr, h.menu), 0);
    ASSERT_EQ(draw_menu(h.menu), 0);
    EXPECT_EQ(chars(1, 2, 30), "X" + std::string(29, 'y'));
    // Seven is as far as this menu goes: 30 records less the 23 rows in view.
    EXPECT_TRUE(scroll_by(h.menu, 7));
    // Item 8 on the first row, shorter than item 1 was there.
    EXPECT_EQ(chars(1, 2, 30), "X" + std::string(22, 'y') + std::string(7, 'A'));
    // Item 30 is only "X", so the screen's own characters must show right after it.
    EXPECT_EQ(chars(23, 2, 3), "XAA");
    screen::restore_saved_screen(h.menu.saved_region, h.menu.saved_cursor, false);
}

namespace {

// The contrast ratio of two VGA colours (WCAG's relative luminance).
double contrast(int a, int b) {
    auto luminance = [](int colour) {
        static constexpr int VGA[16][3] = {
            {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
        double sum = 0;
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double v = VGA[colour][i] / 255.0;
            sum += weight[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    double la = luminance(a), lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The attribute's contrast as 16 colours show it, and as 8 colours (the
// Linux console) do: a bright background dim.
double worst_contrast(int attr) {
    const int fg = attr & 15, bg = attr >> 4 & 15;
    return std::min(contrast(fg, bg), contrast(fg, bg & 7));
}

} // namespace

// The demo's items and the letters they mark ("&", drawn in the item's
// colours XOR F8h) are readable in every colour mode, plain and highlighted;
// the highlighted item's marked letter is the weakest.
TEST_F(DrawTest, DemoItemsAndTheirMarkedLettersAreReadable) {
    base::DefinitionFiles& files = base::definition_files();
    text::copy_text(
        files.path[0], sizeof files.path[0],
        test_args::dos_path(std::string(MENU_SOURCE_DIR) + "/examples/demo.dat").c_str());
    ASSERT_GT(base::load_definition_file(), 0);
    int items = 0;
    for (const char* name : {"main", "commands", "scripts"}) {
        Menu menu{};
        ASSERT_EQ(build_menu(files.count, files.text, name, menu), 0) << name;
        MenuItem* item = menu.items;
        for (int i = 0; i < menu.item_count; ++i, item = item->next) {
            if ((item->flags & ITEM_ACTIONS) == 0 || std::strchr(item->text, '&') == nullptr)
                continue;
            ++items;
            SCOPED_TRACE(std::string(name) + ": " + item->text);
            const int plain = item_attribute(*item, menu, false);
            const int current = item_attribute(*item, menu, true);
            EXPECT_GE(worst_contrast(plain), 4.5);
            EXPECT_GE(worst_contrast(plain ^ 0xF8), 4.0);
            EXPECT_GE(worst_contrast(current), 4.5);
            EXPECT_GE(worst_contrast(current ^ 0xF8), 2.0);
        }
        free_menu(menu);
    }
    EXPECT_GE(items, 10);
}
