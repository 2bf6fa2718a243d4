// The menu loop driven through whole program runs: keys, hotkeys, results.
#include <sstream>

#include "menu_fixture.h"
#include "pc/dos.h"
#include "values/variables.h"

namespace {

using LoopTest = ProgramTest;

std::string long_menu(int items) {
    std::string text = "menu main\n";
    for (int i = 1; i <= items; ++i)
        text += "item Item" + std::to_string(i) + " return " + std::to_string(i) + "\n";
    return text;
}

const char* const THREE_ITEMS = "menu main\n"
                                "item One return 1\n"
                                "item Two return 2\n"
                                "item Three return 3\n";

} // namespace

TEST_F(LoopTest, KeysChooseItems) {
    struct Case {
        const char* keys;
        int result;
    };
    const Case cases[] = {
        {"{Enter}", 1},
        {"{Down}{Enter}", 2},
        {"{Down}{Down}{Down}{Enter}", 1}, // the ring has no end
        {"{Up}{Enter}", 3},
        {"{Tab}{Tab}{Enter}", 3},
        {"{Shift-Tab}{Enter}", 3},
        {"{PgDn}{Enter}", 3},
        {"{Down}{PgUp}{Enter}", 1},
        {"{Esc}", 0},
        {"{Ctrl-C}", -1},
        {"{Ctrl-D}", -1},
        {"xyz{Down}{Enter}", 2}, // other keys are dropped
        {"{Ctrl-J}", 1},         // Ctrl-Enter selects too
        {"{End}{Enter}", 3},
        {"{Down}{Home}{Enter}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        definition(THREE_ITEMS);
        EXPECT_EQ(run(c.keys), c.result);
        reset_run_state_for_next_case();
    }
}

TEST_F(LoopTest, GeometricMoves) {
    // A and C in column 2 at rows 5 and 7, B in another column at row 6.
    definition("menu main dims 12,40\n"
               "item A at 5,2 return 1\n"
               "item B at 6,20 return 2\n"
               "item C at 7,2 return 3\n");
    EXPECT_EQ(run("{Down}{Enter}"), 3); // same column, nearest below
    reset_run_state_for_next_case();
    definition("menu main dims 12,40\n"
               "item A at 5,2 return 1\n"
               "item B at 6,20 return 2\n"
               "item C at 7,2 return 3\n");
    EXPECT_EQ(run("{Down}{Down}{Enter}"), 1); // nothing below: next in ring order
    reset_run_state_for_next_case();
    definition("menu main dims 12,40\n"
               "item A at 5,2 return 1\n"
               "item B at 5,20 return 2\n");
    EXPECT_EQ(run("{Right}{Enter}"), 2);
}

TEST_F(LoopTest, SingleSelectableItemRunsAtOnce) {
    definition("menu main\ntext Hello\nitem Only return 4\n");
    EXPECT_EQ(run(""), 4);
    EXPECT_EQ(presenter().escapes_delivered(), 0);
}

TEST_F(LoopTest, NoSelectableItemWaitsForAnyKey) {
    definition("menu main\ntext Hello\ntext World\n");
    EXPECT_EQ(run("q"), 0);
}

TEST_F(LoopTest, NoEscapeKeepsTheMenuOpen) {
    definition("menu main noescape\nitem A return 7\nitem B return 8\n");
    EXPECT_EQ(run("{Esc}{Esc}{Down}{Enter}"), 8);
}

TEST_F(LoopTest, ReturnZeroKeepsTheMenuOpenNosaveCloses) {
    definition("menu main\nitem A return 0\nitem B return 8\n");
    EXPECT_EQ(run("{Enter}{Down}{Enter}"), 8);
    reset_run_state_for_next_case();
    definition("menu main nosave\nitem A return 0\nitem B return 8\n");
    EXPECT_EQ(run("{Enter}{Down}{Enter}"), 0);
}

TEST_F(LoopTest, HotkeysOpenMenusAndPassResultsOn) {
    const char* defs = "menu main hotkey F2 other\n"
                       "item A return 1 hotkey F1 help\n"
                       "item B return 9\n"
                       "menu help\nitem Two return 2\nitem Zero return 0\n"
                       "menu other\nitem Five return 5\nitem X return 6\n";
    struct Case {
        const char* keys;
        int result;
    };
    const Case cases[] = {
        {"{F1}{Enter}", 1},                         // help ends with 2: this menu with 1
        {"{F1}{Down}{Enter}{Esc}{Down}{Enter}", 9}, // help ends with 0: a new pass
        {"{F1}{Esc}{Esc}", 0},
        {"{F2}{Enter}", 4},
        {"{Down}{F1}{Down}{Enter}", 1}, // an item's hotkey works only on its item: F1 dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        definition(defs);
        EXPECT_EQ(run(c.keys), c.result);
        reset_run_state_for_next_case();
    }
}

TEST_F(LoopTest, HotkeyToAMissingMenu) {
    definition("menu main hotkey F2 nowhere\nitem A return 1\nitem B return 2\n");
    EXPECT_EQ(run("{F2}"), -2);
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: nowhere"});
}

TEST_F(LoopTest, MatchPreselects) {
    definition("set pick tHREE\n"
               "menu main match three\n"
               "item One return 1\nitem Two return 2\nitem $pick return 3\n");
    EXPECT_EQ(run("{Enter}"), 3);
}

TEST_F(LoopTest, ReturnNamesAVariable) {
    definition("set total type int 7\n"
               "menu main\nitem A return total\nitem B return missing\n");
    EXPECT_EQ(run("{Enter}"), 7);
    reset_run_state_for_next_case();
    definition("menu main\nitem A return total\nitem B return missing\n");
    EXPECT_EQ(run("{Down}{Enter}"), -1);
}

TEST_F(LoopTest, NestedMenuItemGoesOnAfterwards) {
    definition("menu main\nitem Sub menu sub return 3\nitem B return 9\n"
               "menu sub\nitem X return 5\nitem Y return 6\n");
    EXPECT_EQ(run("{Enter}{Enter}"), 3); // the sub menu's 5 is not used
}

TEST_F(LoopTest, EverytimeItemsRunWithDebugHeldOff) {
    // The everytime item counts idle passes; with -d its unknown-word report
    // would show if DEBUG were not held off.
    definition("set n type int 0\n"
               "menu main\n"
               "item tick everytime script count\n"
               "item A return n\nitem B return 2\n"
               "script count\nset n type int ${n} + 1\ndisplay n frob\n");
    int r = run("{wait}{wait}{wait}{Down}{Enter}", {"-d"});
    EXPECT_GT(r, 0);
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("unknown 'display' word"), std::string::npos) << m;
}

