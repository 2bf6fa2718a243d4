// System commands: ports, interrupts, mkdir, sedit, trim, unset, breakpoint, execute.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.h"
#include "pc/exec.h"
#include "screen/text_screen.h"
#include "script/system_commands.h"

namespace script_test {
namespace {

using SystemTest = ScriptTest;

// inp takes two words and outp takes the rest of its line, which is why a set after inp still runs
// and one after outp does not. The value 256 is 100h, and reading the port back gives 0, so just
// the low byte reaches it.
TEST_F(SystemTest, PortsReadAndWrite) {
    EXPECT_EQ(run_body({"inp 201h joy", "outp 378h 255", "inp 378h a",
                        "outp 378h 256 set skipped 1", "inp 378h b set after 1"}),
              0);
    // A port value arrives as a hex int and its text is upper case digits with no trailing h, so
    // 255 reads back as FF.
    EXPECT_EQ(var("joy"), "F0");
    EXPECT_EQ(type_of("joy"), values::TYPE_INT | values::TYPE_HEX);
    EXPECT_EQ(var("a"), "FF");
    EXPECT_EQ(var("b"), "0");
    EXPECT_EQ(var("skipped"), "<unset>"); // the word after the value is passed over
    EXPECT_EQ(var("after"), "1");
}

// One name after return does not exist yet and the other is already an int, which covers both ways
// a register can land in a variable. The word after the last register pair is read as a new
// command.
TEST_F(SystemTest, InterruptDateIntoNewAndTypedVariables) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(
        run_body({"set md type int 0", "interrupt 21h ax 2A00h return cx year dx md set after 1"}),
        0);
    // The new name becomes a str, so the year is compared as plain decimal text.
    EXPECT_EQ(var("year"), std::to_string(local.tm_year + 1900));
    EXPECT_EQ(type_of("year"), values::TYPE_STR);
    // Function 2Ah returns the month in DH and the day in DL, so DX is month * 256 + day. 25
    // December gives 12 * 256 + 25 = 3097. The largest possible value, 31 December, is 3103, so
    // the cast to int16_t below leaves it unchanged.
    const int md = ((local.tm_mon + 1) << 8) | local.tm_mday;
    EXPECT_EQ(var("md"), std::to_string(static_cast<std::int16_t>(md)));
    EXPECT_EQ(var("after"), "1");
}

TEST_F(SystemTest, InterruptVideoCursorAndSignedWrap) {
    // Function 02h sets the cursor from DX and function 03h reads it back into DX. Row 5, column 5
    // is 0505h, or 5 * 256 + 5 = 1285 in a decimal int. The last call puts FFFFh into an int
    // variable, which shows the 16 bits as signed: -1.
    EXPECT_EQ(run_body({"interrupt 10h ax 0200h bx 0 dx 0505h", "set pos type int 0",
                        "interrupt 10h ax 0300h bx 0 return dx pos", "set neg type int 0",
                        "interrupt 99h ax 0FFFFh return ax neg"}),
              0);
    EXPECT_EQ(var("pos"), "1285");
    EXPECT_EQ(var("neg"), "-1"); // an unserved interrupt leaves the registers
}

TEST_F(SystemTest, TrimAndUnset) {
    // The variable has to be in the environment before the script refers to it, because the lower
    // case ${scriptenv} is filled from there on first use.
    setenv("SCRIPTENV", "from env", 1);
    // Trimming an int or a name that does not exist changes nothing, and a str of blanks becomes
    // empty instead of being removed.
    EXPECT_EQ(run_body({"set name \"abc   \"", "trim name", "set blank \"   \"", "trim blank",
                        "set n type int 5", "trim n", "trim nosuch", "set e ${scriptenv}",
                        "unset scriptenv", "set s changed", "unset nosuch"}),
              0);
    EXPECT_EQ(var("name"), "abc");
    EXPECT_EQ(var("blank"), "");
    EXPECT_EQ(var("n"), "5");
    EXPECT_EQ(var("e"), "from");             // ${...} then set reads one word
    EXPECT_EQ(var("scriptenv"), "from env"); // imported again after unset
    unsetenv("SCRIPTENV");
}

TEST_F(SystemTest, UnsetRemovesTheVariable) {
    // unset takes a single name, so the set behind it on the same line is still run.
    EXPECT_EQ(run_body({"set x 1", "unset x set after 1"}), 0);
    EXPECT_EQ(var("x"), "<unset>");
    EXPECT_EQ(var("after"), "1");
}

TEST_F(SystemTest, MkdirCreatesAndIgnoresFailures) {
    char pattern[] = "/tmp/scXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    // The script names the directory as C:\TMP\... while the checks look under the host's /tmp, so
    // this test relies on drive C: reaching the host's root and on TMP matching tmp.
    const std::string base = "C:\\TMP\\" + dir.filename().string();
    const std::string make = "mkdir " + base + "\\NEW";
    const std::string again = "mkdir " + base + "\\NEW";
    const std::string deep = "mkdir " + base + "\\NO\\SUCH";
    // Three of the four mkdir lines fail: the directory exists already, its parent NO is missing,
    // or no name is given. None of them may show a message or stop the script, which the last set
    // proves.
    define({"script m", make.c_str(), again.c_str(), deep.c_str(), "mkdir", "set after 1"});
    EXPECT_EQ(run("m"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "NEW"));
    EXPECT_FALSE(std::filesystem::exists(dir / "NO"));
    EXPECT_EQ(var("after"), "1");
    EXPECT_TRUE(messages().empty());
    std::filesystem::remove_all(dir);
}

// Keeps a copy of the command text, so it can be compared after the call that passed the pointer
// has returned.
std::string sedit_seen;
// Returns 7, a result that is neither success nor the usual failure of 1, so an errorlevel of 7
// can only have come from here.
struct FakeSedit : script::SeditEntry {
    int run(const char* command) override {
        sedit_seen = command;
        return 7;
    }
};

TEST_F(SystemTest, SeditRunsTheEditorAndKeepsItsResult) {
    FakeSedit fake;
    script::set_sedit_entry(&fake);
    // errorlevel starts as the str x, so the later type check shows that sedit replaces the type
    // as well as the value. The set behind the sedit words belongs to the editor's command line
    // and is never run.
    EXPECT_EQ(run_body({"set errorlevel x", "sedit -f config.sys files=30 set skipped 1",
                        "set e ${errorlevel}"}),
              0);
    EXPECT_EQ(sedit_seen, "sedit -f config.sys files=30 set skipped 1");
    EXPECT_EQ(var("errorlevel"), "7");
    EXPECT_EQ(type_of("errorlevel"), values::TYPE_INT);
    EXPECT_EQ(var("skipped"), "<unset>");
    // Without words the entry still receives the command name followed by one blank.
    EXPECT_EQ(run_body({"sedit"}), 0);
    EXPECT_EQ(sedit_seen, "sedit ");
    // The entry points at a local object, so it has to be taken back before that object goes out
    // of scope.
    script::set_sedit_entry(nullptr);
}

// The editor itself, with the long options its man page opens with.
TEST_F(SystemTest, SeditTakesTheLongOptions) {
    char pattern[] = "/tmp/scXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    const std::string file = "C:\\TMP\\" + dir.filename().string() + "\\app.ini";
    {
        // The inner block closes the stream, so the text is on disk before the script edits the
        // file.
        std::ofstream f(dir / "app.ini");
        f << "[logging]\nlevel = info\n";
    }
    const std::string set = "sedit --set " + file + " logging level debug";
    // Each result is copied at once, because the next sedit overwrites errorlevel. An option the
    // editor does not know gives 2.
    define({"script m", set.c_str(), "set e1 ${errorlevel}", "sedit --frobnicate",
            "set e2 ${errorlevel}"});
    EXPECT_EQ(run("m"), 0);
    EXPECT_EQ(var("e1"), "0");
    EXPECT_EQ(var("e2"), "2");
    std::ifstream f(dir / "app.ini");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[logging]\nlevel = debug\n");
    std::filesystem::remove_all(dir);
}

TEST_F(SystemTest, BreakpointGoesOnWithoutADebugger) {
    EXPECT_EQ(run_body({"breakpoint set x 1", "set y 2"}), 0);
    EXPECT_EQ(var("x"), "1");
    EXPECT_EQ(var("y"), "2");
}

TEST_F(SystemTest, ExecuteKeepsTheExitCode) {
    // A program that can not be started, a missing program name and flags alone all give -1. Flags
    // end at the program's name, so the -c goes to sh. The numbered arguments show the limit: the
    // program and its arguments may be 19 words together, and the twentieth makes the line fail
    // with -1.
    const struct {
        const char* line;
        const char* errorlevel;
    } cases[] = {
        {"execute true", "0"},
        {"execute false", "1"},
        {"execute -o sh -c exit", "0"},
        {"execute nosuchprog_for_script_tests", "-1"},
        {"execute", "-1"},
        {"execute -eo", "-1"},
        {"execute true 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", "0"},
        {"execute true 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20", "-1"},
    };
    for (const auto& c : cases) {
        values::values_reset();
        // Every case begins with errorlevel as a str, so finding an int afterwards proves that
        // execute stored it, even where nothing was started.
        values::set_statement("errorlevel x");
        EXPECT_EQ(run_body({c.line, "set after ${errorlevel}"}), 0);
        EXPECT_EQ(var("errorlevel"), c.errorlevel) << c.line;
        EXPECT_EQ(type_of("errorlevel"), values::TYPE_INT) << c.line;
        EXPECT_EQ(var("after"), c.errorlevel) << c.line;
    }
}

TEST_F(SystemTest, ExecuteArgumentsAreNotCommands) {
    EXPECT_EQ(run_body({"execute true set x 1"}), 0);
    EXPECT_EQ(var("x"), "<unset>");
    EXPECT_EQ(var("errorlevel"), "0");
}

} // namespace
} // namespace script_test

