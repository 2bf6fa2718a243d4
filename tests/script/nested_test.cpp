// Nested invocations: runscript with a result variable, recursion bounded by
// the nesting limit, the debug echo's indentation, and script mode of main.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/definition_files.h"
#include "fixture.h"
#include "frontend/headless.h"
#include "shell/main.h"

namespace script_test {
namespace {

class NestedTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        char pattern[] = "/tmp/scXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // As if inside the outermost invocation: nested ones neither start up nor tear down.
        base::settings().nesting_depth = 1;
    }
    void TearDown() override {
        ScriptTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    // Writes a definition file and loads it as the run's definition text.
    void load(const std::string& content) {
        std::ofstream(dir_ / "T.DAT") << content;
        base::DefinitionFiles& files = base::definition_files();
        const std::string dos = "C:\\TMP\\" + dir_.filename().string() + "\\T.DAT";
        text::copy_text(files.path[files.count], sizeof files.path[0], dos.c_str());
        ASSERT_GT(base::load_definition_file(), 0);
    }

    std::filesystem::path dir_;
};

TEST_F(NestedTest, RunscriptFillsTheResultVariable) {
    load("script main\n"
         "set total type int 0\n"
         "runscript calc total set after ${total}\n"
         "set seen ${total}\n"
         "script calc\n"
         "set inner yes\n"
         "return 42\n");
    EXPECT_EQ(shell::invoke_nested("script", "main"), 0);
    EXPECT_EQ(var("total"), "42");
    EXPECT_EQ(var("inner"), "yes");     // the nested script shares the store
    EXPECT_EQ(var("after"), "<unset>"); // the result name is then dropped as a command
    EXPECT_EQ(var("seen"), "42");
    EXPECT_TRUE(messages().empty());
}

TEST_F(NestedTest, RunscriptOfAMissingScriptGoesOn) {
    load("script main\nrunscript nosuch\nset after 1\n");
    EXPECT_EQ(shell::invoke_nested("script", "main"), 0);
    EXPECT_EQ(var("after"), "1");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: can not find script: nosuch");
}

TEST_F(NestedTest, RecursionStopsAtTheNestingLimit) {
    load("script r\n"
         "set n type int ${n} + 1\n"
         "runscript r\n"
         "set back type int ${back} + 1\n");
    values::set_statement("n type int 0");
    values::set_statement("back type int 0");
    EXPECT_EQ(shell::invoke_nested("script", "r"), 0);
    const int levels = shell::MAX_NESTING_DEPTH - 1; // the test itself stands for one invocation
    EXPECT_EQ(var("n"), std::to_string(levels));
    EXPECT_EQ(var("back"), std::to_string(levels));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: nesting too deep: r");
    EXPECT_EQ(base::settings().nesting_depth, 1);
}

TEST_F(NestedTest, DebugEchoIsIndentedOnePerInvocation) {
    load("script main\nset a 1\nrunscript sub\nscript sub\nset b 2\n");
    base::settings().nesting_depth = 0;
    base::settings().DEBUG = 1;
    ++base::settings().nesting_depth; // the outermost invocation, as main counts it
    script::Script s{};
    ASSERT_EQ(script::find_script("main", s), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(script::run_script(s), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " set a 1\n runscript sub\n  set b 2\n");
}

TEST_F(NestedTest, ScriptModeRunsTheFirstScriptWithoutAName) {
    load("menu m\nitem x\nscript first\nset who first\nscript second\nset who second\n");
    EXPECT_EQ(script::run_named_script(nullptr), 0);
    EXPECT_EQ(var("who"), "first");
    EXPECT_EQ(script::run_named_script("nosuch"), -1);
}

TEST_F(NestedTest, RunmenuShowsTheMenuUntilItIsLeft) {
    load("script main\n"
         "runmenu pick set after 1\n"
         "menu pick\n"
         "item First\n");
    frontend::HeadlessPresenter presenter;
    presenter.install();
    ASSERT_EQ(presenter.set_keys("{Esc}"), 0);
    EXPECT_EQ(shell::invoke_nested("script", "main"), 0);
    EXPECT_EQ(presenter.steps_left(), 0u); // the menu took the Esc
    EXPECT_EQ(var("after"), "1");          // the words after the menu name run as commands
    presenter.uninstall();
}

} // namespace
} // namespace script_test
