// BIOS services of the virtual PC: int 10h, 16h, 1Ah, 21h, 2Fh, 33h, and the ports.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/presenter.h"
#include "pc/timer.h"

namespace {

using namespace pc;

// A presenter that records what it is asked and hands over queued keys, one per wait.
struct FakePresenter : Presenter {
    std::deque<std::uint16_t> keys;
    int presents = 0;
    int polls = 0; // waits with a timeout
    int waits = 0; // waits until input
    int last_timeout = 0;
    void present(const Frame&) override { ++presents; }
    bool wait_input(int timeout_ms) override {
        last_timeout = timeout_ms;
        ++(timeout_ms < 0 ? waits : polls);
        if (keys.empty()) return false;
        keyboard_push(keys.front());
        keys.pop_front();
        return true;
    }
};

// A clock the test sets by hand; sleeping advances it.
struct FakeClock {
    std::int64_t ms = 0;
    static std::int64_t now(void* self) { return static_cast<FakeClock*>(self)->ms; }
    static void sleep(void* self, int ms) { static_cast<FakeClock*>(self)->ms += ms; }
    void install() { timer_set_clock(Clock{now, sleep, this}); }
};

class BiosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memory_reset();
        bios_video_reset();
        keyboard_reset();
        timer_reset();
        mouse_reset();
        ports_reset();
        presenter_reset();
    }
    void TearDown() override {
        presenter_reset();
        timer_reset();
        mouse_reset();
    }
    static Registers call(int n, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                          std::uint16_t dx = 0) {
        Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        int86(n, r);
        return r;
    }
    static std::uint16_t cell(int page, int row, int col) { return video_cell(page, row, col); }
};

// ---- int 10h ----

TEST_F(BiosTest, ModeSetClearsPagesHomesCursorsAndReportsMode) {
    video_put_cell(0, 3, 3, 0x1E41);
    video_put_cell(1, 0, 0, 0x1E42);
    call(0x10, 0x0200, 0x0500, 0, 0x0A0B); // cursor of page 5 to (10, 11)
    call(0x10, 0x0003);
    EXPECT_EQ(cell(0, 3, 3), BLANK_CELL);
    EXPECT_EQ(cell(1, 0, 0), BLANK_CELL);
    Registers r = call(0x10, 0x0300, 0x0500);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.cx, DEFAULT_CURSOR_SHAPE);
    r = call(0x10, 0x0F00);
    EXPECT_EQ(r.al(), 3);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x10)) & 0x30, 0x20); // colour display

    // Bit 7 keeps memory; mode 2 uses the monochrome segment.
    video_put_cell(0, 1, 1, 0x0741);
    call(0x10, 0x0083);
    EXPECT_EQ(cell(0, 1, 1), 0x0741);
    call(0x10, 0x0002);
    EXPECT_EQ(video_segment(), MONO_SEGMENT);
    EXPECT_EQ(video_page_address(1), far_ptr(0xB000, 0x1000));
    // An unserved mode changes nothing.
    call(0x10, 0x0013);
    EXPECT_EQ(video_mode(), 2);
}

TEST_F(BiosTest, CursorPositionIsKeptPerPageAndShapeInTheDataArea) {
    call(0x10, 0x0200, 0x0000, 0, 0x0510);
    call(0x10, 0x0200, 0x0100, 0, 0x1801);
    call(0x10, 0x0100, 0, 0x0100);
    EXPECT_EQ(call(0x10, 0x0300, 0x0000).dx, 0x0510);
    EXPECT_EQ(call(0x10, 0x0300, 0x0100).dx, 0x1801);
    EXPECT_EQ(call(0x10, 0x0300, 0x0000).cx, 0x0100);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x50)), 0x0510);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x52)), 0x1801);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x60)), 0x0100);
    EXPECT_FALSE(video_cursor_visible(0x0100));
    EXPECT_FALSE(video_cursor_visible(0x2607));
    EXPECT_TRUE(video_cursor_visible(0x0607));
}

