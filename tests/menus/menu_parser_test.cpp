// Menu parser: records built from definition lines, the layout, the reports.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menu_fixture.h"
#include "pc/keys.h"
#include "pc/memory.h"

using namespace menus;

namespace {

// Releases the menu when the test body ends, including the early return a failed ASSERT makes. The
// value initialiser matters because free_menu also runs on menus whose build failed or never
// happened. A copy of a holder would release the same records twice, so keep it to one owner.
struct MenuHolder {
    Menu menu{};
    ~MenuHolder() { free_menu(menu); }
};

// Walks next links n times from the first record. The records form a ring, so an n past the end
// wraps instead of failing: nth(m, 2) on a two-record menu gives record 0 again. With n above 0
// the menu must hold at least one record.
MenuItem* nth(Menu& m, int n) {
    MenuItem* it = m.items;
    while (n-- > 0)
        it = it->next;
    return it;
}

using ParserTest = MenuTest;

} // namespace

TEST_F(ParserTest, TwoPlainItemsGiveTheDefaultGeometry) {
    MenuHolder h;
    ASSERT_EQ(build({"menu main", "item Alpha", "item Beta"}, h.menu), 0);
    // The widest label plus four columns: Alpha is 5 long, so 5 + 4 = 9. The height is the two
    // items plus the top and bottom frame rows.
    EXPECT_EQ(h.menu.width, 9);
    EXPECT_EQ(h.menu.height, 4);
    EXPECT_EQ(h.menu.row, 0);
    EXPECT_EQ(h.menu.col, 0);
    EXPECT_EQ(h.menu.attr, 0x07);
    // Items start one row below the frame's top and two columns in from its left edge, then take
    // one row each.
    EXPECT_EQ(nth(h.menu, 0)->row, 1);
    EXPECT_EQ(nth(h.menu, 0)->col, 2);
    EXPECT_EQ(nth(h.menu, 1)->row, 2);
    EXPECT_EQ(nth(h.menu, 1)->col, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ParserTest, RingLinksAndCentring) {
    MenuHolder h;
    ASSERT_EQ(build({"menu main at -1,-1", "item Alpha", "item Beta"}, h.menu), 0);
    // Centring on an 80 by 25 screen, halves rounded down: (80 - 9) / 2 = 35 and (25 - 4) / 2 =
    // 10.
    EXPECT_EQ(h.menu.col, 35);
    EXPECT_EQ(h.menu.row, 10);
    MenuItem* a = nth(h.menu, 0);
    MenuItem* b = nth(h.menu, 1);
    EXPECT_EQ(a->next, b);
    // The last record links back to the first and the first back to the last, so code walking the
    // records must stop on the count or on the starting record, not on a null pointer.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    // The owner is the address of the menu that was built into, so a filled Menu must stay where
    // it is while its records are in use.
    EXPECT_EQ(a->owner, &h.menu);
    EXPECT_EQ(a->row, 11);
    EXPECT_EQ(b->row, 12);
    // Item positions are absolute screen cells worked out after the menu is centred: 35 + 2 = 37.
    EXPECT_EQ(a->col, 37);
}

TEST_F(ParserTest, PositionsFollowTheRecordBefore) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m at 5,10 dims 10,30", "item A", "item B", "item C at 3,0", "item D",
                     "item E at -1,-1", "item F at -2,-3",
                     "item ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567 at 0,-1"},
                    h.menu),
              0);
    // A positive row counts from the menu's row, while a column of 0 keeps the column of the
    // record before. The next record, D, has no position and goes one row below C.
    EXPECT_EQ(nth(h.menu, 2)->row, 8);  // menu row + 3
    EXPECT_EQ(nth(h.menu, 2)->col, 12); // column of B
    EXPECT_EQ(nth(h.menu, 3)->row, 9);
    // For an item, -1 centres inside the menu rather than on the screen: row 5 + 5 = 10, and
    // column 10 + 29 / 2 = 24 for a one-letter label.
    EXPECT_EQ(nth(h.menu, 4)->row, 5 + 10 / 2);
    EXPECT_EQ(nth(h.menu, 4)->col, 10 + (30 - 1) / 2);
    // Values below -1 count back from the menu's origin with -1 taken by centring, hence the + 1:
    // -2 gives row 4 and -3 gives column 8, both outside the frame.
    EXPECT_EQ(nth(h.menu, 5)->row, 5 - 2 + 1);
    EXPECT_EQ(nth(h.menu, 5)->col, 10 - 3 + 1);
    // A centred label wider than the menu starts left of it.
    EXPECT_EQ(nth(h.menu, 6)->col, 10 + (30 - 34) / 2);
}

