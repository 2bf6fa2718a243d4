// The default definition file: the portable file beside the program, the
// search through MENU_FILE, the XDG configuration directory and the
// system-wide file, and the places listed when none is there.
#include "shell/default_file.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;

class DefaultFileTest : public MainTest {
  protected:
    void TearDown() override {
        unsetenv("MENU_FILE");
        unsetenv("HOME");
        if (!home_.empty()) setenv("HOME", home_.c_str(), 1);
        MainTest::TearDown();
    }
    // A definition file whose first item gives code, including inc.dat beside it.
    void write_menu(const std::string& name, int code) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        write(name,
              "include inc.dat\nmenu m\nitem A return " + std::to_string(code) + "\nitem B\n");
        write((std::filesystem::path(name).parent_path() / "inc.dat").string(), "menu i\nitem I\n");
    }
    std::string cwd() {
        char buf[260];
        pc::dos_getcwd(buf, sizeof buf);
        return buf;
    }
    const std::string home_ = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
};

TEST_F(DefaultFileTest, TheFirstPlaceThatHoldsAFileWins) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // written, each with its own code
        const char* menu_file;          // MENU_FILE, relative to dir_ ("" unset)
        const char* config_home;        // XDG_CONFIG_HOME below dir_ ("" unset)
        int expected;                   // code of the file that must load
        std::string directory;          // below dir_: current while it runs
    };
    const Case cases[] = {
        {"beside the program wins", {"menu.dat", "named/m.dat"}, "named/m.dat", "config", 1, ""},
        {"MENU_FILE",
         {"named/m.dat", "config/menu-shell/menu.dat", "etc/menu.dat"},
         "named/m.dat",
         "config",
         2,
         "named"},
        {"the XDG configuration directory",
         {"config/menu-shell/menu.dat", "config/menu/menu.dat", "etc/menu.dat"},
         "",
         "config",
         3,
         "config/menu-shell"},
        {"HOME/.config without XDG_CONFIG_HOME",
         {"home/.config/menu-shell/menu.dat"},
         "",
         "",
         4,
         "home/.config/menu-shell"},
        {"the folder of earlier versions", {"config/menu/menu.dat", "etc/menu.dat"}, "", "config",
         5, "config/menu"},
        {"the system-wide file", {"etc/menu.dat"}, "named/none.dat", "config", 6, "etc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::reset_run_state();
        shell::set_system_definition_file((dir_ / "etc" / "menu.dat").c_str());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            write_menu(c.files[i], static_cast<int>(&c - cases) + 1 + static_cast<int>(i) * 10);
        if (c.menu_file[0] != '\0')
            setenv("MENU_FILE", (dir_ / c.menu_file).c_str(), 1);
        else
            unsetenv("MENU_FILE");
        if (c.config_home[0] != '\0')
            setenv("XDG_CONFIG_HOME", (dir_ / c.config_home).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", (dir_ / "home").c_str(), 1);
        EXPECT_EQ(run({}, "{Enter}"), c.expected);
        EXPECT_TRUE(messages.empty()) << messages.front(); // the include beside it was found
        messages.clear();
        // The program's own directory: the file's (the teardown stays there without -f).
        EXPECT_EQ(cwd(), dos_path(c.directory.empty() ? dir_ : dir_ / c.directory));
    }
}

TEST_F(DefaultFileTest, NoFileListsThePlacesTried) {
    setenv("MENU_FILE", "/nonexistent/my.dat", 1);
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({}), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const std::string expected = "error: can not open menu file.\n"
                                 "  tried: " +
                                 (dir_ / "menu.dat").string() +
                                 "\n"
                                 "  tried: /nonexistent/my.dat\n"
                                 "  tried: " +
                                 (dir_ / "home/.config/menu-shell/menu.dat").string() +
                                 "\n"
                                 "  tried: " +
                                 (dir_ / "home/.config/menu/menu.dat").string() +
                                 "\n"
                                 "  tried: " +
                                 (dir_ / "etc/menu.dat").string() + "\n";
    EXPECT_EQ(err.substr(0, expected.size()), expected);

    // With -f, only the message: the search was not asked for.
    shell::reset_run_state();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"-f", "nothere"}), 3);
    const std::string with_f = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(with_f.find("tried:"), std::string::npos) << with_f;
}

} // namespace
