// Shared fixture of the menu tests: a fresh run state, recorded message
// boxes, definition blocks built from normalised lines, and whole program
// runs through the headless presenter.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless.h"
#include "menus/menu.h"
#include "menus/menu_parser.h"
#include "screen/text_screen.h"
#include "shell/main.h"
#include "shell/message_box.h"
#include "shell/run_state.h"

#include "../support/printers.h"
#include "../support/program_args.h"

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        current_ = this;
        base::set_message_box_presenter(record);
    }
    void TearDown() override {
        base::set_message_box_presenter(nullptr);
        current_ = nullptr;
    }

    // A definition block of normalised lines, ended by the empty line.
    const char* block(std::initializer_list<const char*> lines) {
        text_.clear();
        for (const char* line : lines) {
            text_ += line;
            text_.push_back('\0');
        }
        text_.append(4, '\0');
        return text_.data();
    }

    int build(std::initializer_list<const char*> lines, menus::Menu& menu,
              const char* name = nullptr) {
        const char* b = block(lines);
        return menus::build_menu(1, &b, name, menu);
    }

    // The cell at (row, col) of text page 0.
    static screen::Cell cell(int row, int col) {
        return screen::screen_read_cell(static_cast<std::int16_t>(row),
                                        static_cast<std::int16_t>(col));
    }
    // The same as a test value that prints by name.
    static test_print::CellWord cell_at(int row, int col) { return cell(row, col); }
    // Characters of page 0 from (row, col), count of them.
    static std::string chars(int row, int col, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s.push_back(static_cast<char>(cell(row, col + i) & 0xFF));
        return s;
    }

    std::vector<std::string> messages;

    static void record(const char* text) { current_->messages.emplace_back(text); }

  private:
    static inline MenuTest* current_ = nullptr;
    shell::RunState state_;
    std::string text_;
};

// Runs the whole program in-process on a definition file written for the test.
class ProgramTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("menu_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (presenter_) presenter_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        MenuTest::TearDown();
    }

    // Writes the program's default definition file (menu.dat next to it).
    void definition(const std::string& text) { std::ofstream(dir_ / "menu.dat") << text; }

    // The program's DOS path: its directory on drive C.
    std::string program_path() const { return test_args::dos_path(dir_ / "menu"); }

    // Runs menu_main with the options after the program path, typing keys.
    // Keeps the message box recorder unless real_boxes is set.
    int run(const std::string& keys, std::vector<std::string> options = {},
            bool real_boxes = false) {
        frontend::HeadlessOptions o;
        o.keys = keys;
        o.esc_limit = 4;
        presenter_ = make_presenter(o);
        EXPECT_EQ(presenter_->load_keys(), 0) << presenter_->error();
        presenter_->install();
        test_args::Argv args(test_args::words(program_path(), options));
        if (real_boxes) shell::install_message_box();
        return shell::menu_main(args.argc(), args.argv());
    }

    frontend::HeadlessPresenter& presenter() { return *presenter_; }
    // The presenter of the next run; a fixture may hand one that records more.
    virtual std::unique_ptr<frontend::HeadlessPresenter>
    make_presenter(const frontend::HeadlessOptions& o) {
        return std::make_unique<frontend::HeadlessPresenter>(o);
    }

    // Between the cases of one test: a fresh run state, recorder reinstalled.
    void reset_run_state_for_next_case() {
        presenter_.reset();
        shell::reset_run_state();
        base::set_message_box_presenter(record);
        messages.clear();
    }
    std::filesystem::path dir_;

  private:
    std::unique_ptr<frontend::HeadlessPresenter> presenter_;
    static inline int counter_ = 0;
};