TEST_F(BiosTest, WriteAndReadCharacterAtCursor) {
    call(0x10, 0x0200, 0, 0, 0x0203);
    call(0x10, 0x0941, 0x001E, 3); // 'A' on yellow-blue, 3 times
    EXPECT_EQ(cell(0, 2, 2), BLANK_CELL);
    EXPECT_EQ(cell(0, 2, 3), 0x1E41);
    EXPECT_EQ(cell(0, 2, 5), 0x1E41);
    EXPECT_EQ(cell(0, 2, 6), BLANK_CELL);
    EXPECT_EQ(call(0x10, 0x0300).dx, 0x0203); // the cursor does not move
    EXPECT_EQ(call(0x10, 0x0800).ax, 0x1E41);
    call(0x10, 0x0A42, 0x0070, 2); // AH=0Ah keeps the attributes
    EXPECT_EQ(cell(0, 2, 3), 0x1E42);
    EXPECT_EQ(cell(0, 2, 5), 0x1E41);
    // A page other than 0 is written in its own memory.
    call(0x10, 0x0200, 0x0200, 0, 0x0000);
    call(0x10, 0x0943, 0x0207, 1);
    EXPECT_EQ(peek16(far_ptr(0xB800, 0x2000)), 0x0743);
}

TEST_F(BiosTest, WritesPastTheLastColumnWrapAndPastThePageAreDropped) {
    call(0x10, 0x0200, 0, 0, 0x0A4F); // row 10, column 79
    call(0x10, 0x0958, 0x0007, 2);
    EXPECT_EQ(cell(0, 10, 79), 0x0758);
    EXPECT_EQ(cell(0, 11, 0), 0x0758);
    call(0x10, 0x0200, 0, 0, 0x0A50); // column 80 is the next row's first cell
    call(0x10, 0x0959, 0x0007, 1);
    EXPECT_EQ(cell(0, 11, 0), 0x0759);

    video_put_cell(1, 0, 0, 0x0731);
    call(0x10, 0x0200, 0, 0, 0x184E); // row 24, column 78
    call(0x10, 0x095A, 0x0007, 500);
    EXPECT_EQ(cell(0, 24, 79), 0x075A);
    EXPECT_EQ(cell(1, 0, 0), 0x0731); // page 1 untouched
    call(0x10, 0x0200, 0, 0, 0xFFFF); // row 255: outside the page
    call(0x10, 0x095A, 0x0007, 1);
    EXPECT_EQ(call(0x10, 0x0800).ax, BLANK_CELL);
    EXPECT_EQ(peek16(far_ptr(0xB800, 0x1000)), 0x0731);
}

TEST_F(BiosTest, TeletypeWritesAdvancesWrapsAndScrolls) {
    for (const char* s = "ab\r\nc"; *s; ++s)
        call(0x10, static_cast<std::uint16_t>(0x0E00 | static_cast<unsigned char>(*s)));
    EXPECT_EQ(cell(0, 0, 0) & 0xFF, 'a');
    EXPECT_EQ(cell(0, 0, 1) & 0xFF, 'b');
    EXPECT_EQ(cell(0, 1, 0) & 0xFF, 'c');
    EXPECT_EQ(call(0x10, 0x0300).dx, 0x0101);
    bios_teletype('\b');
    bios_teletype('\b');
    EXPECT_EQ(call(0x10, 0x0300).dx, 0x0100); // not past column 0
    bios_teletype('\a');
    EXPECT_EQ(cell(0, 1, 0) & 0xFF, 'c');

    // The last cell of the screen: the next character wraps and scrolls.
    video_put_cell(0, 0, 5, 0x0741);
    video_put_cell(0, 24, 0, 0x1F00 | 'z');
    video_set_cursor(0, 24, 79);
    bios_teletype('y', 0x1F);
    EXPECT_EQ(cell(0, 23, 79), 0x1F79);
    EXPECT_EQ(cell(0, 23, 0), 0x1F7A);
    EXPECT_EQ(cell(0, 24, 0), 0x1F20);    // new line blank in the attribute
    EXPECT_EQ(cell(0, 0, 0) & 0xFF, 'c'); // row 1 moved up to row 0
    EXPECT_EQ(call(0x10, 0x0300).dx, 0x1800);
    // A line feed on the bottom row scrolls too.
    bios_teletype('\n');
    EXPECT_EQ(cell(0, 22, 79), 0x1F79);
}

