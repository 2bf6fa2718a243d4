// Shared fixture of the shell tests: a fresh run state, recorded message
// boxes, a directory of definition files, and whole program runs through the
// headless presenter.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/definition_files.h"
#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless.h"
#include "pc/dos.h"
#include "shell/default_file.h"
#include "shell/defaults_block.h"
#include "shell/file_directory.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/run_state.h"
#include "values/variables.h"

#include "../support/program_args.h"

namespace shell_test {

// The presenter is a plain function with no context argument, so it reaches the current test's
// list through this pointer, which must be set before a box is shown.
inline std::vector<std::string>* recorded = nullptr;
inline void record(const char* text) {
    recorded->emplace_back(text);
}

using test_args::dos_path;

class MainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counter and process id together name the directory, so tests in one process and parallel
        // processes stay apart: the first ends in _0, the next in _1.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("menu_main_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        recorded = &messages;
        // A reset of the run state drops this presenter; a test that still wants its messages
        // recorded afterwards installs it again.
        base::set_message_box_presenter(record);
        // No default definition file of this machine's user or system.
        unsetenv("MENU_FILE");
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        shell::set_system_definition_file((dir_ / "etc" / "menu.dat").c_str());
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        presenter_.reset();
        base::set_message_box_presenter(nullptr);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Replaces a file of the same name; the temporary stream closes at the end of the statement,
    // so the text is there for the next run.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }

    // The program path lies in dir_, which is how a plain run finds the menu.dat written there.
    // Options follow it: {"-d", "second"} gives an argc of 3. The presenter outlives the call so a
    // test can read the final screen.
    int run(std::vector<std::string> options, const std::string& keys = "") {
        frontend::HeadlessOptions o;
        o.keys = keys;
        o.esc_limit = 4;
        presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
        EXPECT_EQ(presenter_->load_keys(), 0);
        presenter_->install();
        test_args::Argv args(test_args::words(dos_path(dir_ / "menu"), options));
        return shell::menu_main(args.argc(), args.argv());
    }

    // Only the option parsing of an outermost invocation (no screen).
    int options(std::vector<std::string> opts) {
        test_args::Argv args(test_args::words("prog", opts));
        int first = 0;
        return shell::parse_options(args.argc(), args.argv(), &first);
    }

    // Declared first, so it exists before SetUp and is destroyed after the other members.
    shell::RunState state_;
    std::filesystem::path dir_;
    std::vector<std::string> messages;
    std::unique_ptr<frontend::HeadlessPresenter> presenter_;
};

} // namespace shell_test
