// Program start: real children on the pseudo-terminal, their exit status and
// their output on text page 0.
#include "pc/exec.h"

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/memory.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pc;

std::string row_text(int row, int col = 0, int len = 80) {
    std::string s;
    for (int c = col; c < col + len; ++c)
        s += static_cast<char>(
            peek8(far_ptr(0xB800, static_cast<std::uint16_t>((row * 80 + c) * 2))));
    return s;
}
std::uint8_t attr_at(int row, int col) {
    return peek8(far_ptr(0xB800, static_cast<std::uint16_t>((row * 80 + col) * 2 + 1)));
}
void put_text(int row, int col, const char* text, std::uint8_t attr) {
    for (; *text; ++text, ++col) {
        const std::uint16_t offset = static_cast<std::uint16_t>((row * 80 + col) * 2);
        poke8(far_ptr(0xB800, offset), static_cast<std::uint8_t>(*text));
        poke8(far_ptr(0xB800, static_cast<std::uint16_t>(offset + 1)), attr);
    }
}
void set_cursor(int row, int col) {
    poke16(far_ptr(0x40, 0x50), static_cast<std::uint16_t>(row << 8 | col));
}
int cursor_row() {
    return peek16(far_ptr(0x40, 0x50)) >> 8;
}
int cursor_col() {
    return peek16(far_ptr(0x40, 0x50)) & 0xFF;
}

int run(std::initializer_list<const char*> words) {
    std::vector<const char*> argv(words);
    argv.push_back(nullptr);
    return exec_program(argv.data());
}

class ExecTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/exec_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        unsetenv("COMSPEC");
        setenv("MENU_DRIVE_D", dir.c_str(), 1);
        memory_reset();
        keyboard_reset();
        dos_reset();
        exec_reset();
        set_presenter(nullptr);
        // Children run in the temporary directory, whatever they write.
        ASSERT_EQ(dos_set_drive(4), 0);
    }
    void TearDown() override {
        unsetenv("MENU_DRIVE_D");
        unsetenv("COMSPEC");
        dos_reset();
        exec_reset();
        keyboard_reset();
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string slurp(const std::string& name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(ExecTest, ExitStatusOfChildren) {
    EXPECT_EQ(run({"true"}), 0);
    EXPECT_EQ(run({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(run({"sh", "-c", "exit 255"}), 255);
    EXPECT_EQ(run({"sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(exec_command_line("exit 7"), 7);
}

// A program started with SIGCHLD ignored (as some launchers leave it) would
// have its children reaped by the kernel, and every status lost.
TEST_F(ExecTest, ExitStatusSurvivesAnIgnoredSigchld) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
    EXPECT_EQ(run({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(run({"sh", "-c", "kill -9 $$"}), 128 + 9);
    const std::string fake = dir + "/shell.sh";
    std::ofstream(fake) << "#!/bin/sh\nexit 6\n";
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    setenv("COMSPEC", fake.c_str(), 1);
    EXPECT_EQ(exec_interactive_shell(), 6);
    struct sigaction now {};
    sigaction(SIGCHLD, &old, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN); // the program's own setting is given back
}

TEST_F(ExecTest, ProgramsThatCannotStartGiveMinusOne) {
    { std::ofstream(dir + "/notexec") << "#!/bin/sh\nexit 0\n"; }
    EXPECT_EQ(run({"no-such-program-anywhere"}), -1);
    EXPECT_EQ(run({"/no/such/program"}), -1);
    EXPECT_EQ(run({(dir + "/notexec").c_str()}), -1); // not executable
    EXPECT_EQ(run({"D:\\MISSING.EXE"}), -1);
    EXPECT_EQ(run({""}), -1);
    EXPECT_EQ(exec_program(nullptr), -1);
    setenv("COMSPEC", "/no/such/interpreter", 1);
    EXPECT_EQ(exec_command_line("true"), -1);
    // A program that starts and then fails with 127 is not "cannot start".
    unsetenv("COMSPEC");
    EXPECT_EQ(exec_command_line("exit 127"), 127);
}

TEST_F(ExecTest, OutputLandsOnPageZeroAtTheCursor) {
    put_text(0, 0, "top line stays", 0x1E);
    put_text(5, 0, "prompt>", 0x0A);
    set_cursor(5, 7);
    EXPECT_EQ(run({"printf", "hi\\n\\033[31mR\\033[0m"}), 0);
    EXPECT_EQ(row_text(5, 0, 9), "prompt>hi");
    EXPECT_EQ(attr_at(5, 0), 0x0A); // seeded colours survive
    EXPECT_EQ(attr_at(5, 7), 0x07); // the child's default colours
    EXPECT_EQ(row_text(6, 0, 2), "R ");
    EXPECT_EQ(attr_at(6, 0), 0x04); // ANSI red is PC colour 4
    EXPECT_EQ(row_text(0, 0, 14), "top line stays");
    EXPECT_EQ(attr_at(0, 0), 0x1E);
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_col(), 1);
}

// The same output path without a child: the bytes as the pty would give them
// (line feeds already with their carriage return).
TEST_F(ExecTest, ChildOutputWithoutAChild) {
    put_text(0, 0, "top line stays", 0x1E);
    put_text(5, 0, "prompt>", 0x0A);
    set_cursor(5, 7);
    const char output[] = "hi\r\n\033[31mR\033[0m\033[6n";
    write_child_output(output, sizeof output - 1);
    EXPECT_EQ(row_text(5, 0, 9), "prompt>hi");
    EXPECT_EQ(attr_at(5, 0), 0x0A);
    EXPECT_EQ(row_text(6, 0, 2), "R ");
    EXPECT_EQ(attr_at(6, 0), 0x04);
    EXPECT_EQ(row_text(0, 0, 14), "top line stays");
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_col(), 1);
}

// A control sequence with more arguments than the emulator holds is dropped
// whole (the emulator would write past its argument array); the text around
// it, controls inside it and shorter sequences are kept.
TEST_F(ExecTest, OverlongControlSequencesAreDropped) {
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "1;";
    struct Case {
        std::string bytes;
        int b_row, b_col;
    };
    const Case cases[] = {
        {"a\033[" + many + "31mb", 3, 1},                         // too many arguments
        {"a\033[?" + std::string(20, ':') + "hb", 3, 1},          // sub-parameters count too
        {"a\033[1;1;1;1;1;1;1;\n1;1;1;1;1;1;1;1;1;1;31mb", 4, 1}, // the line feed still runs
        {std::string("a\033\t\0\xff[", 6) + many + "31mb", 3, 8}, // these keep the Esc
    };
    for (const Case& c : cases) {
        memory_reset();
        set_cursor(3, 0);
        write_child_output(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(row_text(3, 0, 1), "a") << c.bytes.substr(0, 20);
        EXPECT_EQ(row_text(c.b_row, c.b_col, 1), "b") << c.bytes.substr(0, 20);
        EXPECT_EQ(attr_at(c.b_row, c.b_col), 0x07) << c.bytes.substr(0, 20);
    }
    memory_reset();
    set_cursor(3, 0);
    const std::string sixteen = "\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mr";
    write_child_output(sixteen.data(), sixteen.size());
    EXPECT_EQ(attr_at(3, 0), 0x0C); // bold red: the sequence applies
}

// C1 controls written as UTF-8 are left out (a single shift among them made
// the emulator crash); other characters of that lead byte stay.
TEST_F(ExecTest, ChildOutputWithoutC1Controls) {
    set_cursor(3, 0);
    const std::string out = "a\xc2\x8f\033[Jb\xc2\x8e\033[Jc\xc2\xa0\xc3\xa9\xc2";
    write_child_output(out.data(), out.size());
    EXPECT_EQ(row_text(3, 0, 3), "abc");
    EXPECT_EQ(static_cast<unsigned char>(row_text(3, 3, 1)[0]), 0xFF); // no-break space
    EXPECT_EQ(static_cast<unsigned char>(row_text(3, 4, 1)[0]), 0x82); // e acute

    // The decoder keeps the lead byte across controls and escape sequences.
    memory_reset();
    set_cursor(3, 0);
    const std::string apart =
        std::string("a\xc2", 2) + std::string(40, '\0') + "\x07\033[m\x8f\x7f\033[Jb";
    write_child_output(apart.data(), apart.size());
    EXPECT_EQ(row_text(3, 0, 2), "ab");

    // A stray byte of the C1 range is left out; continuation bytes of other
    // characters stay (a box-drawing line, an e acute).
    memory_reset();
    set_cursor(3, 0);
    const std::string stray = "a\xc2:\0337\x8f\033[Jb\xe2\x94\x80\xc3\xa9";
    write_child_output(stray.data(), stray.size());
    EXPECT_EQ(row_text(3, 0, 5), "a:b\xC4\x82"); // the line and the e acute as CP437

    // A malformed lead byte, then a control between a lead and its last byte
    // (this reached the emulator's null pointer through the lead written alone).
    memory_reset();
    set_cursor(3, 0);
    const std::string broken = "a\xc2U\xd8\r\x8f\033[Jb";
    write_child_output(broken.data(), broken.size());
    EXPECT_EQ(row_text(3, 0, 2), "b "); // the carriage return, then the erase

    // Combining marks the emulator counts two columns wide, many on one letter.
    memory_reset();
    set_cursor(3, 0);
    std::string marks = "x";
    for (int i = 0; i < 60; ++i)
        marks += i % 2 ? "\xe3\x80\xaa" : "\xe3\x82\x99";
    marks += "y";
    write_child_output(marks.data(), marks.size());
    EXPECT_EQ(row_text(3, 0, 3), "xy ");
}

// REP repeats the last character printed, a wide one too (the emulator wrote
// past the row with one of those at the line's end), and only plain REP does.
TEST_F(ExecTest, RepeatOfTheLastCharacter) {
    struct Case {
        std::string bytes;
        std::string text; // row 3 from column 0
    };
    const Case cases[] = {
        {"x\033[3b.", "xxxx."},
        {"x\033[b\033[0b.", "xxx."},
        {"x\033[31m\033[2;9b.", "xxx."}, // the count is the first argument
        {"x\033[?3b.", "x.  "},          // a private REP is no REP
        {"\033[5b.", ".   "},            // nothing printed yet
    };
    for (const Case& c : cases) {
        memory_reset();
        set_cursor(3, 0);
        write_child_output(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(row_text(3, 0, static_cast<int>(c.text.size())), c.text) << c.bytes;
    }
    // A wide character from column 1: the copies wrap to the next rows whole.
    memory_reset();
    set_cursor(3, 0);
    const std::string wide = "A\xe8\x80\xaa\033[667b";
    write_child_output(wide.data(), wide.size());
    EXPECT_EQ(row_text(3, 0, 1), "A");
    EXPECT_EQ(row_text(4, 0, 1), row_text(3, 1, 1));
    EXPECT_EQ(row_text(19, 56, 1), row_text(3, 1, 1));
    EXPECT_EQ(row_text(19, 58, 2), "  "); // 668 in all: 39 on the first row, 40 on the next
}

// A character whose bytes come in two reads reaches the page whole.
TEST_F(ExecTest, CharacterSplitAcrossReadsIsKeptWhole) {
    set_cursor(2, 0);
    EXPECT_EQ(run({"sh", "-c", "printf 'x\\303'; sleep 0.2; printf '\\251y'"}), 0);
    EXPECT_EQ(row_text(2, 0, 3), "x\x82y");
}

TEST_F(ExecTest, OutputOnTheLastRowScrollsTheScreen) {
    put_text(0, 0, "row0", 0x07);
    put_text(1, 0, "row1", 0x70);
    set_cursor(24, 0);
    EXPECT_EQ(run({"echo", "bottom"}), 0);
    EXPECT_EQ(row_text(0, 0, 4), "row1");
    EXPECT_EQ(attr_at(0, 0), 0x70);
    EXPECT_EQ(row_text(23, 0, 6), "bottom");
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 0);
}

// A full-screen child works on the alternate screen: it starts on a clean
// one, and when it leaves, the page is as it was, with what it printed before.
TEST_F(ExecTest, AlternateScreenLeavesThePageAsItWas) {
    put_text(0, 0, "menu frame", 0x1F);
    put_text(20, 0, "status", 0x4E);
    set_cursor(5, 0);
    EXPECT_EQ(exec_command_line("printf 'before\\n\\033[?1049h\\033[Hfull screen junk"
                                "\\033[24;1Hmore junk\\033[?1049l'"),
              0);
    EXPECT_EQ(row_text(0, 0, 12), "menu frame  ");
    EXPECT_EQ(attr_at(0, 0), 0x1F);
    EXPECT_EQ(row_text(5, 0, 8), "before  ");
    EXPECT_EQ(row_text(20, 0, 8), "status  ");
    EXPECT_EQ(attr_at(20, 0), 0x4E);
    EXPECT_EQ(row_text(23, 0, 10), std::string(10, ' '));
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_col(), 0);

    // A child that ends while on the alternate screen, in any way (it never
    // leaves it, it is killed, it dies in the middle of a sequence), gives
    // back the page and the cursor as they were; the next one starts clean.
    const char* const endings[] = {
        "printf '\\033[?1049h\\033[3;1Hpage'",
        "printf '\\033[?1049h\\033[3;1Hpage'; kill -9 $$",
        "printf '\\033[?1049h\\033[3;1Hpage\\033[1;'; kill -TERM $$",
        "printf '\\033[?1047h\\033[3;1Hpage'",
    };
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        put_text(0, 0, "menu frame", 0x1F);
        put_text(2, 0, "      ", 0x07);
        set_cursor(5, 3);
        exec_command_line(ending);
        EXPECT_EQ(row_text(0, 0, 10), "menu frame");
        EXPECT_EQ(attr_at(0, 0), 0x1F);
        EXPECT_EQ(row_text(2, 0, 6), std::string(6, ' '));
        EXPECT_EQ(row_text(20, 0, 8), "status  ");
        EXPECT_EQ(cursor_row(), 5);
        EXPECT_EQ(cursor_col(), 3);
    }
}

// The output path without a child ends as a session does: output left on
// the alternate screen gives the page back.
TEST_F(ExecTest, ChildOutputLeftOnTheAlternateScreen) {
    put_text(0, 0, "menu frame", 0x1F);
    set_cursor(5, 3);
    const std::string out = "\033[?1049h\033[1;1Hjunk\033[2";
    write_child_output(out.data(), out.size());
    EXPECT_EQ(row_text(0, 0, 10), "menu frame");
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_col(), 3);
}

TEST_F(ExecTest, StreamsCanGoToNul) {
    set_cursor(3, 0);
    set_child_stream(1, CHILD_NUL);
    EXPECT_EQ(child_stream(1), CHILD_NUL);
    EXPECT_EQ(exec_command_line("echo silenced; echo shown >&2"), 0);
    EXPECT_EQ(row_text(3, 0, 5), "shown");
    set_child_stream(2, CHILD_NUL);
    set_cursor(10, 0);
    EXPECT_EQ(exec_command_line("echo silenced; echo silenced >&2"), 0);
    EXPECT_EQ(row_text(10, 0, 8), std::string(8, ' '));
    exec_reset();
    EXPECT_EQ(child_stream(1), CHILD_CONSOLE);
    EXPECT_EQ(child_stream(2), CHILD_CONSOLE);
}

TEST_F(ExecTest, ChildRunsInTheDosDirectoryAndCannotMoveIt) {
    ASSERT_EQ(mkdir((dir + "/work").c_str(), 0777), 0);
    ASSERT_EQ(dos_set_drive(4), 0);
    ASSERT_EQ(dos_chdir("D:\\WORK"), 0);
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(exec_command_line("pwd > here.txt; cd /"), 0);
    EXPECT_EQ(slurp("work/here.txt"), dir + "/work\n");
    char buf[PATH_SIZE];
    ASSERT_EQ(dos_getcwd(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "D:\\work");
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);

    // DOS paths and relative host paths name programs too.
    std::ofstream(dir + "/work/tool.sh") << "#!/bin/sh\nexit 4\n";
    ASSERT_EQ(chmod((dir + "/work/tool.sh").c_str(), 0755), 0);
    EXPECT_EQ(run({"D:\\WORK\\TOOL.SH"}), 4);
    EXPECT_EQ(run({"tool.sh"}), -1); // not on PATH
    EXPECT_EQ(run({"./tool.sh"}), 4);
    // A script without a #! line runs through /bin/sh, as execvp does it.
    std::ofstream(dir + "/work/plain") << "exit 5\n";
    ASSERT_EQ(chmod((dir + "/work/plain").c_str(), 0755), 0);
    EXPECT_EQ(run({"./plain"}), 5);
}

TEST_F(ExecTest, ChildDoesNotInheritOpenFiles) {
    const int fd = open((dir + "/open.txt").c_str(), O_WRONLY | O_CREAT, 0644); // no CLOEXEC
    ASSERT_GE(fd, 3);
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(exec_command_line(probe.c_str()), 1);
    close(fd);
}

// The child's terminal is 80x25 whatever size this program's own terminal
// has: sizes left in the environment would make it lay out for another one.
TEST_F(ExecTest, ChildSeesTheSizeOfItsOwnTerminal) {
    setenv("COLUMNS", "200", 1);
    setenv("LINES", "60", 1);
    EXPECT_EQ(exec_command_line("echo \"${COLUMNS:-none} ${LINES:-none} $TERM\" > env.txt; "
                                "stty size >> env.txt"),
              0);
    unsetenv("COLUMNS");
    unsetenv("LINES");
    EXPECT_EQ(slurp("env.txt"), "none none xterm-256color\n25 80\n");
}

TEST_F(ExecTest, ComspecRunsWithSlashC) {
    const std::string fake = dir + "/comspec.sh";
    std::ofstream(fake) << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"" << dir
                        << "/args.txt\"\nexit 9\n";
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    setenv("COMSPEC", fake.c_str(), 1);
    EXPECT_EQ(exec_command_line("dir /w"), 9);
    EXPECT_EQ(slurp("args.txt"), "/c|dir /w");
}

TEST_F(ExecTest, KeysInTheBufferGoToTheChild) {
    for (char c : std::string("ab"))
        keyboard_push(static_cast<std::uint16_t>(0x1E00 | static_cast<unsigned char>(c)));
    keyboard_push(KEY_ENTER);
    set_cursor(0, 0);
    EXPECT_EQ(exec_command_line("read x; echo \"got:$x\" > keys.txt"), 0);
    EXPECT_EQ(slurp("keys.txt"), "got:ab\n");

    keyboard_push(KEY_UP); // cursor up
    EXPECT_EQ(
        exec_command_line("stty raw -echo; dd bs=1 count=3 2>/dev/null | od -An -tx1 > up.txt"), 0);
    EXPECT_EQ(slurp("up.txt"), " 1b 5b 41\n");
}

TEST_F(ExecTest, BackgroundGrandchildDoesNotHoldTheStart) {
    set_cursor(0, 0);
    EXPECT_EQ(exec_command_line("sleep 30 & echo started"), 0);
    EXPECT_EQ(row_text(0, 0, 7), "started");
}

// Stands in for a terminal: types a line on its first wait and records the rest.
class TypingPresenter : public Presenter {
  public:
    int presents = 0, waits = 0, suspends = 0, resumes = 0;
    std::string last_row;
    void present(const Frame& frame) override {
        ++presents;
        last_row.clear();
        for (int c = 0; c < 10; ++c)
            last_row += static_cast<char>(frame.cells[c] & 0xFF);
    }
    bool wait_input(int) override {
        if (waits++ != 0) return false; // returns at once, as a scripted presenter may
        for (char c : std::string("hello\r"))
            keyboard_push(static_cast<std::uint16_t>(static_cast<unsigned char>(c)));
        return true;
    }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
};

TEST_F(ExecTest, PresenterSeesOutputAndTypesKeys) {
    TypingPresenter p;
    set_presenter(&p);
    set_cursor(0, 0);
    EXPECT_EQ(exec_command_line("read x; echo \"[$x]\" > typed.txt; echo \"[$x]\""), 0);
    set_presenter(nullptr);
    EXPECT_EQ(slurp("typed.txt"), "[hello]\n");
    EXPECT_GE(p.waits, 1);
    EXPECT_GE(p.presents, 1);
    EXPECT_EQ(row_text(0, 0, 5), "hello"); // the pty's echo
    EXPECT_EQ(row_text(1, 0, 7), "[hello]");
    EXPECT_EQ(p.suspends, 0);
}

// Hands a long paste to the PC as a terminal presenter does: as far as the
// BIOS buffer has room at each wait.
class PastingPresenter : public Presenter {
  public:
    explicit PastingPresenter(std::string text) : text_(std::move(text)) {}
    void present(const Frame&) override {}
    bool wait_input(int) override {
        bool delivered = false;
        while (next_ < text_.size() && keyboard_count() < KEYBOARD_CAPACITY) {
            keyboard_push(static_cast<std::uint16_t>(static_cast<unsigned char>(text_[next_++])));
            delivered = true;
        }
        return delivered;
    }

  private:
    std::string text_;
    std::size_t next_ = 0;
};

TEST_F(ExecTest, PasteReachesTheChildWholeAndInOrder) {
    std::string paste;
    for (int i = 0; i < 3000; ++i)
        paste.push_back(static_cast<char>('a' + i % 26));
    PastingPresenter p(paste);
    set_presenter(&p);
    set_cursor(0, 0);
    EXPECT_EQ(exec_command_line("stty raw -echo; dd bs=1 count=3000 2>/dev/null > pasted.txt"), 0);
    set_presenter(nullptr);
    EXPECT_EQ(slurp("pasted.txt"), paste);
}

TEST_F(ExecTest, InteractiveShellBorrowsTheTerminal) {
    const std::string fake = dir + "/shell.sh";
    std::ofstream(fake) << "#!/bin/sh\npwd > \"" << dir << "/shell.txt\"\nexit 6\n";
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    TypingPresenter p;
    set_presenter(&p);
    setenv("COMSPEC", fake.c_str(), 1);
    EXPECT_EQ(exec_interactive_shell(), 6);
    setenv("COMSPEC", "/no/such/shell", 1);
    EXPECT_EQ(exec_interactive_shell(), -1);
    set_presenter(nullptr);
    EXPECT_EQ(p.suspends, 2);
    EXPECT_EQ(p.resumes, 2);
    EXPECT_EQ(slurp("shell.txt"), dir + "\n");
}

} // namespace

// Under lock-down every child gets LESSSECURE, a SHELL that refuses,
// MENU_LOCKDOWN and the idle time-out in force, whatever this program's
// environment holds.
TEST_F(ExecTest, LockedDownChildrenGetTheLockedEnvironment) {
    const char* had = std::getenv("SHELL");
    const std::string saved_shell = had != nullptr ? had : "";
    setenv("SHELL", "/bin/sh", 1);
    setenv("LESSSECURE", "0", 1);
    const char* report = "echo \"[$LESSSECURE][$SHELL][$MENU_LOCKDOWN]\" > env.txt; "
                         "env | grep -c '^SHELL=' >> env.txt";
    EXPECT_EQ(exec_command_line(report), 0);
    EXPECT_EQ(slurp("env.txt"), "[0][/bin/sh][]\n1\n");
    session_guard_reset();
    lock_children();
    EXPECT_EQ(exec_command_line(report), 0);
    EXPECT_EQ(slurp("env.txt"), std::string("[1][") + refusing_shell() + "][1]\n1\n");
    // The shell a child would start refuses.
    EXPECT_NE(exec_command_line("\"$SHELL\" -c true"), 0);
    // An idle time-out in force goes with them, in place of the inherited
    // one, so that a nested menu logs out too.
    setenv("MENU_IDLE_TIMEOUT", "900", 1);
    const char* idle = "echo \"[$MENU_IDLE_TIMEOUT]\" > env.txt; "
                       "env | grep -c '^MENU_IDLE_TIMEOUT=' >> env.txt";
    EXPECT_EQ(exec_command_line(idle), 0);
    EXPECT_EQ(slurp("env.txt"), "[900]\n1\n"); // none in force: the inherited one
    set_idle_limit(300 * 1000);
    EXPECT_EQ(exec_command_line(idle), 0);
    EXPECT_EQ(slurp("env.txt"), "[300]\n1\n");
    unsetenv("MENU_IDLE_TIMEOUT");
    session_guard_reset();
    unsetenv("LESSSECURE");
    if (had != nullptr)
        setenv("SHELL", saved_shell.c_str(), 1);
    else
        unsetenv("SHELL");
}