TEST_F(ParserTest, WordsSetTheirFields) {
    // Flags, colour and hotkey are compared in each case, so a zero in the table checks that the
    // word left that field alone. A null action means the action text is not looked at.
    struct Case {
        const char* line;
        int flags, flags2, attr, hotkey;
        const char* hotkey_target;
        const char* action;
    };
    // Rows worth knowing: an item's colour words are combined bit by bit, so red 4 and blue 1 give
    // 5. Execute and script on one line set both flags, but the later word supplies the action
    // text. Only the digit right after F counts, so F10 reads as F1.
    const Case cases[] = {
        {"item OK background bl textcolor yel", 0, 0, 0x0E, 0, "", nullptr},
        {"item X textcolor red textcolor blue", 0, 0, 0x05, 0, "", nullptr},
        {"item X execute a.exe script s", ITEM_EXECUTE | ITEM_SCRIPT, 0, 0, 0, "", "s"},
        {"item X menu \"two words\" onkey autonext everytime",
         ITEM_MENU | ITEM_ONKEY | ITEM_EVERYTIME, ITEM_AUTONEXT, 0, 0, "", "two words"},
        {"item X hotkey f9 helpme", 0, 0, 0, 0x4300, "helpme", nullptr},
        {"item X hotkey esc h", 0, 0, 0, pc::KEY_ESC, "h", nullptr},
        {"item X hotkey ll h", 0, 0, 0, pc::KEY_LEFT, "h", nullptr},
        {"item X hotkey sp h", 0, 0, 0, pc::KEY_SPACE, "h", nullptr},
        {"item X hotkey F10 h", 0, 0, 0, pc::KEY_F1, "h", nullptr},
        {"item execute", 0, 0, 0, 0, "", nullptr}, // the first word is always the label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MenuHolder h;
        ASSERT_EQ(build({"menu m", c.line}, h.menu), 0);
        MenuItem* it = h.menu.items;
        EXPECT_EQ(it->flags, c.flags);
        EXPECT_EQ(it->flags2, c.flags2);
        // An item without colour words keeps attribute 0; it does not copy the menu's attribute
        // the way decorations do.
        EXPECT_EQ(it->attr, c.attr);
        EXPECT_EQ(it->hotkey, c.hotkey);
        EXPECT_STREQ(it->hotkey_target, c.hotkey_target);
        // Skipped for null, since EXPECT_STREQ would otherwise demand that action_text return null
        // too.
        if (c.action != nullptr) {
            EXPECT_STREQ(action_text(*it), c.action);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ParserTest, MenuWordsReplaceColoursAndSetStyle) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m name \"The title\" textcolor red textcolor blue background cyan "
                     "border none single noescape flushkeys nosave match Beta",
                     "item Alpha", "item Beta"},
                    h.menu),
              0);
    // On the menu line a later colour replaces the earlier one, unlike on an item line: blue 1 is
    // left of red and blue, and cyan 3 goes in the high half, giving 0x31.
    EXPECT_EQ(h.menu.attr, 0x31);
    // Border words do add up: none and single leave both bits set, and neither cancels the other.
    EXPECT_EQ(h.menu.style,
              MENU_BORDER_NONE | MENU_BORDER_SINGLE | MENU_NOESCAPE | MENU_FLUSHKEYS | MENU_NOSAVE);
    EXPECT_STREQ(h.menu.title, "The title");
    EXPECT_STREQ(h.menu.match_text, "Beta");
}

// The word shadow sets its own style bit and closes the border list, so the double after it adds
// no border. Reading still carries on, which the title set by the last word shows.
TEST_F(ParserTest, BorderListEndsAtTheFirstOtherWord) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m border single shadow double name T", "item A"}, h.menu), 0);
    EXPECT_EQ(h.menu.style, MENU_BORDER_SINGLE | MENU_SHADOW);
    EXPECT_STREQ(h.menu.title, "T");
}

