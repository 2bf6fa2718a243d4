// Headless presenter: delivery, exhaustion, screen text and the environment.
#include "frontend/headless.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless_env.h"
#include "pc/bios_video.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/presenter.h"
#include "pc/timer.h"
#include "screen/input.h"
#include "screen/text_screen.h"
#include "screen/ticks.h"
#include "shell/main.h"
#include "shell/run_state.h"

#include "../support/printers.h"
#include "../support/program_args.h"

namespace {

using frontend::HeadlessOptions;
using frontend::HeadlessPresenter;
using test_print::KeyWord;

// The tests drive a HeadlessPresenter the way a program would: build it from options, load its key
// script, install it, then call the screen functions. Each poll or blocking read makes the
// presenter hand over script steps, and time passes on its virtual clock, so the counts of polls,
// waits and milliseconds can be checked without sleeping. The emulated machine is global state,
// which is why the fixture resets it around each test.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::memory_reset();
        pc::bios_video_reset();
        pc::keyboard_reset();
        pc::timer_reset();
        pc::mouse_reset();
        pc::presenter_reset();
        base::settings_reset();
    }
    // Presenters local to a test body are already destroyed when this runs, so nothing global may
    // go on referring to one: the presenter, the clock and the mouse are put back before the next
    // test.
    void TearDown() override {
        pc::presenter_reset();
        pc::timer_reset();
        pc::mouse_reset();
    }
    // A file that cannot be opened reads as an empty string, so a missing dump shows up as a
    // failed check on its contents.
    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Stands in for the default exhaustion handler, which ends the process. The context is the test's
// int counter and must live as long as the presenter may call back.
void count_exhaustion(HeadlessPresenter&, void* context) {
    ++*static_cast<int*>(context);
}

// The script is four steps: a, b, an empty poll and F1. Key words carry the scan code in the high
// byte and the character in the low one, so 0x1E61 is scan code 1E with 'a' (61h).
TEST_F(HeadlessTest, DeliversOneStepPerWaitThenEscapesThenExhausts) {
    HeadlessOptions options;
    options.keys = "ab{wait}{F1}";
    options.esc_limit = 2;
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    int exhausted = 0;
    h.set_exhaustion_handler(count_exhaustion, &exhausted);
    h.install();
    EXPECT_EQ(pc::presenter(), &h);

    // A blocking read brings its own step in, so 'a' is returned at once; a poll instead answers
    // from what is already in the buffer and only then lets the next step in.
    EXPECT_EQ(KeyWord(screen::read_key()), 0x1E61);
    EXPECT_EQ(KeyWord(screen::key_ready()), 0); // the poll brings 'b' in for the next look
    EXPECT_EQ(KeyWord(screen::key_ready()), 0x3062);
    // key_ready only looks: the word stays in the buffer, so the read returns the same 'b' and no
    // further step is spent.
    EXPECT_EQ(KeyWord(screen::read_key()), 0x3062);
    EXPECT_EQ(KeyWord(screen::key_ready()), 0); // {wait}: a poll that finds nothing
    EXPECT_EQ(KeyWord(screen::key_ready()), 0); // brings F1
    EXPECT_EQ(KeyWord(screen::read_key()), pc::KEY_F1);
    EXPECT_EQ(h.steps_left(), 0u);
    EXPECT_EQ(KeyWord(screen::read_key()), pc::KEY_ESC);
    EXPECT_EQ(KeyWord(screen::read_key()), pc::KEY_ESC);
    EXPECT_EQ(h.escapes_delivered(), 2);
    // Delivering the last permitted Esc is not exhaustion yet; it takes one more request for input
    // after the limit of two.
    EXPECT_FALSE(h.exhausted());
    EXPECT_EQ(KeyWord(screen::read_key()), pc::KEY_ESC); // the BIOS's answer when no input can come
    EXPECT_TRUE(h.exhausted());
    EXPECT_EQ(exhausted, 1);
    screen::key_ready();
    EXPECT_EQ(exhausted, 1); // once only
}

