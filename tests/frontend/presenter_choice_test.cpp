// The choice of presenter: MENU_PRESENTER's words and the window's fallback.
#include "frontend/presenter_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace {

using frontend::PresenterKind;

// Null and empty text both mean the automatic choice, and letter case is ignored. The whole word
// has to match: "windows" is refused although it begins with a valid name.
TEST(PresenterChoice, KindsByName) {
    struct Case {
        const char* text;
        int result;
        PresenterKind kind;
    };
    const Case cases[] = {
        {nullptr, 0, PresenterKind::AUTOMATIC},    {"", 0, PresenterKind::AUTOMATIC},
        {"window", 0, PresenterKind::WINDOW},      {"Terminal", 0, PresenterKind::TERMINAL},
        {"HEADLESS", 0, PresenterKind::HEADLESS},  {"sdl", -1, PresenterKind::AUTOMATIC},
        {"windows", -1, PresenterKind::AUTOMATIC},
    };
    for (const Case& c : cases) {
        // Starts at a value most rows do not expect, so a success that leaves the result unwritten
        // is noticed.
        PresenterKind kind = PresenterKind::HEADLESS;
        EXPECT_EQ(frontend::presenter_kind_from(c.text, &kind), c.result)
            << (c.text ? c.text : "null");
        // On failure only the return code is checked; the kind given in those rows is a filler.
        if (c.result == 0) {
            EXPECT_EQ(kind, c.kind) << (c.text ? c.text : "null");
        }
    }
}

// Sets environment variables for one test and puts them back.
struct Environment {
    // Old values are copied because getenv's pointer may not survive a later setenv. An empty
    // optional means the variable was not set, which differs from set but empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Undone in reverse, so a variable set twice ends with the value it had before the first
    // change.
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }
};

TEST(PresenterChoice, AWrongNameIsAnError) {
    Environment env;
    env.set("MENU_PRESENTER", "sdl");
    std::string error;
    EXPECT_EQ(frontend::make_interactive_presenter(&error), nullptr);
    EXPECT_EQ(error, "bad value of MENU_PRESENTER: sdl (window, terminal or headless)");
}

TEST(PresenterChoice, NoDisplayForTheWindowSaysSoInOneLine) {
    Environment env;
    env.set("MENU_PRESENTER", "window");
    // With no driver chosen and neither an X11 nor a Wayland display named, the window has nothing
    // to open on.
    env.set("SDL_VIDEODRIVER", nullptr);
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    std::string error;
    testing::internal::CaptureStderr();
    auto p = frontend::make_interactive_presenter(&error);
    std::string said = testing::internal::GetCapturedStderr();
    // A window that cannot open is reported on stderr, not as an error to the caller. The returned
    // presenter is not checked, since it depends on whether the test has a terminal.
    EXPECT_TRUE(error.empty());
    // The first newline must be the last character, so there is exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    // The module (where it is built) says there is no display; without it,
    // that it is not installed.
    EXPECT_TRUE(said.rfind("menu: no window: ", 0) == 0 ||
                said.rfind("the window presenter is not installed: ", 0) == 0)
        << said;
}

TEST(PresenterChoice, AMissingWindowModuleSaysSoInOneLine) {
    Environment env;
    env.set("MENU_PRESENTER", "window");
    // SDL's dummy driver needs no display, which leaves the absent module as the only reason for
    // the message.
    env.set("SDL_VIDEODRIVER", "dummy");
    // Passed as the list of places to look, so a module installed on the machine is not picked up.
    const std::string nowhere[] = {"/nonexistent/menu-window.so"};
    std::string error;
    testing::internal::CaptureStderr();
    auto p = frontend::make_interactive_presenter(&error, nullptr, nowhere);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error.empty());
    // With a terminal the line goes on "; using the terminal".
    EXPECT_EQ(said.rfind("the window presenter is not installed: install menu-shell-window", 0), 0u)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

} // namespace
