// Script store: finding scripts, header words, the result variable, body extent.
#include <cstdlib>

#include "fixture.h"

namespace script_test {
namespace {

using StoreTest = ScriptTest;

// A null name takes the first script in the store, here setup, while a given name is compared
// without regard to case, so MAIN reaches main.
TEST_F(StoreTest, NullFindsFirstScriptAndNamesIgnoreCase) {
    define({"script setup", "set who setup", "script main", "set who main", "set other 1"});
    ASSERT_EQ(find(nullptr), 0);
    EXPECT_EQ(script_.line_count, 1);
    EXPECT_STREQ(script::line_at(script_), "set who setup");

    ASSERT_EQ(find("MAIN"), 0);
    EXPECT_EQ(script_.line_count, 2);
    EXPECT_STREQ(script_.first_line, "set who main");
    EXPECT_TRUE(messages().empty());
}

TEST_F(StoreTest, BodyEndsAtNextBlockOrEmptyLine) {
    define({"script a", "set x 1", ":top", "menu m", "item one", "script b", "set y 2"});
    ASSERT_EQ(find("a"), 0);
    // The label counts as a body line, so a has two lines, and menu m ends the body before script
    // b is reached.
    EXPECT_EQ(script_.line_count, 2);
    ASSERT_EQ(find("b"), 0);
    EXPECT_EQ(script_.line_count, 1);
    // Line numbers start at 0, so 1 is already one past the single line of b.
    script_.current_line = 1;
    EXPECT_EQ(script::line_at(script_), nullptr);
}

TEST_F(StoreTest, EmptyBodyRunsNothing) {
    define({"script last"});
    ASSERT_EQ(find("last"), 0);
    EXPECT_EQ(script_.line_count, 0);
    EXPECT_EQ(script::line_at(script_), nullptr);
    EXPECT_EQ(run("last"), 0);
}

TEST_F(StoreTest, UnknownBodyLineIsReportedOnceAndCounted) {
    define({"script s", "xyz 1", "set a 1", ":label"});
    ASSERT_EQ(find("s"), 0);
    // The unknown line and the label are counted too, so a line number stays the same as the
    // position in the body.
    EXPECT_EQ(script_.line_count, 3);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: unknown script command: xyz 1");
    // The error came from find, so the list is emptied here to show that running adds no second
    // one.
    shown_messages().clear();
    EXPECT_EQ(script::run_script(script_), 0);
    EXPECT_TRUE(messages().empty()); // passed over silently when run
    EXPECT_EQ(var("a"), "1");
}

TEST_F(StoreTest, MissingScriptIsReported) {
    define({"menu m", "item x"});
    EXPECT_EQ(find(nullptr), -1);
    EXPECT_EQ(find("nosuch"), -1);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "error: can not find script: (null)");
    EXPECT_EQ(messages()[1], "error: can not find script: nosuch");
}

TEST_F(StoreTest, MissingResultVariableStopsTheScript) {
    // An environment variable can serve as the result variable, so RESULT must be gone or the
    // script would not be stopped.
    unsetenv("RESULT");
    define({"script main", "set ran yes"});
    EXPECT_EQ(run("main result"), -2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: return value has not been set: result");
    EXPECT_EQ(var("ran"), "<unset>");
}

TEST_F(StoreTest, HeaderNameRedirectsTheResultKeepingTheCallersType) {
    // The caller's total gives the type and the header's name answer gives the target: 42 lands in
    // answer as an int, and total keeps its 0.
    values::set_statement("total type int 0");
    define({"script main name answer bogus", "return 42"});
    EXPECT_EQ(run("main total"), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "warning: unrecognized script word: bogus");
    EXPECT_EQ(var("answer"), "42");
    EXPECT_EQ(type_of("answer"), values::TYPE_INT);
    EXPECT_EQ(var("total"), "0");
}

TEST_F(StoreTest, EnvironmentVariableCanBeTheResult) {
    setenv("SCRIPTRES", "old", 1);
    define({"script main", "return new"});
    EXPECT_EQ(run("main scriptres"), 0);
    EXPECT_EQ(var("scriptres"), "new");
    unsetenv("SCRIPTRES");
}

TEST_F(StoreTest, LineAtWalksBackAndForth) {
    define({"script s", "set a 1", "set b 2", "set c 3"});
    ASSERT_EQ(find("s"), 0);
    // The order jumps back two lines and then forward again, because line_at must follow
    // current_line both ways.
    for (int n : {2, 0, 1, 2, 1}) {
        script_.current_line = static_cast<std::int16_t>(n);
        const char* expected[] = {"set a 1", "set b 2", "set c 3"};
        EXPECT_STREQ(script::line_at(script_), expected[n]);
    }
    script_.current_line = -1;
    EXPECT_EQ(script::line_at(script_), nullptr);
}

} // namespace
} // namespace script_test
