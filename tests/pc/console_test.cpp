// Console device: where the standard streams' text goes.
#include "pc/console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "pc/bios_video.h"
#include "pc/memory.h"

#include "../support/printers.h"

namespace {

// Puts a descriptor in the place of standard error for the test's lifetime.
class StderrAs {
  public:
    // The initializer list runs before the body, so the real standard error is duplicated into
    // saved_ before dup2 replaces descriptor 2. The caller keeps ownership of fd.
    explicit StderrAs(int fd) : saved_(dup(2)) { dup2(fd, 2); }
    ~StderrAs() {
        // Putting the saved descriptor back also closes the borrowed one at number 2. The
        // duplicate is then closed, so repeated redirections leak no descriptors.
        dup2(saved_, 2);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StderrAs(const StderrAs&) = delete;
    StderrAs& operator=(const StderrAs&) = delete;

  private:
    int saved_;
};

// Everything readable on fd now (non-blocking).
std::string drain(int fd) {
    std::string s;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    // The descriptor itself may block, so read runs only after poll reports something. When 50 ms
    // pass without data the loop ends, which is how an empty stream gives "".
    while (poll(&p, 1, 50) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

struct Pty {
    int master = -1, slave = -1;
    Pty() {
        termios raw{};
        // Raw mode turns off output processing. Without it the terminal would turn "\n" into
        // "\r\n" and the master would not see the bytes as written.
        cfmakeraw(&raw);
        // The ASSERT macros return from the function, which a constructor does not allow, so a
        // failure is only recorded here.
        EXPECT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
};

std::string page_row(int row, int columns) {
    std::string s;
    // The low byte of a cell is its character; the mask drops the attribute in the high byte.
    for (int c = 0; c < columns; ++c)
        s += static_cast<char>(pc::video_cell(0, row, c) & 0xFF);
    return s;
}

class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::memory_reset();
        pc::bios_video_reset();
        pc::console_reset();
    }
    // A test's Pty is already destroyed here, so the reset also keeps a closed descriptor from
    // staying behind as the program's terminal.
    void TearDown() override { pc::console_reset(); }
};

TEST_F(Console, RedirectedStreamGetsBytesUnchanged) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // A pipe is a redirection whether or not the screen is up, so both states must give the same
    // bytes.
    for (bool active : {false, true}) {
        pc::console_set_screen_active(active);
        StderrAs redirect(p[1]);
        EXPECT_EQ(pc::console_write(pc::CONSOLE_STDERR, "a\nb\tc\r\n", 7), 7);
        EXPECT_EQ(drain(p[0]), "a\nb\tc\r\n") << active;
    }
    EXPECT_EQ(test_print::CellWord(pc::video_cell(0, 0, 0)),
              pc::BLANK_CELL); // nothing reached the screen
    close(p[0]);
    close(p[1]);
}

TEST_F(Console, ProgramTerminalWritesOntoScreenOnceItIsUp) {
    Pty tty;
    pc::console_set_terminal(tty.slave);
    StderrAs redirect(tty.slave);
    // Before the screen is presented: the real terminal, so usage text stays readable.
    EXPECT_EQ(pc::console_printf(pc::CONSOLE_STDERR, "usage\n"), 6);
    EXPECT_EQ(drain(tty.master), "usage\n");
    pc::console_set_screen_active(true);
    // The result counts formatted characters, not screen cells: "one\n" is 4 and "ab\tX 7\n" is 7,
    // together 11.
    EXPECT_EQ(pc::console_printf(pc::CONSOLE_STDERR, "one\nab\tX %d\n", 7), 11);
    EXPECT_EQ(drain(tty.master), "");
    EXPECT_EQ(page_row(0, 4), "one ");
    // The tab moves from column 2 to the next multiple of 8, so X lands in column 8 after six
    // blanks.
    EXPECT_EQ(page_row(1, 12), "ab      X 7 ");
    // Starting at 9 shows that the call really stores both values. Two line feeds from row 0 lead
    // to row 2, column 0.
    std::uint8_t row = 9, column = 9;
    pc::video_get_cursor(0, &row, &column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    pc::console_set_screen_active(false);
    EXPECT_EQ(pc::console_write(pc::CONSOLE_STDERR, "bye", 3), 3);
    EXPECT_EQ(drain(tty.master), "bye");
}

TEST_F(Console, OtherTerminalIsARedirection) {
    // Being a terminal is not enough to be drawn on the screen: the stream must lead to the one
    // given to console_set_terminal.
    Pty mine, other;
    pc::console_set_terminal(mine.slave);
    pc::console_set_screen_active(true);
    StderrAs redirect(other.slave);
    EXPECT_EQ(pc::console_write(pc::CONSOLE_STDERR, "x\n", 2), 2);
    EXPECT_EQ(drain(other.master), "x\n");
    EXPECT_EQ(test_print::CellWord(pc::video_cell(0, 0, 0)), pc::BLANK_CELL);
}

TEST_F(Console, LongFormattedTextIsWhole) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // Nothing reads the pipe until console_printf has returned, so the whole text must fit or the
    // write would block. The request is for 65536 bytes.
    fcntl(p[1], F_SETPIPE_SZ, 1 << 16);
    std::string word(3000, 'w');
    {
        StderrAs redirect(p[1]);
        EXPECT_EQ(pc::console_printf(pc::CONSOLE_STDERR, "<%s>", word.c_str()), 3002);
    }
    EXPECT_EQ(drain(p[0]), "<" + word + ">");
    close(p[0]);
    close(p[1]);
}

TEST_F(Console, BadArgumentsFail) {
    // Descriptor 0 is standard input and is refused as a target. A null text fails only when its
    // length is not zero.
    EXPECT_EQ(pc::console_write(0, "x", 1), -1);
    EXPECT_EQ(pc::console_write(pc::CONSOLE_STDOUT, nullptr, 3), -1);
    EXPECT_EQ(pc::console_write(pc::CONSOLE_STDOUT, nullptr, 0), 0);
}

} // namespace