// A blocking reader never sees an empty poll, so the plain wait is dropped for it, and the timed
// wait passes in full on the clock before x arrives.
TEST_F(HeadlessTest, WaitingCallerSkipsPollsAndTimedWaits) {
    HeadlessOptions options;
    options.keys = "{wait}{wait 1000}x";
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    h.install();
    EXPECT_EQ(KeyWord(screen::read_key()), 0x2D78);
    // Exactly 1000: the plain {wait} costs no virtual time.
    EXPECT_EQ(h.virtual_elapsed_ms(), 1000);
}

TEST_F(HeadlessTest, TimedWaitPassesOnTheVirtualClock) {
    HeadlessOptions options;
    options.keys = "{wait 550}x";
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    h.install();
    std::uint32_t start = pc::timer_ticks();
    int empty_polls = 0;
    // The cap of 100 turns a key that never arrives into a failed count below rather than an
    // endless loop.
    while (screen::key_ready() == 0 && empty_polls < 100)
        ++empty_polls;
    EXPECT_EQ(empty_polls, 11); // ten polls of a tick spend the wait, the eleventh brings x
    // The bound is one tick below the ten that were polled, so it does not depend on where within
    // a tick the count began.
    EXPECT_GE(pc::timer_ticks() - start, 9u);
    // Timer waits advance the same clock without sleeping.
    std::int64_t before = h.virtual_elapsed_ms();
    screen::wait_ticks(18);
    // A PC timer tick lasts about 54.9 ms; 54 rounds it down, which makes the floor 17 * 54 = 918
    // ms.
    EXPECT_GE(h.virtual_elapsed_ms() - before, 17 * 54); // 18 tick starts: 17 whole ticks at least
    h.uninstall();
    EXPECT_EQ(pc::presenter(), nullptr);
    // Uninstalling must also take back the clock, whose context pointed at h; otherwise timer
    // calls made after h is destroyed would use a dead object.
    EXPECT_NE(pc::timer_clock().context, &h);
}

// A click is one script step but two events: the first poll brings the press, the second the
// release. The coordinates are row first, then column, and the mask 3 keeps the left and right
// button bits.
TEST_F(HeadlessTest, MouseStepsReachTheDriver) {
    HeadlessOptions options;
    options.keys = "{Click 6,12}";
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    h.install();
    ASSERT_EQ(screen::mouse_init() & 0xFF, 0xFF);
    screen::key_ready();
    EXPECT_EQ(screen::mouse_buttons() & 3, screen::MOUSE_LEFT);
    std::int16_t row = 0, col = 0;
    screen::mouse_position(&row, &col);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(col, 12);
    screen::key_ready();
    EXPECT_EQ(screen::mouse_buttons() & 3, 0);
    h.uninstall();
    // The mouse driver goes away with the presenter; a presenter configured with no buttons,
    // below, gives the same answer while it is installed.
    EXPECT_EQ(screen::mouse_init(), 0);

    HeadlessOptions no_mouse;
    no_mouse.mouse_buttons = 0;
    HeadlessPresenter h2(no_mouse);
    h2.install();
    EXPECT_EQ(screen::mouse_init(), 0);
}