TEST_F(ParserTest, ReturnValues) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m", "item A return 10", "item B return 10h", "item C return total",
                     "item D return -1"},
                    h.menu),
              0);
    EXPECT_EQ(nth(h.menu, 0)->return_value.type, values::TYPE_INT);
    EXPECT_EQ(nth(h.menu, 0)->return_value.cell, 10u);
    // A trailing h makes the number hexadecimal, so 10h is 16. Text that is not read as a number,
    // such as total, is kept as a string.
    EXPECT_EQ(nth(h.menu, 1)->return_value.cell, 16u);
    EXPECT_EQ(nth(h.menu, 2)->return_value.type, values::TYPE_STR);
    EXPECT_STREQ(values::value_text(nth(h.menu, 2)->return_value), "total");
    EXPECT_STREQ(values::value_text(nth(h.menu, 3)->return_value), "-1");
}

TEST_F(ParserTest, DecorationsTakeTheMenuAttribute) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m background blue textcolor white", "box at 1,1 dims 3,10 border single",
                     "text Hello at 2,2 using %s!", "display time textcolor yellow", "separator =-",
                     "item A"},
                    h.menu),
              0);
    MenuItem* box = nth(h.menu, 0);
    EXPECT_EQ(box->flags, ITEM_DECORATION);
    EXPECT_EQ(box->kind, DECORATION_BOX);
    EXPECT_EQ(box->style, MENU_BORDER_SINGLE);
    // No colour words on the box, so it gets the menu's: blue 1 in the high half and white 7 in
    // the low half.
    EXPECT_EQ(box->attr, 0x17);
    EXPECT_EQ(box->text, nullptr);
    MenuItem* text = nth(h.menu, 1);
    EXPECT_EQ(text->kind, DECORATION_TEXT);
    EXPECT_STREQ(text->text, "Hello");
    EXPECT_STREQ(action_text(*text), "%s!");
    // The using text is stored where an item keeps its action text, but the type stays 0, so code
    // must not take the presence of text as a sign of an action to run.
    EXPECT_EQ(text->action.type, 0);
    MenuItem* display = nth(h.menu, 2);
    EXPECT_EQ(display->kind, DECORATION_DISPLAY);
    // One colour word is enough to stop the copying: the background stays 0 and does not become
    // the menu's blue, which would have given 0x1E.
    EXPECT_EQ(display->attr, 0x0E); // its own colour: not taken from the menu
    MenuItem* sep = nth(h.menu, 3);
    EXPECT_EQ(sep->flags, ITEM_SEPARATOR);
    EXPECT_STREQ(sep->text, "=-");
}

TEST_F(ParserTest, MenuHotkeysNewestFirst) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m hotkey F1 help hotkey dn down", "item A"}, h.menu), 0);
    ASSERT_NE(h.menu.hotkeys, nullptr);
    // Each new hotkey goes to the front of the list, so dn, written last, is found first. Hotkeys
    // live in their own list and do not add to item_count.
    EXPECT_EQ(h.menu.hotkeys->key, pc::KEY_DOWN);
    EXPECT_STREQ(h.menu.hotkeys->target, "down");
    ASSERT_NE(h.menu.hotkeys->next, nullptr);
    EXPECT_EQ(h.menu.hotkeys->next->key, pc::KEY_F1);
    EXPECT_EQ(h.menu.item_count, 1);
}