namespace script_test {
namespace {

TEST_F(SystemTest, DisplayDrawsTheValueOnceInItsOwnColours) {
    // The position is row, column, so 10,20 puts the two digits of 42 in columns 20 and 21 of row
    // 10. Attribute 0x0E is yellow on black. A name without a value leaves its cell blank and the
    // script goes on.
    EXPECT_EQ(run_body({"set count type int 42", "display count at 10,20 textcolor yellow set x 1",
                        "display nosuch at 12,0 textcolor white", "set after 1"}),
              0);
    EXPECT_EQ(screen::screen_read_cell(10, 20), screen::make_cell('4', 0x0E));
    EXPECT_EQ(screen::screen_read_cell(10, 21), screen::make_cell('2', 0x0E));
    EXPECT_EQ(screen::cell_character(screen::screen_read_cell(12, 0)), ' ');
    EXPECT_EQ(var("x"), "<unset>"); // display takes the whole line
    EXPECT_EQ(var("after"), "1");
}

TEST_F(SystemTest, DisplayWithoutWordsIsBlackOnBlackAtTheCorner) {
    EXPECT_EQ(run_body({"set s hi", "display s"}), 0);
    // The letters can not be seen on a real screen, but the cells still hold them, so the test
    // reads characters and attribute 0x00 directly.
    EXPECT_EQ(screen::screen_read_cell(0, 0), screen::make_cell('h', 0x00));
    EXPECT_EQ(screen::screen_read_cell(0, 1), screen::make_cell('i', 0x00));
}

} // namespace
} // namespace script_test