TEST_F(LoopTest, MouseClicksChooseAndRightButtonLeaves) {
    definition("menu main at 5,10\nitem One return 1\nitem Two return 2\n");
    EXPECT_EQ(run("{Click 7,13}", {"-m"}), 2);
    reset_run_state_for_next_case();
    definition("menu main at 5,10\nitem One return 1\nitem Two return 2\n");
    EXPECT_EQ(run("{RClick 1,1}", {"-m"}), 0);
}

TEST_F(LoopTest, ClicksAreSeenWhileTheKeyboardIsPolled) {
    // The keyboard poll idles for input; a press that came in the wait
    // before it must still be down when the loop reads the buttons.
    const char* const defs[] = {
        "menu main at 5,10\nitem One return 1\nitem Two return 2\n",
        "set n type int 0\nmenu main at 5,10\nitem One return 1\nitem Two return 2\n"
        "item Tick everytime script inc\nscript inc\nset n type int ${n} + 1\n",
    };
    const char* const keys[] = {
        "{Click 7,13}",
        "{wait}{Click 7,13}",
        "{wait 300}{Click 7,13}",
        "{Press 7,13}{Release}",
        "{Move 7,13}{Press 7,13}{Release}",
        "{Move 7,13}{Press 7,13}{wait}{Release}",
        "{Down}{Up}{Click 7,13}",
    };
    for (const char* def : defs)
        for (const char* k : keys) {
            SCOPED_TRACE(std::string(def) + k);
            definition(def);
            EXPECT_EQ(run(k, {"-m"}), 2);
            EXPECT_EQ(presenter().escapes_delivered(), 0);
            reset_run_state_for_next_case();
        }
}

TEST_F(LoopTest, FlushkeysDropsTypedAheadKeys) {
    definition("menu main\nitem A menu sub\nitem B return 2\n"
               "menu sub flushkeys\nitem X return 5\nitem Y return 6\n");
    // The keys typed before the sub menu opens are discarded there.
    EXPECT_EQ(run("{Enter}"), 0);
}