TEST_F(ParserTest, Reports) {
    struct Case {
        // The list only refers to an array that lives as long as cases does. Do not copy a Case
        // out of this function, or its lines would be left dangling.
        std::initializer_list<const char*> lines;
        int debug;
        int result;
        std::vector<std::string> expected;
    };
    // Missing width or items and bad hotkeys are reported even with debug at 0; unknown words and
    // colours need debug at 1. Only the structural errors make the build fail. Giving dims removes
    // the width error, and a lone box is enough to count as a record.
    const Case cases[] = {
        {{"menu m"}, 0, -1, {"error: no width to menu", "error: no items in menu"}},
        {{"menu m dims 5,20"}, 0, -1, {"error: no items in menu"}},
        {{"menu m hotkey F0 x", "item A"}, 0, 0, {"error: expected 'F[1-9]' for hotkey"}},
        {{"menu m hotkey Fx x", "item A"}, 0, 0, {"error: expected 'F[1-9]' for hotkey"}},
        {{"menu m hotkey lt x", "item A"}, 0, 0, {"error: expected 'F[1-9]' for hotkey"}},
        {{"menu m", "item A hotkey q help"}, 0, 0, {"error: expected 'F[1-9]' for item hotkey"}},
        {{"menu m", "item A zork at 3,4"}, 0, 0, {}},
        {{"menu m", "item A zork at 3,4"},
         1,
         0,
         {"error: unknown 'item' word: 'zork at 3,4' in 'zork at 3,4'"}},
        {{"menu m frob", "item A"}, 1, 0, {"error: unknown 'menu' word: 'frob' in 'frob'"}},
        {{"menu m", "box frob"}, 1, 0, {"error: unknown 'box' word: 'frob' in 'frob'"}},
        {{"menu m", "text T frob", "item A"},
         1,
         0,
         {"error: unknown 'text' word: 'frob' in 'frob'"}},
        {{"menu m", "display T frob", "item A"},
         1,
         0,
         {"error: unknown 'display' word: 'frob' in 'frob'"}},
        {{"menu m background puce", "item A"},
         1,
         0,
         {"warning: unrecognized background word: puce"}},
        {{"menu m textcolor puce", "item A"}, 1, 0, {"warning: unrecognized textcolor word: puce"}},
        {{"menu m", "item A textcolor puce"}, 1, 0, {"warning: unrecognized color word: puce"}},
        {{"menu m border frilly lace", "item A"},
         1,
         0,
         {"frilly lace", "error: unknown 'menu' word: 'lace' in 'border frilly lace'"}},
        {{"menu m background puce", "item A"}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        // Messages pile up across builds, and the comparison below is for the exact list, so each
        // case has to start empty.
        messages.clear();
        base::settings().DEBUG = static_cast<std::int16_t>(c.debug);
        MenuHolder h;
        EXPECT_EQ(build(c.lines, h.menu), c.result);
        EXPECT_EQ(messages, c.expected);
    }
}

TEST_F(ParserTest, UnknownWordDoesNotStopTheLine) {
    MenuHolder h;
    ASSERT_EQ(build({"menu m", "item A zork at 3,4 return 2"}, h.menu), 0);
    // Only the unknown word itself is skipped; the at and return words behind it are still read.
    EXPECT_EQ(h.menu.items->return_value.cell, 2u);
}

TEST_F(ParserTest, FindsMenusByNameAndEndsTheBody) {
    const char* b = block({"menu first", "item One", "menu Second", "item Two", "scripts x",
                           "item Three", "script s", "item Four"});
    MenuHolder h;
    // Lookup ignores case and uses just the first word of the name, so SECOND finds the menu
    // written Second.
    ASSERT_EQ(build_menu(1, &b, "SECOND extra words", h.menu), 0);
    EXPECT_EQ(h.menu.item_count, 2); // "scripts" is a word of the body, "script" ends it
    EXPECT_STREQ(nth(h.menu, 1)->text, "Three");
    MenuHolder first;
    // A null name picks the first menu in the block.
    ASSERT_EQ(build_menu(1, &b, nullptr, first.menu), 0);
    EXPECT_STREQ(first.menu.items->text, "One");
    MenuHolder missing;
    EXPECT_EQ(build_menu(1, &b, "nope", missing.menu), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: nope"});
}

TEST_F(ParserTest, EarlierFileWins) {
    // Lines end in a zero byte and a run of zero bytes closes the block. When editing these
    // literals, do not put a digit straight after \0, since it would be read as part of the octal
    // escape.
    const char* b1 = "menu m\0item FromOne\0\0\0\0\0";
    const char* b2 = "menu m\0item FromTwo\0\0\0\0\0";
    const char* blocks[] = {b1, b2};
    MenuHolder h;
    ASSERT_EQ(build_menu(2, blocks, "m", h.menu), 0);
    EXPECT_STREQ(h.menu.items->text, "FromOne");
}

TEST_F(ParserTest, OverlongWordsAreCutToTheirFields) {
    std::string title = "menu m name " + std::string(200, 'T') + " match " + std::string(200, 'M');
    std::string item = "item " + std::string(500, 'L') + " hotkey F1 " + std::string(200, 'H');
    MenuHolder h;
    ASSERT_EQ(build({title.c_str(), item.c_str()}, h.menu), 0);
    // The title, match text and hotkey target are cut to fixed lengths, while the item label is
    // kept whole and still drives the width: 500 + 4 = 504.
    EXPECT_EQ(std::strlen(h.menu.title), 79u);
    EXPECT_EQ(std::strlen(h.menu.match_text), 79u);
    EXPECT_EQ(std::strlen(h.menu.items->hotkey_target), 83u);
    EXPECT_EQ(std::strlen(h.menu.items->text), 500u);
    EXPECT_EQ(h.menu.width, 504);
}

TEST_F(ParserTest, SetWordRunsAtEveryBuildAndReadsOn) {
    MenuHolder h;
    // The set word takes n type int 3 and leaves name Title, which must go back to the menu words
    // for the title to be set.
    ASSERT_EQ(build({"menu m set n type int 3 name Title", "item A"}, h.menu), 0);
    const values::Value* v = values::lookup_variable("n");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, values::TYPE_INT);
    EXPECT_EQ(static_cast<std::int16_t>(v->cell), 3);
    EXPECT_STREQ(h.menu.title, "Title");
}

// Reading a line runs nothing: the set word comes back to the caller with
// its text, and runs when the caller runs it.
TEST_F(ParserTest, ActionWordsAreHandedToTheCaller) {
    MenuHolder h;
    MenuAction action;
    const char* line = "name Title set m type int 4 background blue runscript s";
    const char* rest = parse_menu_line(line, h.menu, action);
    EXPECT_STREQ(h.menu.title, "Title");
    ASSERT_EQ(action.kind, MENU_ACTION_SET);
    EXPECT_STREQ(rest, "m type int 4 background blue runscript s");
    // Must be checked before run_menu_action, which is what creates the variable.
    EXPECT_EQ(values::lookup_variable("m"), nullptr);
    // The set line's rest is read as menu words; the runscript it reaches runs too.
    EXPECT_EQ(*run_menu_action(action, h.menu), '\0');
    const values::Value* v = values::lookup_variable("m");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<std::int16_t>(v->cell), 4);
    EXPECT_EQ(h.menu.attr & 0xF0, 0x10);
    // Here the action is only parsed: the returned text begins at the script's name and nothing
    // has run yet.
    EXPECT_EQ(*parse_menu_line("runscript s", h.menu, action), 's');
    EXPECT_EQ(action.kind, MENU_ACTION_RUNSCRIPT);
}