namespace script_test {
namespace {

// The text of the screen's page 0, rows joined.
std::string screen_text() {
    // No line breaks are put between rows, so a word that wraps at the right edge is still found.
    std::string s;
    for (std::int16_t row = 0; row < screen::SCREEN_ROWS; ++row)
        for (std::int16_t col = 0; col < screen::SCREEN_COLUMNS; ++col)
            s.push_back(
                static_cast<char>(screen::cell_character(screen::screen_read_cell(row, col))));
    return s;
}

TEST_F(SystemTest, ExecuteSilencesOutputUnlessDebug) {
    // Each step echoes a different word, since text from an earlier step may still be on the
    // screen when the next one is searched.
    EXPECT_EQ(run_body({"execute -o echo quiet_words"}), 0);
    EXPECT_EQ(screen_text().find("quiet_words"), std::string::npos);
    EXPECT_EQ(run_body({"execute -e echo shown_words"}), 0); // only standard error is silenced
    EXPECT_NE(screen_text().find("shown_words"), std::string::npos);
    // With DEBUG set, -o no longer hides the program's output, so the same kind of line must now
    // reach the screen.
    base::settings().DEBUG = 1;
    testing::internal::CaptureStdout(); // the debug echo
    EXPECT_EQ(run_body({"execute -o echo debug_words"}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(screen_text().find("debug_words"), std::string::npos);
    // Redirection lasts for one execute only: both streams are back on the console, or a later
    // program would stay silent.
    EXPECT_EQ(pc::child_stream(1), pc::CHILD_CONSOLE);
    EXPECT_EQ(pc::child_stream(2), pc::CHILD_CONSOLE);
    EXPECT_EQ(var("errorlevel"), "0");
}

} // namespace
} // namespace script_test
