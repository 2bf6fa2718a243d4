// Starting programs: exit codes, errorlevel, the silenced streams.
#include <gtest/gtest.h>

#include "pc/exec.h"
#include "programs/programs.h"
#include "shell/run_state.h"
#include "values/variables.h"

namespace {

// Runs real child processes through the shell and directly, and checks how their results come
// back: as an exit code, as the errorlevel variable, and through the settings that decide where
// child output goes. The fixture holds a RunState for the length of each test.
class ExecuteTest : public ::testing::Test {
  protected:
    shell::RunState state_;
};

} // namespace

TEST_F(ExecuteTest, ExitCodes) {
    EXPECT_EQ(programs::run_command_line("exit 4"), 4);
    // The shell kills itself; death by a signal is reported as 128 plus its number, here 137.
    EXPECT_EQ(programs::run_command_line("kill -9 $$"), 128 + 9);
    const char* direct[] = {"sh", "-c", "exit 3", nullptr};
    EXPECT_EQ(programs::start_program(direct), 3);
    const char* missing[] = {"no-such-program-here", nullptr};
    // -1 means nothing was started, which keeps it apart from any exit code.
    EXPECT_EQ(programs::start_program(missing), -1);
    const char* empty[] = {nullptr};
    EXPECT_EQ(programs::start_program(empty), -1);
}

TEST_F(ExecuteTest, ErrorlevelBecomesAnInt) {
    // The variable starts as text, so the store has to change its type as well as its value.
    values::set_statement("errorlevel x");
    programs::store_errorlevel(-1);
    const values::Value* v = values::lookup_variable("errorlevel");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, values::TYPE_INT);
    EXPECT_EQ(static_cast<std::int16_t>(v->cell), -1);
}

TEST_F(ExecuteTest, StreamsAreSilencedAndGivenBack) {
    programs::silence_streams(programs::STREAM_STDERR);
    EXPECT_EQ(pc::child_stream(2), pc::CHILD_NUL);
    EXPECT_EQ(pc::child_stream(1), pc::CHILD_CONSOLE);
    programs::silence_streams(programs::STREAM_STDOUT);
    EXPECT_EQ(pc::child_stream(1), pc::CHILD_NUL);
    // The stream flags are bits, so one call can give back both.
    programs::restore_streams(programs::STREAM_STDOUT | programs::STREAM_STDERR);
    EXPECT_EQ(pc::child_stream(1), pc::CHILD_CONSOLE);
    EXPECT_EQ(pc::child_stream(2), pc::CHILD_CONSOLE);
}