TEST_F(BiosTest, TeletypeGoesToTheDisplayedPage) {
    call(0x10, 0x0501);
    call(0x10, 0x0E51);
    EXPECT_EQ(cell(1, 0, 0) & 0xFF, 'Q');
    EXPECT_EQ(cell(0, 0, 0), BLANK_CELL);
    EXPECT_EQ(call(0x10, 0x0F00).bh(), 1);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x4E)), 0x1000);
    call(0x10, 0x0509); // no page 9: ignored
    EXPECT_EQ(video_active_page(), 1);
}

TEST_F(BiosTest, ScrollWindowUpAndDown) {
    for (int r = 0; r < 25; ++r)
        video_put_cell(0, r, 10, static_cast<std::uint16_t>(0x0700 | ('A' + r)));
    call(0x10, 0x0602, 0x4F00, 0x020A, 0x050A); // rows 2-5 at column 10, up 2
    EXPECT_EQ(cell(0, 2, 10) & 0xFF, 'E');
    EXPECT_EQ(cell(0, 3, 10) & 0xFF, 'F');
    EXPECT_EQ(cell(0, 4, 10), 0x4F20);
    EXPECT_EQ(cell(0, 5, 10), 0x4F20);
    EXPECT_EQ(cell(0, 6, 10) & 0xFF, 'G');
    call(0x10, 0x0701, 0x1700, 0x0A0A, 0x0C0A); // rows 10-12 down 1
    EXPECT_EQ(cell(0, 10, 10), 0x1720);
    EXPECT_EQ(cell(0, 11, 10) & 0xFF, 'K');
    EXPECT_EQ(cell(0, 12, 10) & 0xFF, 'L');
    EXPECT_EQ(cell(0, 13, 10) & 0xFF, 'N');
    call(0x10, 0x0600, 0x2000, 0x0000, 0xFFFF); // AL=0 clears; window clipped to the screen
    EXPECT_EQ(cell(0, 24, 79), 0x2020);
    EXPECT_EQ(cell(0, 0, 0), 0x2020);
    EXPECT_EQ(peek16(far_ptr(0xB800, 0x1000)), BLANK_CELL);
}

// ---- int 16h ----

TEST_F(BiosTest, KeyboardServicesReadPeekAndShiftFlags) {
    keyboard_push(0x1E61);
    keyboard_push(KEY_F1);
    Registers r = call(0x16, 0x0100);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x1E61);
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x1E61);
    EXPECT_EQ(call(0x16, 0x1000).ax, KEY_F1);
    keyboard_set_shift_flags(0x0C);
    EXPECT_EQ(call(0x16, 0x0200).al(), 0x0C);
    EXPECT_EQ(peek8(far_ptr(0x40, 0x17)), 0x0C);
}

TEST_F(BiosTest, BufferHoldsFifteenKeysAndDropsMore) {
    for (int i = 0; i < 20; ++i)
        keyboard_push(static_cast<std::uint16_t>(0x0200 + i));
    EXPECT_EQ(keyboard_count(), KEYBOARD_CAPACITY);
    for (int i = 0; i < KEYBOARD_CAPACITY; ++i)
        EXPECT_EQ(call(0x16, 0x0000).ax, 0x0200 + i);
    EXPECT_FALSE(keyboard_peek(nullptr));
    // Nonsense in the head and tail words reads as an empty buffer.
    poke16(far_ptr(0x40, 0x1A), 0x1234);
    EXPECT_EQ(keyboard_count(), 0);
    keyboard_push(KEY_ENTER);
    EXPECT_EQ(call(0x16, 0x0000).ax, KEY_ENTER);
}

