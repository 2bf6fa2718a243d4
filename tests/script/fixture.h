// Test fixture of the script engine: a fresh virtual PC, variable store and
// settings per test, a definition text block built from lines, and a recorder
// of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless.h"
#include "script/script.h"
#include "shell/run_state.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace script_test {

inline std::vector<std::string>& shown_messages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void record_message(const char* text) {
    shown_messages().emplace_back(text);
}

class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shell::reset_run_state();
        shown_messages().clear();
        base::set_message_box_presenter(record_message);
    }

    void TearDown() override {
        shell::reset_run_state();
        base::set_message_box_presenter(nullptr);
    }

    // The definition text: normalised lines, then the empty line that ends a block.
    void define(std::initializer_list<const char*> lines) {
        block_.clear();
        for (const char* line : lines) {
            block_ += line;
            block_.push_back('\0');
        }
        block_.append(4, '\0');
        blocks_[0] = block_.data();
    }

    int find(const char* wanted) {
        script_ = script::Script{};
        return script::find_script(1, wanted, script_, blocks_);
    }

    // Finds and runs a script; -2 when it cannot be found.
    int run(const char* wanted = nullptr) {
        if (find(wanted) != 0) return -2;
        const int result = script::run_script(script_);
        script::release_script_lines(script_);
        return result;
    }

    // Defines a script "t" from body lines and runs it.
    int run_body(std::initializer_list<const char*> body) {
        std::vector<const char*> lines{"script t"};
        lines.insert(lines.end(), body.begin(), body.end());
        block_.clear();
        for (const char* line : lines) {
            block_ += line;
            block_.push_back('\0');
        }
        block_.append(4, '\0');
        blocks_[0] = block_.data();
        return run("t");
    }

    // The text form of a variable, or "<unset>".
    static std::string var(const char* name) {
        const values::Value* v = values::lookup_variable(name);
        if (v == nullptr) return "<unset>";
        char text[256];
        values::format_value(text, sizeof text, *v);
        return text;
    }

    static std::uint16_t type_of(const char* name) {
        const values::Value* v = values::lookup_variable(name);
        return v == nullptr ? 0 : v->type;
    }

    static const std::vector<std::string>& messages() { return shown_messages(); }

    std::string block_;
    const char* blocks_[1] = {nullptr};
    script::Script script_{};
};

// A script fixture with the headless presenter installed, for commands that
// read keys or draw.
class HeadlessScriptTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        presenter_ = std::make_unique<frontend::HeadlessPresenter>();
        presenter_->install();
    }
    void TearDown() override {
        presenter_->uninstall();
        presenter_.reset();
        ScriptTest::TearDown();
    }
    std::unique_ptr<frontend::HeadlessPresenter> presenter_;
};

} // namespace script_test