TEST_F(LoopTest, ExecuteStoresErrorlevelAndReturnsIt) {
    definition("menu main\nitem Run execute \"exit 3\" return errorlevel\nitem Ok execute true "
               "return errorlevel\n");
    EXPECT_EQ(run("{Enter}{wait 2000}"), 3);
    reset_run_state_for_next_case();
    definition("menu main\nitem Run execute \"exit 3\" return errorlevel\nitem Ok execute true "
               "return errorlevel\n");
    EXPECT_EQ(run("{Down}{Enter}{wait 2000}{Esc}"), 0); // exit 0 keeps the menu open
}

TEST_F(LoopTest, ExecuteRestoresTheDirectory) {
    std::filesystem::create_directories(dir_ / "sub");
    definition("menu main\nitem Run execute \"cd sub\" return errorlevel\nitem B return 2\n");
    char before[260];
    run("{Enter}{wait 2000}{Esc}");
    pc::dos_getcwd(before, sizeof before);
    std::string expected = program_path();
    expected.resize(expected.rfind('\\'));
    EXPECT_EQ(std::string(before), expected);
}

TEST_F(LoopTest, OnkeyItemsReceiveOtherKeys) {
    // The key waits for the item's script, which reads it.
    definition("set r type int 0\n"
               "menu main\nitem Typing onkey script grab return r\nitem B return 2\n"
               "script grab\ngetchar k\nset r type int 5\n");
    EXPECT_EQ(run("x"), 5);
}

TEST_F(LoopTest, UnreadableIncludeIsReportedAndTheMenuStillRuns) {
    std::filesystem::create_directories(dir_ / "adir");
    definition("include " + (dir_ / "adir").string() + "\nmenu main\nitem A return 1\nitem B\n");
    EXPECT_EQ(run(""), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("can not read include file."), std::string::npos) << messages[0];
}

TEST_F(LoopTest, OneClickActsOnce) {
    // A press held on an item opens a sub menu whose item lies under the
    // pointer: the sub menu must not take the same press as its own.
    definition("set hit type int 0\n"
               "menu main at 5,10\nitem One menu sub return hit\nitem Two return 2\n"
               "menu sub at 5,10\nitem Under script mark\nitem Other return 8\n"
               "script mark\nset hit type int 9\n");
    EXPECT_EQ(run("{Press 6,13}{wait}{wait}{Release}{RClick 1,1}{Down}{Enter}", {"-m"}), 2);
}

TEST_F(LoopTest, ActionsRunInOrderAndSubstituteWhenChosen) {
    // execute, then menu, then script, all with the one argument text; the
    // command text is substituted when the item is chosen, not when it is built.
    definition("set code type int 1\n"
               "menu main\n"
               "item Bump script bump\n"
               "item Run execute \"exit $code\" return errorlevel\n"
               "script bump\nset code type int ${code} + 5\n");
    EXPECT_EQ(run("{Enter}{Down}{Enter}{wait 2000}"), 6);
    reset_run_state_for_next_case();
    // The sub menu's single item runs at once and multiplies by 10; the
    // script then adds 3: (1 * 10) + 3 = 13 only in this order.
    definition("set n type int 1\n"
               "menu main\nitem All execute true menu both script both return n\nitem B\n"
               "menu both\nitem M script times\n"
               "script times\nset n type int ${n} * 10\n"
               "script both\nset n type int ${n} + 3\n");
    EXPECT_EQ(run("{wait 2000}"), 13);
}

TEST_F(LoopTest, WithoutTheKeyboardTypedKeysWaitAndTheMouseStillWorks) {
    // -k: the loop does not look at keys; they stay in the buffer, and the
    // loop still blocks for the next input instead of spinning on them.
    definition("menu main at 5,10\nitem One return 1\nitem Two return 2\n");
    EXPECT_EQ(run("ab{Enter}{Click 7,13}", {"-k", "-m"}), 2);
    reset_run_state_for_next_case();
    // With an everytime item the idle passes go on, and input still arrives
    // between them: the click on Two gives the count of idle runs.
    definition("set n type int 0\n"
               "menu main at 5,10\nitem One return 1\nitem Two return n\n"
               "item Tick everytime script inc\n"
               "script inc\nset n type int ${n} + 1\n");
    EXPECT_GT(run("ab{wait}{Click 7,13}", {"-k", "-m"}), 0);
}