TEST_F(HeadlessTest, ScreenTextAttributesAndDumpFiles) {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/headless_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string dump = std::string(dir) + "/screen.txt";
    std::string attrs = std::string(dir) + "/attrs.txt";
    {
        HeadlessOptions options;
        options.keys = "q";
        options.dump_path = dump;
        options.attrs_path = attrs;
        HeadlessPresenter h(options);
        ASSERT_EQ(h.load_keys(), 0);
        h.install();
        EXPECT_EQ(h.row_text(0), std::string(80, ' ')); // blank before the first frame
        // The attribute is passed in the high byte with the low byte clear, and each character
        // fills that low byte: 0x1F00 with C9h gives the cell 0x1FC9 checked below.
        screen::screen_write_text(0, 0, "\xC9\xCD\xBB Menu", 0x1F00);
        screen::screen_write_text(24, 79, "\x01", 0x4E00);
        screen::screen_set_cursor(10, 20);
        // Asking for the key is what presents the screen: both writes and the cursor move become
        // one frame, and the getters below read that frame.
        EXPECT_EQ(KeyWord(screen::read_key()), 0x1071);
        EXPECT_EQ(h.frames_presented(), 1);
        EXPECT_EQ(test_print::CellWord(h.cell(0, 0)), 0x1FC9);
        EXPECT_EQ(h.attribute(24, 79), 0x4E);
        EXPECT_EQ(h.cursor_row(), 10);
        EXPECT_EQ(h.cursor_column(), 20);
        EXPECT_TRUE(h.cursor_visible());
        std::string text = h.screen_text();
        // Characters come out as UTF-8, three bytes for each box character here, and the blanks
        // after "Menu" are cut from the row.
        EXPECT_EQ(text.substr(0, text.find('\n')), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Menu");
        // Searching back from size - 2 skips the final newline and finds the one before the last
        // row. That row keeps its 79 blanks because a character follows them.
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
                  std::string(79, ' ') + "\xE2\x98\xBA\n");
        std::string a = h.attribute_text();
        EXPECT_EQ(a.substr(0, 6), "1F1F1F");
        EXPECT_EQ(a.substr(a.size() - 3), "4E\n");
    } // the destructor writes the dump files
    std::string text = read_file(dump);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    EXPECT_EQ(text.substr(0, 3), "\xE2\x95\x94");
    // Each row is 80 cells of two hex digits plus a newline, 161 bytes, and no row is shortened.
    EXPECT_EQ(read_file(attrs).size(), 25u * 161u);
    std::remove(dump.c_str());
    std::remove(attrs.c_str());

    // The trace keeps each frame that differs from the one before.
    std::string trace = std::string(dir) + "/trace.txt";
    {
        HeadlessOptions options;
        options.keys = "abc";
        options.trace_path = trace;
        HeadlessPresenter h(options);
        ASSERT_EQ(h.load_keys(), 0);
        h.install();
        // Every read presents a frame before its key is delivered, so the first is traced at step
        // 0 of 3. Frame 2 equals it and is left out, but numbers count frames presented, not
        // traced, so the changed screen is frame 3 at step 2.
        screen::read_key();
        screen::read_key(); // the same screen: not traced again
        screen::screen_write_text(1, 0, "changed", 0x0700);
        screen::read_key();
    }
    std::string t = read_file(trace);
    EXPECT_EQ(t.find("--- frame 1, step 0 of 3 ---\n"), 0u) << t;
    std::size_t third = t.find("--- frame 3, step 2 of 3 ---\n");
    ASSERT_NE(third, std::string::npos) << t;
    EXPECT_NE(t.find("\nchanged\n", third), std::string::npos) << t;
    EXPECT_EQ(t.find("frame 2"), std::string::npos) << t;
    // rmdir removes only an empty directory, so the files have to go first.
    std::remove(trace.c_str());
    rmdir(dir);
}

