// The window module loaded as the program loads it: from the places it is
// looked for, with the version check of its factory.
#include "frontend/window_module.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/pc.h"

namespace {

// This string must equal the front of the search list character for character, so another spelling
// of the same path would fail the first test.
const std::string BUILT = std::string(MENU_BINARY_DIR) + "/" + frontend::WINDOW_MODULE_FILE;

// SDL picks its video driver from the environment when video starts, so the dummy driver has to be
// named before a test loads the module. Both hooks reset the pc state, so nothing carries over
// between tests.
struct WindowModuleTest : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc::pc_reset();
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        pc::pc_reset();
    }
};

TEST_F(WindowModuleTest, TheBuiltModuleOpensAWindowAndGoesWithIt) {
    // Beside the program comes first: the test program sits beside the module.
    ASSERT_EQ(frontend::window_module_places().front(), BUILT);
    std::unique_ptr<pc::Presenter> window;
    std::string error;
    ASSERT_EQ(frontend::load_window_presenter(frontend::window_module_places(), &window, &error), 0)
        << error;
    // The module and the test program share one SDL library in the process, so the video start
    // made inside the module is visible here.
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    std::uint16_t cells[pc::SCREEN_ROWS * pc::SCREEN_COLUMNS] = {};
    pc::Frame frame{};
    frame.cells = cells;
    window->present(frame);
    EXPECT_FALSE(window->wait_input(0));
    // Destroying the presenter is what shuts video down, so it has to go before the check below.
    window.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(WindowModuleTest, MissingBrokenAndOtherVersions) {
    std::unique_ptr<pc::Presenter> window;
    std::string error;
    // With no file at either place the result is "not installed" and the error stays empty: an
    // absent module is told apart from one that fails.
    const std::string nowhere[] = {"/nonexistent/a.so", "/nonexistent/b.so"};
    EXPECT_EQ(frontend::load_window_presenter(nowhere, &window, &error),
              frontend::WINDOW_NOT_INSTALLED);
    EXPECT_EQ(error, "");

    // A file that is not a module: the first place that exists is the one used.
    char dir[] = "/tmp/window_module_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The order matters. The good module comes second, so a loader that moved on after a failure
    // would succeed here and break the expectation.
    const std::string broken[] = {std::string(dir) + "/menu-window.so", BUILT};
    std::FILE* f = std::fopen(broken[0].c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a module\n", f);
    std::fclose(f);
    EXPECT_EQ(frontend::load_window_presenter(broken, &window, &error), frontend::WINDOW_UNUSABLE);
    // rfind with position 0 is a prefix test. The rest of the message comes from the failed load
    // and is left open.
    EXPECT_EQ(error.rfind("cannot load the window module: ", 0), 0u) << error;
    EXPECT_FALSE(window);
    // The file goes first because rmdir removes only an empty directory.
    std::remove(broken[0].c_str());
    rmdir(dir);

    // The factory refuses a program of another version before it reads more.
    void* module = dlopen(BUILT.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto factory =
        reinterpret_cast<frontend::WindowFactory>(dlsym(module, frontend::WINDOW_FACTORY_SYMBOL));
    ASSERT_NE(factory, nullptr);
    char why[256];
    frontend::WindowHost other = frontend::window_host();
    other.abi = frontend::WINDOW_ABI + 1;
    EXPECT_EQ(factory(&other, why, sizeof why), nullptr);
    EXPECT_EQ(std::string(why).rfind("the window module is version ", 0), 0u) << why;
    // A fresh host restores the right abi, so the program version is the one thing that differs in
    // the second refusal.
    other = frontend::window_host();
    other.program_version = "0.0.1";
    EXPECT_EQ(factory(&other, why, sizeof why), nullptr);
    EXPECT_NE(std::string(why).find("the program 0.0.1"), std::string::npos) << why;
    // The factory pointer leads into the module's code and must not be called after this.
    dlclose(module);
}

TEST_F(WindowModuleTest, NoDisplayIsNotOpenedWithAReason) {
    // SetUp named the dummy driver, which would let a window open without a display.
    unsetenv("SDL_VIDEODRIVER");
    const char* d = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may not outlive the unsetenv below.
    std::string display = d ? d : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::unique_ptr<pc::Presenter> window;
    std::string error;
    const std::string built[] = {BUILT};
    EXPECT_EQ(frontend::load_window_presenter(built, &window, &error), frontend::WINDOW_NOT_OPENED);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