TEST_F(BiosTest, EmptyPollPresentsAndIdlesOneTick) {
    FakePresenter fake;
    set_presenter(&fake);
    fake.keys.push_back(KEY_ENTER);
    Registers r = call(0x16, 0x0100);
    EXPECT_TRUE(r.zero()); // the answer is the state at the call
    EXPECT_EQ(fake.presents, 1);
    EXPECT_EQ(fake.polls, 1);
    EXPECT_EQ(fake.last_timeout, TICK_MS);
    r = call(0x16, 0x0100); // the key delivered meanwhile is seen now
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, KEY_ENTER);
    EXPECT_EQ(fake.polls, 1);
}

TEST_F(BiosTest, ReadKeyWaitsOnThePresenterWithoutTimeout) {
    FakePresenter fake;
    set_presenter(&fake);
    fake.keys.push_back(KEY_ESC);
    EXPECT_EQ(call(0x16, 0x0000).ax, KEY_ESC);
    EXPECT_EQ(fake.waits, 1);
    EXPECT_EQ(fake.last_timeout, -1);
    EXPECT_EQ(fake.presents, 1);
    // With no input to come, the wait ends with Esc rather than hanging.
    EXPECT_EQ(call(0x16, 0x0000).ax, KEY_ESC);
    set_presenter(nullptr);
    EXPECT_EQ(call(0x16, 0x0000).ax, KEY_ESC);
}

// ---- int 1Ah and the timer ----

TEST_F(BiosTest, TickCountFollowsTheClockSinceMidnight) {
    FakeClock clock;
    clock.install();
    clock.ms = 0;
    Registers r = call(0x1A, 0x0000);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    clock.ms = 1000;
    r = call(0x1A, 0x0000);
    EXPECT_EQ(r.dx, 18);
    clock.ms = 3600 * 1000;
    r = call(0x1A, 0x0000);
    EXPECT_EQ((static_cast<std::uint32_t>(r.cx) << 16 | r.dx), 65543u); // 18.2065 Hz for an hour
    EXPECT_EQ(peek32(far_ptr(0x40, 0x6C)), 65543u);
    EXPECT_EQ(r.al(), 0);
    clock.ms = 86399999;
    EXPECT_EQ(timer_ticks(), TICKS_PER_DAY - 1);
    clock.ms = 100; // past midnight
    r = call(0x1A, 0x0000);
    EXPECT_EQ(r.dx, 1);
    EXPECT_EQ(r.al(), 1);
    EXPECT_EQ(call(0x1A, 0x0000).al(), 0); // the flag is cleared by reading it
}

TEST_F(BiosTest, SleepTickEndsAtTheNextTick) {
    FakeClock clock;
    clock.install();
    for (std::int64_t start : {0LL, 20LL, 54LL, 86399990LL}) {
        clock.ms = start;
        std::uint32_t before = timer_ticks();
        timer_sleep_tick();
        EXPECT_NE(timer_ticks(), before) << start;
        EXPECT_LE(clock.ms - start, TICK_MS) << start;
    }
}

// ---- int 2Fh, unknown services ----

TEST_F(BiosTest, MultiplexAnswersNotWindows) {
    EXPECT_EQ(call(0x2F, 0x1600).al(), 0x00);
    EXPECT_EQ(call(0x2F, 0x4680).ax, 0x4680);
}