TEST_F(LoopTest, DemoBackItemsReturnToTheMainMenu) {
    // The demo's sub menus close with their Back items, and Quit then ends
    // the program with its exit code.
    std::ifstream in(std::string(MENU_SOURCE_DIR) + "/examples/demo.dat");
    std::stringstream demo;
    demo << in.rdbuf();
    ASSERT_FALSE(demo.str().empty());
    const char* const cases[] = {
        "{Down*4}{Enter}",                             // Quit
        "{Enter}{PgDn}{Enter}{Down*4}{Enter}",         // Commands, Back, Quit
        "{Down*2}{Enter}{PgDn}{Enter}{Down*2}{Enter}", // Scripts, Back, Quit
    };
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        definition(demo.str());
        EXPECT_EQ(run(keys), 5);
        EXPECT_EQ(presenter().escapes_delivered(), 0);
        reset_run_state_for_next_case();
    }
}

TEST_F(LoopTest, RunscriptRunsAtEveryOpening) {
    definition("set n type int 0\n"
               "menu main\nitem Sub menu sub\nitem Count return n\n"
               "menu sub runscript inc\nitem X return 1\nitem Y return 2\n"
               "script inc\nset n type int ${n} + 1\n");
    EXPECT_EQ(run("{Enter}{Esc}{Enter}{Esc}{Down}{Enter}"), 2);
}

// Every item of a menu taller than the screen can be reached and is seen
// where it is chosen.
TEST_F(LoopTest, LongMenusScrollToTheCurrentItem) {
    struct Case {
        const char* keys;
        int result;
        int shown_row; // where the chosen item is on the last screen
    };
    const Case cases[] = {
        {"{Down*30}{Enter}", 31, 23},   {"{Up}{Enter}", 40, 23},   {"{Down*30}{Home}{Enter}", 1, 1},
        {"{End}{Up*25}{Enter}", 15, 1}, {"{PgDn}{Enter}", 40, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        definition(long_menu(40));
        EXPECT_EQ(run(c.keys), c.result);
        const std::string label = "Item" + std::to_string(c.result);
        std::string shown;
        for (int col = 2; col < 2 + static_cast<int>(label.size()); ++col)
            shown.push_back(static_cast<char>(presenter().cell(c.shown_row, col) & 0xFF));
        EXPECT_EQ(shown, label);
        EXPECT_EQ(presenter().attribute(c.shown_row, 2), 0x70); // highlighted
        EXPECT_EQ(presenter().cell(24, 0) & 0xFF, 0xC8);        // the frame's bottom line
        reset_run_state_for_next_case();
    }
}

TEST_F(LoopTest, LongMenusScrollByClicksOnTheFrame) {
    // The bottom line pages down (the view stops at the last item), the top
    // line pages up; a click on an item in the view chooses it.
    const std::pair<const char*, int> cases[] = {
        {"{Click 24,5}{Click 23,3}", 40},
        {"{Click 24,5}{Enter}", 18}, // the first item of the new view is current
        {"{Click 24,5}{Click 0,5}{Click 2,3}", 2},
        {"{Click 23,3}", 23},
    };
    for (const auto& [keys, result] : cases) {
        SCOPED_TRACE(keys);
        definition(long_menu(40));
        EXPECT_EQ(run(keys, {"-m"}), result);
        reset_run_state_for_next_case();
    }
}

// A letter or digit an item marks with "&" chooses the next item marking it.
TEST_F(LoopTest, MarkedLettersChooseTheirItems) {
    const char* const menu = "set k type str q\n"
                             "menu main\n"
                             "item &Apple return 1\n"
                             "item &Banana return 2\n"
                             "item &avocado return 3\n"
                             "item Option&4 return 4\n"
                             "item Plain return 5\n"
                             "item &$k return 6\n"
                             "text &Zed\n";
    const std::pair<const char*, int> cases[] = {
        {"b", 2},
        {"a", 3},         // the first after the current one
        {"A", 3},         // letter case does not matter
        {"{Down*2}a", 1}, // round the ring
        {"4", 4},
        {"q", 6},                // the label as substituted
        {"z{Down*4}{Enter}", 5}, // a text marks nothing; the key is dropped
        {"p{Enter}", 1},         // unmarked letters are dropped
    };
    for (const auto& [keys, result] : cases) {
        SCOPED_TRACE(keys);
        definition(menu);
        EXPECT_EQ(run(keys), result);
        reset_run_state_for_next_case();
    }
    // An onkey item gets the letter itself.
    definition("set r type int 0\n"
               "menu main\nitem Typing onkey script grab return r\nitem E&xit return 9\n"
               "script grab\ngetchar k\nset r type int 5\n");
    EXPECT_EQ(run("x"), 5);
}

// Lock-down: the shell key starts no shell and Ctrl-C, Ctrl-D only close a
// menu as Esc does, whether the environment or the definition sets it.
TEST_F(LoopTest, LockdownKeepsTheUserInTheItems) {
    const std::string marker = (dir_ / "shell-ran").string();
    const std::string fake = (dir_ / "shell.sh").string();
    std::ofstream(fake) << "#!/bin/sh\ntouch '" << marker << "'\n";
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    setenv("COMSPEC", fake.c_str(), 1);
    struct Case {
        const char* env;    // MENU_LOCKDOWN, or null
        const char* preset; // definition lines before the menus
        const char* main;   // words of the main menu
        const char* keys;
        int result;
        bool shell_runs;
    };
    const Case cases[] = {
        {nullptr, "", "", "!{Down}{Enter}", 2, true},
        {"1", "", "", "!{Down}{Enter}", 2, false},
        {"0", "", "", "!{Down}{Enter}", 2, true},
        {nullptr, "set MENU_LOCKDOWN type int 1\n", "", "!{Down}{Enter}", 2, false},
        {nullptr, "set MENU_LOCKDOWN type str yes\n", "", "!{Down}{Enter}", 2, false},
        {"1", "set MENU_LOCKDOWN type int 0\n", "", "!{Down}{Enter}", 2, false},
        {nullptr, "", "noescape", "{Ctrl-C}", -1, false},
        {"1", "", "", "{Ctrl-C}", 0, false}, // as Esc
        {"1", "", "noescape", "{Ctrl-C}{Ctrl-D}{Down}{Enter}", 2, false},
        {"1", "", "noescape", "{Enter}{Ctrl-C}{Down}{Enter}", 2, false}, // the sub menu closes
        {"1", "", "noescape", "{Enter}{Ctrl-D}{Down}{Enter}", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "-") + " " + c.preset + c.main + " " + c.keys);
        if (c.env != nullptr) setenv("MENU_LOCKDOWN", c.env, 1);
        std::filesystem::remove(marker);
        definition(std::string(c.preset) + "menu main " + c.main +
                   "\nitem Sub menu sub\nitem Two return 2\n"
                   "menu sub\nitem X return 7\nitem Y return 8\n");
        EXPECT_EQ(run(c.keys), c.result);
        EXPECT_EQ(std::filesystem::exists(marker), c.shell_runs);
        unsetenv("MENU_LOCKDOWN");
        reset_run_state_for_next_case();
    }
    unsetenv("COMSPEC");
}