// ${NAME}:q in the menu word set is one word of the language: the variable
// holds the value itself; a value no word can hold is reported and sets nothing.
TEST_F(ParserTest, SetWordTakesAQuotedValueWhole) {
    const struct {
        const char* value;
        bool one_word;
    } cases[] = {{"a b", true}, {"it's", true}, {"$HOME `x` ;", true}, {"line\nnext", true},
                 {"", true},    {"x\"y", true}, {"say \"hi\"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("MENU_Q_TEST", c.value, 1);
        // Both variables are cleared in each round: a variable left under the environment name
        // could stand in for the value just set, and an old x would hide a refused set.
        values::remove_variable("MENU_Q_TEST");
        values::remove_variable("x");
        messages.clear();
        MenuHolder h;
        // The build returns 0 even when the value is refused, so callers cannot learn of a refused
        // set from the result.
        ASSERT_EQ(build({"menu m set x ${menu_q_test}:q name Title", "item A"}, h.menu), 0);
        const values::Value* v = values::lookup_variable("x");
        if (c.one_word) {
            ASSERT_NE(v, nullptr);
            EXPECT_STREQ(values::value_text(*v), c.value);
            EXPECT_STREQ(h.menu.title, "Title");
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(v, nullptr);
            EXPECT_EQ(messages.size(), 1u);
        }
    }
    ::unsetenv("MENU_Q_TEST");
}

TEST_F(ParserTest, FreeMenuReleasesEverything) {
    // Counted before the build, so the later comparison covers every block that building and
    // releasing take and give back. A plain Menu is used so that the state after free_menu can be
    // examined.
    std::size_t before = pc::heap_blocks_in_use();
    Menu m{};
    ASSERT_EQ(build({"menu m name T hotkey F1 x", "item A execute a return total using %d",
                     "text T using %s", "item B"},
                    m),
              0);
    free_menu(m);
    EXPECT_EQ(m.items, nullptr);
    EXPECT_EQ(m.item_count, 0);
    EXPECT_EQ(m.hotkeys, nullptr);
    EXPECT_EQ(m.saved_region.cells, nullptr);
    // Release clears the records and hotkeys but leaves the title readable.
    EXPECT_STREQ(m.title, "T");
    EXPECT_EQ(pc::heap_blocks_in_use(), before);
    free_menu(m); // a second release does nothing
}

// More records than the 16-bit count holds: those past the limit are refused
// with one message, the menu keeps a valid count and is released whole.
TEST_F(ParserTest, RecordsPastTheCountAreRefusedAndNothingLeaks) {
    // The zero bytes are appended as characters because a std::string made from a literal stops at
    // the first one inside it.
    std::string text = std::string("menu big") + '\0' + "item First execute a" + '\0';
    // With the first and last items this makes 102 records more than the limit. The refused last
    // item carries an action, so its text is part of the leak check too.
    for (int i = 0; i < MAX_MENU_RECORDS + 100; ++i)
        text += std::string("text t") + '\0';
    text += std::string("item Last execute b") + '\0';
    text.append(4, '\0');
    // Points into text, which must not be changed after this, as growing it could move the buffer.
    const char* blocks[] = {text.data()};
    const std::size_t before = pc::heap_blocks_in_use();
    // The second round shows that the report is given once per build, not once per run, and that
    // the first build left nothing behind.
    for (int opening = 0; opening < 2; ++opening) {
        messages.clear();
        Menu m{};
        build_menu(1, blocks, "big", m);
        EXPECT_EQ(m.item_count, MAX_MENU_RECORDS);
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "error: more than 32767 records in a menu"),
                  1);
        free_menu(m);
        EXPECT_EQ(pc::heap_blocks_in_use(), before);
    }
}