TEST_F(BiosTest, UnservedInterruptsAndServicesLeaveRegistersUnchanged) {
    struct Case {
        int number;
        std::uint16_t ax;
    } cases[] = {{0x10, 0x4F00}, {0x16, 0x0500}, {0x1A, 0x0100}, {0x21, 0x4C00}, {0x21, 0x0900},
                 {0x2F, 0x1234}, {0x13, 0x0000}, {0x25, 0x1234}, {0x33, 0x0000}};
    for (const Case& c : cases) {
        Registers in{};
        in.ax = c.ax;
        in.bx = 0x1111;
        in.cx = 0x2222;
        in.dx = 0x3333;
        in.si = 0x4444;
        in.di = 0x5555;
        in.ds = 0x6666;
        in.es = 0x7777;
        in.flags = 0x0202;
        Registers out = in;
        int86(c.number, out); // 33h without a mouse driver: as if none is loaded
        EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0) << std::hex << c.number << " " << c.ax;
    }
}

// ---- int 33h ----

TEST_F(BiosTest, MouseDriverResetShowHideAndPosition) {
    mouse_attach(2);
    Registers r = call(0x33, 0x0000);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_FALSE(mouse_pointer_visible());
    call(0x33, 0x0001);
    EXPECT_TRUE(mouse_pointer_visible());
    call(0x33, 0x0002);
    call(0x33, 0x0002);
    call(0x33, 0x0001);
    EXPECT_FALSE(mouse_pointer_visible()); // hides nest
    call(0x33, 0x0001);
    call(0x33, 0x0001); // an extra show does not bank
    call(0x33, 0x0002);
    EXPECT_FALSE(mouse_pointer_visible());

    mouse_report(100, 50, 0);
    r = call(0x33, 0x0003);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 50);
    call(0x33, 0x0004, 0, 1000, static_cast<std::uint16_t>(-5));
    r = call(0x33, 0x0003);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 0);
}

TEST_F(BiosTest, MouseButtonPressAndReleaseData) {
    mouse_attach(2);
    call(0x33, 0x0000);
    mouse_report(16, 24, 1);
    mouse_report(32, 40, 0);
    mouse_report(48, 56, 1);
    Registers r = call(0x33, 0x0005, 0);
    EXPECT_EQ(r.ax, 1); // left is down now
    EXPECT_EQ(r.bx, 2); // pressed twice
    EXPECT_EQ(r.cx, 48);
    EXPECT_EQ(r.dx, 56);
    EXPECT_EQ(call(0x33, 0x0005, 0).bx, 0); // count cleared
    r = call(0x33, 0x0006, 0);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 32);
    EXPECT_EQ(call(0x33, 0x0005, 1).bx, 0);
    mouse_report(0, 0, 2);
    EXPECT_EQ(call(0x33, 0x0005, 1).ax, 2);
}

TEST_F(BiosTest, KeyPollAnswersAtOnceAfterAnUnreadButtonChange) {
    // The button state is not queued: a poll that idled now could let the
    // release in before the program has seen the press.
    FakePresenter fake;
    set_presenter(&fake);
    mouse_attach(2);
    call(0x33, 0x0000);
    mouse_report(16, 24, 1); // as a presenter's last wait did
    EXPECT_TRUE(call(0x16, 0x0100).zero());
    EXPECT_EQ(fake.polls, 0);
    EXPECT_EQ(fake.presents, 1);
    call(0x16, 0x0100); // once only: a program that never reads the mouse still idles
    EXPECT_EQ(fake.polls, 1);
    mouse_report(16, 24, 0);
    mouse_report(20, 24, 0); // a move alone is no change of the buttons
    EXPECT_EQ(call(0x33, 0x0003).bx, 0);
    call(0x16, 0x0100); // read: the poll idles again
    EXPECT_EQ(fake.polls, 2);
    struct Read {
        std::uint16_t ax, bx;
    };
    for (Read read : {Read{0x0003, 0}, Read{0x0005, 0}, Read{0x0006, 0}}) {
        mouse_report(16, 24, mouse_button_state() ^ 1);
        call(0x33, read.ax, read.bx);
        int before = fake.polls;
        call(0x16, 0x0100);
        EXPECT_EQ(fake.polls, before + 1) << read.ax;
    }
}

// ---- int 21h ----