// A button held (or its release lost) does not lock the keyboard out: Ctrl-C
// and Esc act at once (the press is dropped), another key ends the wait as
// the release would (the press is acted on), and the everytime items go on.
TEST_F(LoopTest, HeldButtonLeavesTheKeyboardWorking) {
    const char* const two_items = "menu main at 5,10\nitem One return 1\nitem Two return 2\n";
    struct Case {
        const char* keys;
        int result;
    };
    const Case cases[] = {
        {"{Press 6,13}{Ctrl-C}", -1},     {"{Press 6,13}{wait 100}{Esc}", 0},
        {"{Press 6,13}{Down}", 1},        // the press on One, released by the key
        {"{Press 6,13}{Down}{Enter}", 1}, // the key is not lost either: One's 1 came first
        {"{Press 1,1}{Down}{Enter}", 2},  // a press on no item, then the keys move and choose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        definition(two_items);
        EXPECT_EQ(run(c.keys, {"-m"}), c.result);
        EXPECT_EQ(presenter().escapes_delivered(), 0);
        reset_run_state_for_next_case();
    }
    // A menu the press opened (a key let it act) does not take the same
    // press as its own: Under stays unchosen, the keys go on in the sub menu.
    definition("set hit type int 0\n"
               "menu main at 5,10\nitem One menu sub return hit\nitem Two return 2\n"
               "menu sub at 5,10\nitem Under script mark\nitem Other return 8\n"
               "script mark\nset hit type int 9\n");
    EXPECT_EQ(run("{Press 6,13}{Down}{Enter}{Release}{Esc}", {"-m"}), 0);
    reset_run_state_for_next_case();
    // The everytime items run while the button is held: the fifth idle pass
    // ends the menu with 7.
    definition("set n type int 0\nset stop type int 0\n"
               "menu main at 5,10\nitem Tick everytime script inc return stop\n"
               "item One return 1\nitem Two return 2\n"
               "script inc\nset n type int ${n} + 1\nif isequal ${n} 5 then\n"
               "set stop type int 7\nendif\n");
    EXPECT_EQ(run("{Press 7,13}{wait 2000}", {"-m"}), 7);
}