// A full disk (/dev/full takes nothing): every dump that is not written
// whole is named in a line of its own, and finish() fails.
TEST_F(HeadlessTest, ADumpNotWrittenWholeIsReported) {
    struct Case {
        // A pointer to member selects which output path a case redirects, so one loop covers all
        // four kinds of output while the other three stay unset.
        std::string HeadlessOptions::*path;
        const char* line;
    };
    const Case cases[] = {
        {&HeadlessOptions::dump_path, "headless: cannot write the screen dump /dev/full: "},
        {&HeadlessOptions::attrs_path, "headless: cannot write the attribute dump /dev/full: "},
        {&HeadlessOptions::trace_path, "headless: cannot write the trace /dev/full: "},
        {&HeadlessOptions::png_path, "headless: cannot write the picture /dev/full: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HeadlessOptions options;
        options.keys = "q";
        // c.path binds before the .* operator, so this reads as options.*(c.path).
        options.*c.path = "/dev/full";
        HeadlessPresenter h(options);
        ASSERT_EQ(h.load_keys(), 0);
        h.install();
        screen::screen_write_text(0, 0, "Menu", 0x1F00);
        screen::read_key();
        testing::internal::CaptureStderr();
        EXPECT_EQ(h.finish(), -1);
        std::string said = testing::internal::GetCapturedStderr();
        // Comparing the whole captured text shows that nothing else was printed. Writes to
        // /dev/full fail with ENOSPC, whose text ends the line.
        EXPECT_EQ(said, std::string(c.line) + std::strerror(ENOSPC) + "\n");
        EXPECT_EQ(h.finish(), 0); // once
    }
}

TEST_F(HeadlessTest, MenuStyleLoopIdlesUntilInput) {
    // A menu without everytime items: poll once, then block until input.
    HeadlessOptions options;
    options.keys = "{wait}{wait}{Enter}";
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    h.install();
    int rounds = 0;
    std::uint16_t key = 0;
    // The first poll finds nothing and the loop blocks once; that wait passes over what is left of
    // the empty polls and brings Enter, which the second poll returns. Hence one round.
    while ((key = screen::key_ready()) == 0 && rounds < 10) {
        screen::wait_for_input();
        ++rounds;
    }
    EXPECT_EQ(KeyWord(key), pc::KEY_ENTER);
    EXPECT_EQ(rounds, 1); // the polls were skipped by the blocking wait
}

TEST_F(HeadlessTest, ReleaseWaitWithAKeyTypedAheadIdlesATickAtATime) {
    // The key typed while the button is held must not turn the wait for the
    // release into a loop that never lets time pass.
    HeadlessOptions options;
    options.keys = "{Press 5,5}x{wait 200}{Release}";
    HeadlessPresenter h(options);
    ASSERT_EQ(h.load_keys(), 0);
    h.install();
    screen::key_ready(); // brings the press
    ASSERT_EQ(screen::mouse_buttons() & 3, screen::MOUSE_LEFT);
    screen::wait_for_input(); // brings x
    // The next loop depends on this: x stays unread in the buffer throughout, so input is already
    // pending each time it waits.
    ASSERT_EQ(pc::keyboard_count(), 1);
    int rounds = 0;
    // A tick is about 55 ms, so four waits pass some 220 ms, enough for the 200 ms step, and the
    // fifth delivers the release that ends the loop.
    while ((screen::mouse_buttons() & 3) != 0 && rounds < 100) {
        screen::wait_for_input();
        ++rounds;
    }
    EXPECT_EQ(screen::mouse_buttons() & 3, 0);
    EXPECT_EQ(rounds, 5); // four ticks spend the 200 ms, the fifth brings the release
    EXPECT_GE(h.virtual_elapsed_ms(), 200);
    EXPECT_EQ(KeyWord(screen::key_ready()), 0x2D78); // the key is still there for its reader
}

// Whole program runs in-process, counting how often the menu loop wakes.
class HeadlessProgramTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The process id separates test processes running at once, and the counter separates tests
        // within one process.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("headless_program_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        state_ = std::make_unique<shell::RunState>();
        // Message boxes are swallowed, so that a message from the program cannot hold up an
        // unattended run. The plus sign turns the lambda into a plain function pointer.
        base::set_message_box_presenter(+[](const char*) {});
    }
    // Takes things down in the opposite order to their making: the presenter before the run state,
    // and the base fixture last. The error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        base::set_message_box_presenter(nullptr);
        presenter_.reset();
        state_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        HeadlessTest::TearDown();
    }
    // Runs the whole menu program on the given definition and returns its exit code, which for a
    // return item is that item's number. The presenter is kept afterwards so that a test can read
    // its counters, and dropped at the next call before anything is reset.
    int run(const std::string& definition, const std::string& keys) {
        presenter_.reset();
        shell::reset_run_state();
        // Set again here so that it holds whatever the reset above does to it.
        base::set_message_box_presenter(+[](const char*) {});
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the program opens it; a second run replaces the old contents.
        std::ofstream(dir_ / "menu.dat") << definition;
        HeadlessOptions o;
        o.keys = keys;
        o.esc_limit = 4;
        presenter_ = std::make_unique<HeadlessPresenter>(o);
        EXPECT_EQ(presenter_->load_keys(), 0) << presenter_->error();
        presenter_->install();
        // The menu is named without its .dat extension.
        test_args::Argv args({test_args::dos_path(dir_ / "menu")});
        return shell::menu_main(args.argc(), args.argv());
    }
    std::unique_ptr<HeadlessPresenter> presenter_;

  private:
    std::filesystem::path dir_;
    std::unique_ptr<shell::RunState> state_;
};