TEST_F(ParserTest, MonochromeColours) {
    base::settings().colour_display = 0;
    MenuHolder h;
    ASSERT_EQ(build({"menu m background blue textcolor red", "item A background red textcolor "
                                                             "blue"},
                    h.menu),
              0);
    // Without a colour display both backgrounds are dropped as well, leaving 0x07 for menu and
    // item alike.
    EXPECT_EQ(h.menu.attr, 0x07);
    EXPECT_EQ(h.menu.items->attr, 0x07);
    // The foreground is 7 whatever colour word was named, known or not.
    MenuHolder unknown;
    ASSERT_EQ(build({"menu m textcolor puce", "item A textcolor puce", "text T textcolor puce"},
                    unknown.menu),
              0);
    EXPECT_EQ(unknown.menu.attr, 0x07);
    EXPECT_EQ(unknown.menu.items->attr, 0x07);
    EXPECT_EQ(unknown.menu.items->next->attr, 0x07);
}

// A menu taller than the screen keeps its frame on the screen; its records
// keep the rows of the full layout and scroll inside the frame.
TEST_F(ParserTest, MenusThatCannotFitAreKeptOnTheScreen) {
    struct Case {
        const char* header;
        int items;
        // In these cases content_bottom is 0 when all records fit in the frame, otherwise the row
        // of the last record: 40 items starting at row 1 end at row 40.
        int row, height, content_bottom, first_item_row;
    };
    // For the third case, 6 items need 8 rows, and 20 + 8 passes the 25 rows of the screen, so the
    // menu moves up to 25 - 8 = 17 and its items start at 18. In the fourth, 23 items plus the
    // frame make 25, which leaves only row 0.
    const Case cases[] = {
        {"menu m", 40, 0, 25, 40, 1},          // taller than the screen
        {"menu m at -1,-1", 40, 0, 25, 40, 1}, // centred: from the top
        {"menu m at 20,10", 6, 17, 8, 0, 18},  // fits, once moved up
        {"menu m at 3,10", 23, 0, 25, 0, 1},   // exactly the screen's height
        {"menu m dims 6,20", 30, 0, 6, 30, 1}, // its own height, records below
        {"menu m at 2,0", 4, 2, 6, 0, 3},      // fits: as laid out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = std::string(c.header) + '\0';
        for (int i = 1; i <= c.items; ++i)
            text += "item Item " + std::to_string(i) + '\0';
        text.append(4, '\0');
        const char* b = text.data();
        MenuHolder h;
        ASSERT_EQ(build_menu(1, &b, nullptr, h.menu), 0);
        EXPECT_EQ(h.menu.row, c.row);
        EXPECT_EQ(h.menu.height, c.height);
        EXPECT_EQ(h.menu.content_bottom, c.content_bottom);
        EXPECT_EQ(h.menu.scroll, 0);
        EXPECT_EQ(nth(h.menu, 0)->row, c.first_item_row);
        // Holds for long menus too: the last of 40 items is at row 40, below the screen, so
        // drawing has to take the scroll into account.
        EXPECT_EQ(nth(h.menu, c.items - 1)->row, c.first_item_row + c.items - 1);
    }
}
