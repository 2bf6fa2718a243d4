// The disk-error handler: messages by error number, reworded by variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/messages.h"
#include "pc/dos.h"
#include "shell/disk_errors.h"
#include "shell/run_state.h"
#include "values/variables.h"

namespace {

// Feeds error numbers to the disk-error handler and compares the texts that reach the message box.
// The presenter is a plain function, so record() can't see the fixture and appends through this
// pointer, which SetUp aims at the fixture's messages. The last test goes through the installed
// handler and a DOS call instead of calling on_disk_error itself.
std::vector<std::string>* shown = nullptr;
void record(const char* text) {
    shown->emplace_back(text);
}

class DiskErrorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shown = &messages;
        base::set_message_box_presenter(record);
        // A DISKERR1 set in the caller's environment would replace the built-in text for code 1.
        unsetenv("DISKERR1");
    }
    // Unhooks record() before the messages it writes to are destroyed with the fixture.
    void TearDown() override { base::set_message_box_presenter(nullptr); }
    shell::RunState state_;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(DiskErrorTest, BuiltInTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "Error: the disk is write-protected."},
        {1, "Error: invalid disk drive"},
        {2, "Error: no disk in drive."},
        {3, "Error using disk drive."},
        {4, "Error using disk drive."},
        {0x0C, "Error using disk drive."},
        {0x12, "Error: no disk in drive."},
    };
    for (const auto& [code, text] : cases) {
        messages.clear();
        shell::on_disk_error(code);
        EXPECT_EQ(messages, std::vector<std::string>{text}) << code;
    }
}

TEST_F(DiskErrorTest, VariablesReword) {
    values::set_statement("diskerr2 \"Put a disk in, please\"");
    values::set_statement("diskerr3 \"never for code 4\"");
    // A variable that holds an int is no text to show, so code 0 keeps its built-in message.
    values::set_statement("diskerr0 type int 5");
    shell::on_disk_error(2);
    // Code 4 shares the built-in text of code 3, but not its variable.
    shell::on_disk_error(4);
    shell::on_disk_error(0);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Put a disk in, please", "Error using disk drive.",
                                        "Error: the disk is write-protected."}));
}

TEST_F(DiskErrorTest, EnvironmentRewordsAndBecomesAVariable) {
    setenv("DISKERR1", "No such drive here", 1);
    shell::on_disk_error(1);
    EXPECT_EQ(messages, std::vector<std::string>{"No such drive here"});
    // Only the environment was set, so a variable found here was stored by the handler.
    const values::Value* v = values::lookup_variable("DISKERR1");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type & values::TYPE_BASE_MASK, values::TYPE_STR);
    unsetenv("DISKERR1");
}

TEST_F(DiskErrorTest, InstalledHandlerSeesEmptyDrive) {
    shell::install_disk_error_handler();
    pc::DosStat st{};
    EXPECT_NE(pc::dos_stat("A:\\menu.dat", &st), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Error: no disk in drive."});
}