TEST_F(HeadlessProgramTest, IdleMenuBlocksUnlessItHasEverytimeItems) {
    // Five idle seconds: a menu without everytime items waits for input in
    // one blocking wait; with one it polls a tick at a time to run it.
    EXPECT_EQ(run("menu main\nitem A return 1\nitem B return 2\n", "{wait 5000}{Down}{Enter}"), 2);
    EXPECT_GE(presenter_->virtual_elapsed_ms(), 5000);
    // A small ceiling: polling by ticks would need some ninety timed waits for the same five
    // seconds.
    EXPECT_LE(presenter_->timed_waits(), 4);

    EXPECT_EQ(run("set n type int 0\nmenu main\nitem A return 1\nitem B return 2\n"
                  "item tick everytime script count\n"
                  "script count\nset n type int ${n} + 1\n",
                  "{wait 5000}{Down}{Enter}"),
              2);
    // The everytime script has to run while nobody types, so at least one timed wait per tick of
    // the idle time is expected.
    EXPECT_GE(presenter_->timed_waits(), 5000 / pc::TICK_MS);
}

using HeadlessDeathTest = HeadlessTest;

// The default handler exits the process, so each case runs in a child. The loops are bounded: if
// the exit never came, the statement would finish and the test would fail instead of hanging.
TEST_F(HeadlessDeathTest, DefaultExhaustionEndsTheRun) {
    // The threadsafe style starts the test binary afresh for the child instead of continuing from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HeadlessOptions options;
            options.esc_limit = 1;
            HeadlessPresenter h(options);
            h.install();
            for (int i = 0; i < 1000; ++i)
                screen::read_key(); // a program that ignores Esc
        },
        ::testing::ExitedWithCode(frontend::HEADLESS_EXHAUSTED_EXIT_CODE), "key script exhausted");
    // The screen dump could not be written: that code wins.
    EXPECT_EXIT(
        {
            HeadlessOptions options;
            options.esc_limit = 0;
            options.dump_path = "/dev/full";
            HeadlessPresenter h(options);
            h.install();
            for (int i = 0; i < 1000; ++i)
                screen::read_key();
        },
        ::testing::ExitedWithCode(frontend::HEADLESS_DUMP_FAILED_EXIT_CODE),
        "cannot write the screen dump /dev/full");
}

