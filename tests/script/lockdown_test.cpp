// Lock-down once on stays on: every command that can change a variable,
// tried on MENU_LOCKDOWN, leaves it on; a try to switch it off is reported
// and the script goes on. The idle time-out under lock-down likewise.
#include <memory>
#include <string>

#include "base/lockdown.h"
#include "fixture.h"
#include "frontend/headless.h"
#include "pc/session_guard.h"

namespace script_test {
namespace {

constexpr const char* REFUSED = "error: lock-down cannot be switched off";

class LockdownTest : public HeadlessScriptTest {
  protected:
    // A block of the lines of text (one a line).
    void define_text(const std::string& text) {
        block_.clear();
        for (char ch : text)
            block_.push_back(ch == '\n' ? '\0' : ch);
        block_.append(4, '\0');
        blocks_[0] = block_.data();
    }
    int reports() const {
        int n = 0;
        for (const std::string& m : shown_messages())
            n += m == REFUSED;
        return n;
    }
};

TEST_F(LockdownTest, NoCommandSwitchesItOff) {
    struct Case {
        const char* lock;   // the line that switches it on
        const char* change; // the try
        const char* keys;   // typed meanwhile
        int reports;        // times REFUSED is shown
    };
    const Case cases[] = {
        {"set MENU_LOCKDOWN 1", "unset MENU_LOCKDOWN", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN 0", "", 1},
        {"set MENU_LOCKDOWN 1", "set menu_lockdown type str \"\"", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN type int 0", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN type long 0", "", 1},
        {"set MENU_LOCKDOWN type int 1", "set MENU_LOCKDOWN - 1", "", 1},
        {"set MENU_LOCKDOWN type int 1", "set MENU_LOCKDOWN * 0", "", 1},
        {"set MENU_LOCKDOWN type int 1", "set MENU_LOCKDOWN 1 ^ 1", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN type int array 2", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN[0] 0", "", 0}, // not an array: refused as such
        {"set MENU_LOCKDOWN yes", "set MENU_LOCKDOWN yes - yes", "", 1},
        {"set MENU_LOCKDOWN \"  \"", "trim MENU_LOCKDOWN", "", 1},
        {"set MENU_LOCKDOWN 1", "set zero 0\nset MENU_LOCKDOWN ${zero}", "", 1},
        {"set MENU_LOCKDOWN 1", "set MENU_LOCKDOWN type int 0 + 0", "", 1},
        {"set MENU_LOCKDOWN 1", "getstring MENU_LOCKDOWN length 4", "{Backspace}0{Enter}", 1},
        {"set MENU_LOCKDOWN 1", "getchar MENU_LOCKDOWN", "0", 1},
        {"set MENU_LOCKDOWN 1", "inp 0201h MENU_LOCKDOWN\nset MENU_LOCKDOWN type int 0", "", 1},
        {"set MENU_LOCKDOWN 1", "interrupt 99h cx 0 return cx MENU_LOCKDOWN", "", 1},
        {"set MENU_LOCKDOWN on", "set MENU_LOCKDOWN on", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + " / " + c.change);
        shell::reset_run_state();
        base::set_message_box_presenter(record_message);
        presenter_ = std::make_unique<frontend::HeadlessPresenter>();
        presenter_->install();
        shown_messages().clear();
        ASSERT_EQ(presenter_->set_keys(c.keys), 0);
        std::string body = std::string("script t\n") + c.lock + "\n" + c.change + "\nset after 1\n";
        define_text(body);
        EXPECT_EQ(run("t"), 0);
        EXPECT_TRUE(base::locked_down());
        EXPECT_TRUE(pc::children_locked());
        EXPECT_EQ(reports(), c.reports);
        EXPECT_EQ(var("after"), "1"); // the script went on
    }
}

// A script's result stored into the variable (return), the same.
TEST_F(LockdownTest, ReturnIntoTheVariable) {
    values::set_statement("MENU_LOCKDOWN 1");
    define_text("script t\nreturn 0\n");
    run("t MENU_LOCKDOWN");
    EXPECT_TRUE(base::locked_down());
    EXPECT_EQ(reports(), 1);
}

// Without lock-down the variable is an ordinary one: 0 and unset switch
// nothing on, and nothing is reported.
TEST_F(LockdownTest, OffUntilSomethingReadsOn) {
    EXPECT_EQ(run_body({"set MENU_LOCKDOWN 0", "unset MENU_LOCKDOWN", "set MENU_LOCKDOWN \"\""}),
              0);
    EXPECT_FALSE(base::locked_down());
    EXPECT_TRUE(shown_messages().empty());
    EXPECT_EQ(run_body({"set MENU_LOCKDOWN 1"}), 0);
    EXPECT_TRUE(base::locked_down());
}

// Under lock-down an idle time-out in force can be lowered, not raised or removed.
TEST_F(LockdownTest, IdleTimeoutOnlyGoesDown) {
    EXPECT_EQ(run_body({"set MENU_IDLE_TIMEOUT 300", "set MENU_IDLE_TIMEOUT 600"}), 0);
    EXPECT_EQ(base::lockdown().idle_seconds, 600); // not locked: raised
    EXPECT_EQ(run_body({"set MENU_LOCKDOWN 1", "set MENU_IDLE_TIMEOUT 900",
                        "set MENU_IDLE_TIMEOUT 60", "unset MENU_IDLE_TIMEOUT",
                        "set MENU_IDLE_TIMEOUT 0", "set MENU_IDLE_TIMEOUT 90"}),
              0);
    EXPECT_EQ(base::lockdown().idle_seconds, 60);
    EXPECT_EQ(pc::session_guard().idle_limit_ms, 60000);
    const std::string refused =
        "error: the idle time-out cannot be raised or removed under lock-down";
    EXPECT_EQ(shown_messages(), (std::vector<std::string>{refused, refused, refused, refused}));
}

} // namespace
} // namespace script_test
