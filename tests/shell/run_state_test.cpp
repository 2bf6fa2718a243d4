// The run state: after a reset, a whole run sees exactly what a first run sees.
#include "shell/run_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless.h"
#include "gx/kit.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "script/script.h"
#include "shell/default_file.h"
#include "shell/main.h"
#include "text/pattern.h"
#include "values/values_state.h"
#include "values/variables.h"

#include "../support/program_args.h"

namespace {

// A menu that shows a counter a script bumps and a printer latch it reads.
constexpr const char* DEFINITION = "set counter type int 0\n"
                                   "menu main name \" Main \" at 2,2 dims 10,40 border single\n"
                                   "display counter at 1,2 dims 1,10\n"
                                   "display latch at 1,14 dims 1,6\n"
                                   "item \"&Bump\" at 3,2 script bump\n"
                                   "item \"&Quit\" return 7\n"
                                   "script bump\n"
                                   "set counter type int ${counter} + 1\n"
                                   "inp 888 latch\n"
                                   "return 0\n";

struct RunResult {
    int exit_code;
    std::string screen, attributes;
    int cursor_row, cursor_column;
};

class RunStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("menu_run_state_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "menu.dat") << DEFINITION;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    RunResult run(const std::string& keys, std::vector<std::string> options = {}) {
        frontend::HeadlessOptions o;
        o.keys = keys;
        o.esc_limit = 4;
        frontend::HeadlessPresenter presenter(o);
        EXPECT_EQ(presenter.load_keys(), 0) << presenter.error();
        presenter.install();
        test_args::Argv args(test_args::words(test_args::dos_path(dir_ / "menu"), options));
        RunResult r{};
        r.exit_code = shell::menu_main(args.argc(), args.argv());
        r.screen = presenter.screen_text();
        r.attributes = presenter.attribute_text();
        r.cursor_row = presenter.cursor_row();
        r.cursor_column = presenter.cursor_column();
        return r;
    }

    std::filesystem::path dir_;
};

void expect_same(const RunResult& a, const RunResult& b) {
    EXPECT_EQ(a.exit_code, b.exit_code);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.cursor_row, b.cursor_row);
    EXPECT_EQ(a.cursor_column, b.cursor_column);
}

TEST_F(RunStateTest, RunAfterResetSeesWhatTheFirstRunSaw) {
    shell::RunState state;
    const RunResult first = run("{Enter}{Down}{Enter}");
    EXPECT_EQ(first.exit_code, 7);
    EXPECT_NE(first.screen.find("1"), std::string::npos) << first.screen;

    // A run that changes more: other options, more bumps, a message box
    // presenter of its own; then drives, directory, ports, variables, the
    // matcher and the settings changed by hand after it.
    base::set_message_box_presenter([](const char*) {});
    const RunResult other = run("{Enter}{Enter}{Enter}{Down}{Enter}", {"-o", "-D3", "-m"});
    EXPECT_EQ(other.exit_code, 7);
    pc::dos_chdir("\\");
    pc::dos_set_drive(1);
    pc::outp(0x378, 9);
    pc::outp(0x70, 0x0E);
    pc::outp(0x71, 0x5A);
    values::set_statement("leftover type int 42");
    text::match_pattern("a*", "abc", text::OPT_ANCHOR_START);
    text::set_pattern_memo(false);
    base::settings().USEMOUSE = 1;
    base::settings().nesting_depth = 3;
    // The seams a test arms: a heap failure, a kit fault, a run guard that
    // refuses every command, a system file elsewhere.
    pc::heap_inject_failure(16, 1);
    gx::inject_fault(gx::KitFault::BUFFER_CREATE, 1);
    script::set_run_guard([](std::int16_t) { return false; });
    shell::set_system_definition_file("/nonexistent/menu.dat");
    pc::set_child_stream(1, pc::CHILD_NUL);

    shell::reset_run_state();
    const RunResult again = run("{Enter}{Down}{Enter}");
    expect_same(first, again);
    EXPECT_EQ(values::lookup_variable("leftover"), nullptr);

    // And a second reset gives the same once more.
    shell::reset_run_state();
    expect_same(first, run("{Enter}{Down}{Enter}"));
}

// Two runs side by side: what one changes, the other does not see, and each
// comes back as it was when it is installed again.
TEST_F(RunStateTest, TwoRunsKeepTheirOwnState) {
    shell::RunState first;
    const RunResult fresh = run("{Enter}{Down}{Enter}");
    values::set_statement("mine type int 1");
    pc::outp(0x378, 5);
    base::settings().USEMOUSE = 1;
    {
        shell::RunState second;
        EXPECT_EQ(values::lookup_variable("mine"), nullptr);
        EXPECT_EQ(pc::inp(0x378), 0);
        EXPECT_EQ(base::settings().USEMOUSE, 0);
        expect_same(fresh, run("{Enter}{Down}{Enter}"));
        pc::outp(0x378, 6);
        first.install();
        EXPECT_EQ(pc::inp(0x378), 5);
        second.install();
        EXPECT_EQ(pc::inp(0x378), 6);
    }
    // The inner run has gone: the outer one is installed again.
    EXPECT_NE(values::lookup_variable("mine"), nullptr);
    EXPECT_EQ(pc::inp(0x378), 5);
    EXPECT_EQ(base::settings().USEMOUSE, 1);
}

// A reset gives every layer a fresh record; what the run pointed elsewhere
// (the system-wide file) comes back to the default too.
TEST_F(RunStateTest, ResetReturnsTheSystemFileToTheDefault) {
    shell::RunState state;
    unsetenv("MENU_FILE");
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    const std::string program = test_args::dos_path(dir_ / "none" / "menu");
    auto tried_system = [&](const std::string& path) {
        shell::choose_default_file(program.c_str());
        const auto places = shell::tried_places();
        return !places.empty() && places.back() == path;
    };
    shell::set_system_definition_file("/nonexistent/system.dat");
    EXPECT_TRUE(tried_system("/nonexistent/system.dat"));
    shell::reset_run_state();
    EXPECT_FALSE(tried_system("/nonexistent/system.dat"));
    unsetenv("XDG_CONFIG_HOME");
}

// A variable cached by slot and generation in one run never matches the
// fresh store of the next: the generation goes on.
TEST_F(RunStateTest, AFreshStoreGoesOnFromTheGenerationItReplaces) {
    shell::RunState state;
    values::set_statement("a type int 1");
    const std::uint32_t before = values::values_state().store.generation;
    shell::reset_run_state();
    values::set_statement("b type int 1");
    EXPECT_GT(values::values_state().store.generation, before);
}

// Every piece of mutable state of the libraries lives in a run's records (or
// is one of the listed exceptions): a file-scope variable that no reset
// covers fails here, whoever adds it.
TEST(RunStateRecords, NoMutableStateOutsideTheRecords) {
    const std::string command = std::string("bash ") + MENU_SOURCE_DIR +
                                "/tools/structure_report.sh --check " + MENU_BINARY_DIR + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    EXPECT_EQ(pclose(p), 0) << out;
}

} // namespace