TEST_F(HeadlessTest, EnvironmentSelectsAndConfigures) {
    const char* vars[] = {"MENU_HEADLESS_KEYS",  "MENU_HEADLESS_KEYS_FILE", "MENU_HEADLESS_DUMP",
                          "MENU_HEADLESS_ATTRS", "MENU_HEADLESS_ESC_LIMIT", "MENU_HEADLESS_CLOCK",
                          "MENU_HEADLESS_MOUSE"};
    // Settings inherited from the caller's shell would otherwise change the results.
    for (const char* v : vars)
        unsetenv(v);
    // Starts non-empty to prove that it gets cleared: a null presenter with an empty error means
    // headless was not asked for, and one with a text means it was asked for wrongly.
    std::string error = "x";
    EXPECT_FALSE(frontend::headless_requested());
    EXPECT_EQ(frontend::make_headless_from_environment(&error), nullptr);
    EXPECT_TRUE(error.empty());

    setenv("MENU_HEADLESS_KEYS", "a{Enter}", 1);
    setenv("MENU_HEADLESS_ESC_LIMIT", "0", 1);
    auto h = frontend::make_headless_from_environment(&error);
    ASSERT_NE(h, nullptr) << error;
    EXPECT_EQ(h->steps_left(), 2u);
    int exhausted = 0;
    h->set_exhaustion_handler(count_exhaustion, &exhausted);
    h->install();
    EXPECT_EQ(KeyWord(screen::read_key()), 0x1E61);
    EXPECT_EQ(KeyWord(screen::read_key()), pc::KEY_ENTER);
    screen::read_key();
    EXPECT_EQ(exhausted, 1); // no Esc with a limit of 0
    // Ends the presenter while the counter its handler points to still exists; at the end of the
    // scope the counter would go first.
    h.reset();

    struct {
        const char* var;
        const char* value;
    } bad[] = {{"MENU_HEADLESS_KEYS", "{Bogus}"},
               {"MENU_HEADLESS_ESC_LIMIT", "many"},
               {"MENU_HEADLESS_MOUSE", "9"},
               {"MENU_HEADLESS_CLOCK", "sundial"}};
    for (auto& b : bad) {
        // Each row begins with a valid script and then sets one bad variable, so the error can
        // come only from that. The first row replaces the script itself.
        setenv("MENU_HEADLESS_KEYS", "a", 1);
        unsetenv("MENU_HEADLESS_ESC_LIMIT");
        setenv(b.var, b.value, 1);
        EXPECT_EQ(frontend::make_headless_from_environment(&error), nullptr) << b.var;
        EXPECT_NE(error.find("headless"), std::string::npos) << error;
        unsetenv(b.var);
    }

    // The loop leaves a valid script in this variable; it is removed so that the file is the only
    // source of keys.
    unsetenv("MENU_HEADLESS_KEYS");
    setenv("MENU_HEADLESS_KEYS_FILE", "/nonexistent/keys", 1);
    // Naming a key file is enough to select headless mode, even when the file cannot be read; the
    // failure comes later, from making the presenter.
    EXPECT_TRUE(frontend::headless_requested());
    EXPECT_EQ(frontend::make_headless_from_environment(&error), nullptr);
    EXPECT_NE(error.find("/nonexistent/keys"), std::string::npos);
    for (const char* v : vars)
        unsetenv(v);
}

} // namespace

namespace {

// A program started from an item takes the script's keys while it runs, but
// never the Esc keys given after the script's end: the menu gets those and
// the run ends normally rather than by exhaustion.
TEST_F(HeadlessProgramTest, EscapesAfterTheScriptAreNotTypedIntoAChild) {
    const std::string definition =
        "menu main\nitem Run execute true return 0\nitem Quit return 7\n";
    // The script ends with the Enter that starts the child, so from then on only Esc keys remain.
    // Not being exhausted shows that the limit of four was enough for the menu to finish.
    EXPECT_EQ(run(definition, "{Enter}"), 0);
    EXPECT_FALSE(presenter_->exhausted());
    // Steps left after the child reach the menu again: Down moves to Quit and Enter chooses it,
    // giving 7.
    EXPECT_EQ(run(definition, "{Enter}{wait 300}{Down}{Enter}"), 7);
}

} // namespace
