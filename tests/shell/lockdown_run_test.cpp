// Whole runs under lock-down: the idle time-out on the headless virtual
// clock, the audit log of a run, and what an audit log that cannot be
// written does at the start and during the run.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "base/audit.h"
#include "base/lockdown.h"
#include "pc/exec.h"
#include "pc/keyboard.h"
#include "pc/session_guard.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class LockdownRunTest : public MainTest {
  protected:
    void SetUp() override {
        MainTest::SetUp();
        // Forked as it is, so that the dying run writes where the test reads.
        GTEST_FLAG_SET(death_test_style, "fast");
        for (const char* name : {"MENU_LOCKDOWN", "MENU_IDLE_TIMEOUT", "MENU_AUDIT"})
            unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : {"MENU_LOCKDOWN", "MENU_IDLE_TIMEOUT", "MENU_AUDIT"})
            unsetenv(name);
        MainTest::TearDown();
    }
    // The audit file's lines without their time stamp and process number.
    std::vector<std::string> audit_lines(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::vector<std::string> lines;
        const std::regex stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ menu\\[\\d+\\]: ");
        for (std::string line; std::getline(in, line);) {
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            lines.push_back(std::regex_replace(line, stamp, ""));
        }
        return lines;
    }
};

// No input for MENU_IDLE_TIMEOUT seconds ends the run with its own exit
// code and a line on standard error, also in a noescape menu and in an
// input field; time spent in a child program does not count.
TEST_F(LockdownRunTest, IdleTimeoutEndsTheRun) {
    write("menu.dat", "menu main noescape\nitem &Field script ask\nitem B return 2\n"
                      "script ask\ngetstring answer length 10\n");
    struct Case {
        const char* what;
        const char* timeout;
        const char* keys;
    };
    const Case cases[] = {
        {"menu", "2", "{Esc}{wait 1500}{Down}{wait 1999}{Up}{wait 2000}"},
        {"input field", "2", "{Enter}ab{wait 2500}"},
        {"from a set line", nullptr, "{wait 3000}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.timeout != nullptr)
            setenv("MENU_IDLE_TIMEOUT", c.timeout, 1);
        else
            write(
                "menu.dat",
                "set MENU_IDLE_TIMEOUT 2\nmenu main noescape\nitem A return 1\nitem B return 2\n");
        EXPECT_EXIT(run({}, c.keys), ::testing::ExitedWithCode(base::EXIT_IDLE_TIMEOUT),
                    "menu: no input for 2 seconds: the run ends");
        unsetenv("MENU_IDLE_TIMEOUT");
    }
    // Waits that end before the time-out keep the run going.
    setenv("MENU_IDLE_TIMEOUT", "1", 1);
    write("menu.dat", "menu main\nitem A return 3\nitem B return 2\n");
    EXPECT_EQ(run({}, "{wait 900}{Down}{wait 900}{Up}{wait 999}{Enter}"), 3);
}

// The audit file of a run that chooses items, runs a program and a script,
// is refused a lock-down change and times out.
TEST_F(LockdownRunTest, AuditFileOfARun) {
    const std::string log = (dir_ / "audit.log").string();
    write("menu.dat", "set MENU_LOCKDOWN 1\nmenu main noescape\nname Main\n"
                      "item \"&Say ${word}\" execute \"exit 3\"\n"
                      "item S&cript script chores\n"
                      "script chores\nset MENU_LOCKDOWN 0\nexecute true \"two words\"\n");
    setenv("MENU_AUDIT", log.c_str(), 1);
    setenv("MENU_IDLE_TIMEOUT", "5", 1);
    setenv("WORD", "hi\"there", 1);
    EXPECT_EXIT(run({}, "{Enter}{wait 1000}{Down}{Enter}{wait 6000}"),
                ::testing::ExitedWithCode(base::EXIT_IDLE_TIMEOUT), "no input for 5 seconds");
    unsetenv("WORD");
    const std::vector<std::string> lines = audit_lines("audit.log");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex("start user=\".+\" tty=\".+\" file=\".*menu\\.dat\"")))
        << lines[0];
    EXPECT_EQ(lines[1], "item menu=\"Main\" label=\"Say hi\\\"there\"");
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex("program command=\"exit 3\" exit=3 time=\\d+\\.\\d{3}")))
        << lines[2];
    EXPECT_EQ(lines[3], "item menu=\"Main\" label=\"Script\"");
    EXPECT_EQ(lines[4], "script name=\"chores\"");
    EXPECT_EQ(lines[5], "refused variable=MENU_LOCKDOWN value=\"0\"");
    EXPECT_TRUE(std::regex_match(
        lines[6], std::regex("program command=\"true .*two words.*\" exit=0 time=.*")))
        << lines[6];
    EXPECT_EQ(lines[7], "idle-timeout seconds=5");
    EXPECT_TRUE(std::regex_match(lines[8], std::regex("end user=\".+\" tty=\".+\" exit=120")));
}

TEST_F(LockdownRunTest, AuditLogEndsWithTheExitCode) {
    const std::string log = (dir_ / "audit.log").string();
    write("menu.dat", "menu main\nitem A return 7\n");
    setenv("MENU_AUDIT", log.c_str(), 1);
    EXPECT_EQ(run({}, "{Enter}"), 7);
    const std::vector<std::string> lines = audit_lines("audit.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("end user=\".+\" tty=\".+\" exit=7")));
    // A second run appends.
    shell::reset_run_state();
    EXPECT_EQ(run({}, "{Enter}"), 7);
    EXPECT_EQ(audit_lines("audit.log").size(), 6u);
}

