// Start-up, exit codes and nesting of the program's invocations.
#include "shell/main.h"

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

} // namespace
