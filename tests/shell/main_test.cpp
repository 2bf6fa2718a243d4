// Start-up, exit codes and nesting of the program's invocations.
#include "shell/main.h"

#include <csignal>

#include "pc/graphics_display.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

TEST_F(MainTest, DefaultFileAndFirstMenu) {
    write("menu.dat", "menu first\nitem A return 4\nitem B return 5\nmenu second\nitem C return 6\n"
                      "item D return 7\n");
    EXPECT_EQ(run({}, "{Enter}"), 4);
    shell::reset_run_state();
    EXPECT_EQ(run({"-d", "second"}, "{Down}{Enter}"), 7);
}

// -g runs the menus on the graphics screen; the text dump still reads them
// (from the shadow page), and the teardown leaves text mode.
TEST_F(MainTest, GraphicsOptionRunsInGraphicsMode) {
    write("menu.dat", "menu first\nitem A return 4\nitem B return 5\n");
    testing::internal::CaptureStderr();
    const int result = run({"-g"}, "{Down}{Enter}");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 5);
    EXPECT_EQ(err, "");
    EXPECT_EQ(base::settings().GRAPHICS, 1);
    EXPECT_NE(presenter_->screen_text().find("B"), std::string::npos);
    EXPECT_FALSE(pc::display_graphics());
}

TEST_F(MainTest, NestedInvocations) {
    write("menu.dat", "set kept = 1\nmenu main\nitem Go menu missing return 6\nitem B return 2\n"
                      "menu loop\nitem Self menu loop\nitem B\n");
    EXPECT_EQ(run({}, "{Enter}"), 6); // a nested menu that is not found gives -1, the item goes on
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: missing"});
    EXPECT_EQ(base::settings().nesting_depth, 0);
    EXPECT_EQ(values::lookup_variable("kept"), nullptr); // the teardown ran

    // An outermost menu that is not found ends with -1, also after a teardown.
    shell::reset_run_state();
    base::set_message_box_presenter(record);
    messages.clear();
    EXPECT_EQ(run({"nosuch"}), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: nosuch"});
    EXPECT_EQ(values::lookup_variable("kept"), nullptr);

    // A menu that opens itself stops at the nesting limit instead of
    // overflowing the stack.
    shell::reset_run_state();
    base::set_message_box_presenter(record);
    messages.clear();
    std::string keys;
    for (int i = 0; i < shell::MAX_NESTING_DEPTH + 2; ++i)
        keys += "{Enter}";
    EXPECT_EQ(run({"loop"}, keys + "{Esc}"), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "error: nesting too deep: loop");
}

// menu -c COMMAND, as sshd and scp start a login shell: the command runs
// through /bin/sh -c where the program was started, unless lock-down is on
// (from the environment or a set line of the definition file).
TEST_F(MainTest, LoginShellCommand) {
    unsetenv("MENU_LOCKDOWN");
    write("menu.dat", "menu main\nitem A return 1\n");
    const std::string out = (dir_ / "out.txt").string();
    EXPECT_EQ(run({"-c", "pwd > '" + out + "'; exit 3"}), 3);
    std::ifstream in(out);
    std::string where;
    std::getline(in, where);
    EXPECT_EQ(where, std::filesystem::current_path().string());
    EXPECT_EQ(run({"-c", "exit \"$1\"", "sh", "7"}), 7); // arguments go on to the shell
    EXPECT_EQ(run({"-c", "kill -TERM $$"}), 128 + SIGTERM);

    struct Refused {
        const char* definition;
        const char* environment; // MENU_LOCKDOWN, or null
    };
    const Refused refused[] = {
        {"menu main\nitem A return 1\n", "1"},
        {"set MENU_LOCKDOWN 1\nmenu main\nitem A return 1\n", nullptr},
        // Lock-down that a menu or a script would switch on: a command never
        // runs them, so the line itself counts.
        {"menu main noescape\nset MENU_LOCKDOWN 1\nitem A return 1\n", nullptr},
        {"menu main\nrunscript lock\nitem A return 1\nscript lock\nset n 1 set menu_lockdown yes\n",
         nullptr},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.definition);
        shell::reset_run_state();
        write("menu.dat", r.definition);
        if (r.environment) setenv("MENU_LOCKDOWN", r.environment, 1);
        std::filesystem::remove(out);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({"-c", "echo ran > '" + out + "'"}), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: commands are not accepted here\n");
        EXPECT_FALSE(std::filesystem::exists(out));
        unsetenv("MENU_LOCKDOWN");
    }

    // A line that leaves it off is no lock-down.
    shell::reset_run_state();
    write("menu.dat", "menu main\nset MENU_LOCKDOWN 0\nitem A return 1\nset MENU_LOCKDOWNS 1\n");
    EXPECT_EQ(run({"-c", "exit 4"}), 4);

    // Anywhere but first, -c is the unknown option it always was.
    shell::reset_run_state();
    write("menu.dat", "menu main\nitem A return 1\n");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"-d", "-c", "true"}), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("c in -c: unknown option"),
              std::string::npos);
}

} // namespace