class DosDispatchTest : public BiosTest {
  protected:
    std::string root;
    void SetUp() override {
        BiosTest::SetUp();
        char pattern[] = "/tmp/bios_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern, real), nullptr);
        root = real;
        setenv("MENU_DRIVE_D", root.c_str(), 1);
        dos_reset();
    }
    void TearDown() override {
        unsetenv("MENU_DRIVE_D");
        dos_reset();
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        BiosTest::TearDown();
    }
    // A text in PC memory; gives its far pointer.
    static FarPtr put_text(const char* s) {
        FarPtr p = heap_alloc(std::strlen(s) + 1);
        copy_to_memory(p, s, std::strlen(s) + 1);
        return p;
    }
    static Registers path_call(std::uint16_t ax, const char* path) {
        FarPtr p = put_text(path);
        Registers r{};
        r.ax = ax;
        r.ds = segment_of(p);
        r.dx = offset_of(p);
        int86(0x21, r);
        return r;
    }
};

TEST_F(DosDispatchTest, VersionDateAndTime) {
    Registers r = call(0x21, 0x3000);
    EXPECT_EQ(r.al(), DOS_VERSION_MAJOR);
    EXPECT_EQ(r.ah(), DOS_VERSION_MINOR);
    DosDate d = dos_get_date();
    r = call(0x21, 0x2A00);
    EXPECT_EQ(r.cx, d.year);
    EXPECT_EQ(r.dh(), d.month);
    EXPECT_EQ(r.dl(), d.day);
    EXPECT_EQ(r.al(), d.day_of_week);
    r = call(0x21, 0x2C00);
    EXPECT_LT(r.ch(), 24);
    EXPECT_LT(r.cl(), 60);
    EXPECT_LT(r.dh(), 60);
    EXPECT_LT(r.dl(), 100);
}

TEST_F(DosDispatchTest, DrivesAndDirectories) {
    Registers r = call(0x21, 0x0E00, 0, 0, 3); // select D:
    EXPECT_EQ(r.al(), 26);
    EXPECT_EQ(call(0x21, 0x1900).al(), 3);

    r = path_call(0x3900, "D:\\WORK");
    EXPECT_FALSE(r.carry());
    struct stat st;
    EXPECT_EQ(stat((root + "/WORK").c_str(), &st), 0);
    r = path_call(0x3900, "D:\\WORK"); // exists already
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 5);

    r = path_call(0x3B00, "\\work");
    EXPECT_FALSE(r.carry());
    FarPtr buf = heap_alloc(64);
    Registers g{};
    g.ax = 0x4700;
    g.dx = 0; // current drive
    g.ds = segment_of(buf);
    g.si = offset_of(buf);
    int86(0x21, g);
    EXPECT_FALSE(g.carry());
    EXPECT_STREQ(host_text(buf), "WORK");
    r = path_call(0x3B00, "D:\\NOSUCH");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 3);

    // A current directory longer than the caller's 64 bytes cannot be
    // given, however long it is; the drive itself is fine.
    for (std::size_t len : {70u, 300u}) {
        ASSERT_FALSE(path_call(0x3B00, "D:\\").carry());
        std::string name(60, 'n');
        std::string host = root;
        for (std::size_t total = 0; total < len; total += name.size() + 1) {
            host += "/" + name;
            std::filesystem::create_directory(host);
            ASSERT_FALSE(path_call(0x3B00, name.c_str()).carry()) << total;
        }
        g.ax = 0x4700;
        g.dx = 0;
        int86(0x21, g);
        EXPECT_TRUE(g.carry()) << len;
        EXPECT_EQ(g.ax, 3) << len;
    }

    g.ax = 0x4700;
    g.dx = 20; // T: has no host directory
    int86(0x21, g);
    EXPECT_TRUE(g.carry());
    EXPECT_EQ(g.ax, 0x0F);
}