// An audit file that cannot be opened or written: a warning, and under
// lock-down no start at all.
TEST_F(LockdownRunTest, AuditFileThatCannotBeWritten) {
    struct Case {
        const char* path;
        bool locked;
        int exit_code;
        const char* err;
    };
    const std::string missing = (dir_ / "no" / "such" / "audit.log").string();
    const Case cases[] = {
        {missing.c_str(), false, 7, "menu: warning: audit log .*: No such file or directory\n"},
        {"/dev/full", false, 7, "menu: warning: audit log /dev/full: No space left on device\n"},
        {missing.c_str(), true, shell::EXIT_AUDIT_REFUSED,
         "menu: error: audit log .*: No such file or directory: not starting under lock-down\n"},
        {"/dev/full", true, shell::EXIT_AUDIT_REFUSED,
         "menu: error: audit log /dev/full: No space left on device: not starting under "
         "lock-down\n"},
    };
    write("menu.dat", "menu main\nitem A return 7\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.locked ? " locked" : ""));
        shell::reset_run_state();
        setenv("MENU_AUDIT", c.path, 1);
        if (c.locked) setenv("MENU_LOCKDOWN", "1", 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({}, "{Enter}"), c.exit_code);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(std::regex_match(err, std::regex(c.err))) << err;
        unsetenv("MENU_LOCKDOWN");
    }
}

// A disk that fills during the run loses the lines that do not fit and says
// so once.
TEST_F(LockdownRunTest, FullDiskLosesLinesAndSaysSoOnce) {
    const std::string log = (dir_ / "audit.log").string();
    std::string why;
    ASSERT_EQ(base::audit_begin(log.c_str(), "menu.dat", &why), 0) << why;
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_GE(dup2(full, base::audit().fd), 0);
    close(full);
    testing::internal::CaptureStderr();
    base::audit_event("item menu=\"a\" label=\"b\"");
    base::audit_event("item menu=\"a\" label=\"c\"");
    base::audit_end(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: audit log " + log + ": No space left on device: a line was lost\n");
    EXPECT_EQ(audit_lines("audit.log").size(), 1u); // the start line, before the disk filled
}

TEST_F(LockdownRunTest, QuotedValuesStayOneWordOnOneLine) {
    EXPECT_EQ(base::audit_quote("a \"b\" \\ c\nd\x1b"), "\"a \\\"b\\\" \\\\ c\\x0ad\\x1b\"");
}

} // namespace

// Under lock-down the audit goes to syslog by default, with the ident menu
// and the facility LOG_AUTHPRIV: the program runs with a syslog stand-in
// that forwards each message to a socket of the test's own.
TEST_F(LockdownRunTest, SyslogByDefaultUnderLockdown) {
    const std::string socket_path = (dir_ / "log.sock").string();
    const int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    write("menu.dat", "menu main\nname Tools\nitem &Done return 4\nitem Other return 5\n");

    const std::string program = std::string(MENU_BINARY_DIR) + "/menu";
    const std::string shim = std::string(MENU_BINARY_DIR) + "/syslog_shim.so";
    const std::string file = (dir_ / "menu.dat").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("LD_PRELOAD", shim.c_str(), 1);
        setenv("MENU_TEST_SYSLOG_SOCKET", socket_path.c_str(), 1);
        setenv("MENU_HEADLESS_KEYS", "{Enter}", 1);
        setenv("MENU_LOCKDOWN", "1", 1);
        // A sanitizer build's runtime would insist on coming first.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        execl(program.c_str(), program.c_str(), "-f", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    std::vector<std::string> messages;
    char buffer[2048];
    for (ssize_t n; (n = recv(sock, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        messages.emplace_back(buffer, static_cast<std::size_t>(n));
    close(sock);
    const std::string head = "<" + std::to_string(LOG_AUTHPRIV | LOG_NOTICE) + ">menu: ";
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(
        std::regex_match(messages[0], std::regex(head + "start user=.* file=.*menu\\.dat\"")))
        << messages[0];
    EXPECT_EQ(messages[1], head + "item menu=\"Tools\" label=\"Done\"");
    EXPECT_TRUE(std::regex_match(messages[2], std::regex(head + "end user=.* exit=4")))
        << messages[2];
}

// The idle count takes only the program's own waits: a child that runs past
// the limit (while the presenter's clock moves on) leaves it where it was.
TEST_F(LockdownRunTest, TimeInAChildProgramIsNotIdle) {
    frontend::HeadlessOptions options;
    options.keys = "{wait 9000}";
    frontend::HeadlessPresenter headless(options);
    ASSERT_EQ(headless.load_keys(), 0);
    headless.install();
    int fired = 0;
    pc::set_idle_handler([](void* count) { ++*static_cast<int*>(count); }, &fired);
    pc::set_idle_limit(200);
    EXPECT_EQ(pc::exec_command_line("sleep 0.4"), 0);
    EXPECT_EQ(fired, 0);
    pc::input_idle_poll(); // one tick of the program's own waiting
    EXPECT_EQ(fired, 0);
    for (int i = 0; i < 4; ++i)
        pc::input_idle_poll();
    EXPECT_EQ(fired, 1);
    headless.uninstall();
}