TEST_F(DosDispatchTest, FreeSpace) {
    Registers r = call(0x21, 0x3600, 0, 0, 4); // D:
    EXPECT_EQ(r.ax, 64);
    EXPECT_EQ(r.cx, 512);
    std::int64_t free_bytes = dos_free_space(4);
    std::int64_t clusters = free_bytes / (64 * 512);
    EXPECT_EQ(r.bx, clusters > 0xFFFF ? 0xFFFF : clusters);
    EXPECT_EQ(call(0x21, 0x3600, 0, 0, 20).ax, 0xFFFF);
}

// ---- ports ----

TEST_F(BiosTest, PortsLatchesCmosAndGamePort) {
    struct {
        std::uint16_t port;
        std::uint8_t value;
    } latches[] = {{0x378, 0xFF}, {0x278, 0x12}, {0x3FF, 0x5A}, {0x80, 0x01}};
    for (auto& l : latches) {
        outp(l.port, l.value);
        EXPECT_EQ(inp(l.port), l.value) << std::hex << l.port;
    }
    EXPECT_EQ(inp(0x201), 0xF0);
    EXPECT_EQ(inp(0x3F8), 0xFF);
    outp(0x3F8, 0x00);
    EXPECT_EQ(inp(0x3F8), 0xFF);

    auto cmos = [](std::uint8_t reg) {
        outp(0x70, reg);
        return inp(0x71);
    };
    auto from_bcd = [](std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
    EXPECT_EQ(cmos(0x0B) & 0x04, 0);    // BCD
    EXPECT_EQ(cmos(0x0B) & 0x02, 0x02); // 24-hour
    EXPECT_EQ(cmos(0x0D), 0x80);
    DosDate d = dos_get_date();
    EXPECT_EQ(from_bcd(cmos(0x32)) * 100 + from_bcd(cmos(0x09)), d.year);
    EXPECT_EQ(from_bcd(cmos(0x08)), d.month);
    EXPECT_LT(from_bcd(cmos(0x04)), 24);
    EXPECT_LT(from_bcd(cmos(0x00)), 60);
    outp(0x70, 0x90); // NMI bit set: register 10h
    outp(0x71, 0x42);
    EXPECT_EQ(cmos(0x10), 0x42);
    outp(0x70, 0x00);
    outp(0x71, 0x99); // the clock is not set from here
    EXPECT_LT(from_bcd(cmos(0x00)), 60);
    ports_reset();
    EXPECT_EQ(inp(0x378), 0x00);
    EXPECT_EQ(cmos(0x10), 0x00);
}

// ---- reset ----

TEST_F(BiosTest, PcResetReturnsEveryModuleToPowerOnButKeepsThePresentersParts) {
    FakePresenter fake;
    FakeClock clock;
    set_presenter(&fake);
    clock.install();
    mouse_attach(3);
    call(0x10, 0x0002);
    call(0x10, 0x0501);
    call(0x10, 0x0100, 0, 0x2000);
    video_put_cell(0, 0, 0, 0x4141);
    keyboard_push(0x1E61);
    keyboard_set_shift_flags(0x03);
    mouse_report(10, 10, 1);
    outp(0x378, 0x55);
    poke8(far_ptr(0x40, 0x70), 1);

    pc_reset();
    EXPECT_EQ(video_mode(), VIDEO_MODE_COLOUR);
    EXPECT_EQ(video_active_page(), 0);
    EXPECT_EQ(video_cursor_shape(), DEFAULT_CURSOR_SHAPE);
    EXPECT_EQ(peek16(far_ptr(0xB800, 0)), BLANK_CELL);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x10)), EQUIPMENT_WORD);
    EXPECT_EQ(keyboard_count(), 0);
    EXPECT_EQ(keyboard_shift_flags(), 0);
    EXPECT_EQ(mouse_button_state(), 0);
    EXPECT_EQ(inp(0x378), 0);
    EXPECT_EQ(timer_take_midnight_flag(), 0);
    // What the presenter installed stays.
    EXPECT_EQ(presenter(), &fake);
    EXPECT_EQ(mouse_driver_buttons(), 3);
    EXPECT_EQ(timer_clock().context, &clock);
}

} // namespace
