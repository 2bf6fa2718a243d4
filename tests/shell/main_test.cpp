// Start-up, options, exit codes and nesting of the program's invocations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "frontend/headless.h"
#include "pc/dos.h"
#include "shell/defaults_block.h"
#include "shell/definition_files.h"
#include "shell/file_directory.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/run_state.h"
#include "values/variables.h"

namespace {

std::vector<std::string>* recorded = nullptr;
void record(const char* text) {
    recorded->emplace_back(text);
}

std::string dos_path(const std::filesystem::path& p) {
    std::string s = "C:" + p.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

class MainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("menu_main_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        recorded = &messages;
        base::set_message_box_presenter(record);
    }
    void TearDown() override {
        presenter_.reset();
        base::set_message_box_presenter(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }

    int run(std::vector<std::string> options, const std::string& keys = "") {
        frontend::HeadlessOptions o;
        o.keys = keys;
        o.esc_limit = 4;
        presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
        EXPECT_EQ(presenter_->load_keys(), 0);
        presenter_->install();
        std::vector<std::string> args = {dos_path(dir_ / "menu")};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return shell::menu_main(static_cast<int>(args.size()), argv.data());
    }

    // Only the option parsing of an outermost invocation (no screen).
    int options(std::vector<std::string> opts) {
        std::vector<std::string> args = {"prog"};
        args.insert(args.end(), opts.begin(), opts.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        int first = 0;
        return shell::parse_options(static_cast<int>(argv.size()), argv.data(), &first);
    }

    shell::RunState state_;
    std::filesystem::path dir_;
    std::vector<std::string> messages;
    std::unique_ptr<frontend::HeadlessPresenter> presenter_;
};

} // namespace

TEST(DefaultsBlock, EightTenByteRecordsInOrder) {
    static_assert(sizeof shell::DEFAULTS_BLOCK == 80);
    const char* names[] = {"DEBUG   ", "USEKEYBD", "USEMOUSE", "USEQUEUE",
                           "USEINT10", "USEPAGE1", "GRAPHICS", "WINDOWOK"};
    const int values[] = {0, 1, 0, 0, 0, 0, 0, 256};
    const auto* bytes = reinterpret_cast<const unsigned char*>(shell::DEFAULTS_BLOCK);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(std::memcmp(bytes + i * 10, names[i], 8), 0) << i;
        EXPECT_EQ(bytes[i * 10 + 8] | (bytes[i * 10 + 9] << 8), values[i]) << i;
    }
}

TEST_F(MainTest, OptionLettersToggle) {
    write("x.dat", "menu m\nitem A\n");
    shell::DefinitionFiles& files = shell::definition_files();
    std::string path = dos_path(dir_ / "x.dat");
    struct Case {
        std::vector<std::string> args;
        int debug, mouse, page1, int10, graphics, delay;
    };
    const Case cases[] = {
        {{"-dm"}, 1, 1, 0, 0, 0, 1},      {{"/d"}, 1, 0, 0, 0, 0, 1},
        {{"-d", "-d"}, 0, 0, 0, 0, 0, 1}, {{"-D"}, 0, 0, 0, 0, 0, 0},
        {{"-D1Ah"}, 0, 0, 0, 0, 0, 26},   {{"-D3m"}, 0, 1, 0, 0, 0, 3},
        {{"-D-2"}, 0, 0, 0, 0, 0, -2},    {{"-D5", "-o"}, 0, 0, 1, 0, 0, 0},
        {{"-v"}, 0, 0, 0, 1, 0, 0},       {{"-g"}, 0, 1, 0, 0, 1, 0},
        {{"-g", "-g"}, 0, 0, 1, 0, 0, 0}, {{"-Dffh"}, 0, 0, 0, 0, 0, 255},
        {{"-D-m"}, 0, 1, 0, 0, 0, 0},     {{"-D1fhm"}, 0, 1, 0, 0, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        shell::reset_run_state();
        base::Settings& s = base::settings();
        s.USEKEYBD = 1;
        s.WINDOWOK = 256;
        std::strcpy(files.path[0], path.c_str());
        EXPECT_EQ(options(c.args), 0);
        EXPECT_EQ(s.DEBUG, c.debug);
        EXPECT_EQ(s.USEMOUSE, c.mouse);
        EXPECT_EQ(s.USEPAGE1, c.page1);
        EXPECT_EQ(s.USEINT10, c.int10);
        EXPECT_EQ(s.GRAPHICS, c.graphics);
        EXPECT_EQ(s.copy_delay, c.delay);
    }
}

TEST_F(MainTest, UnknownOptionHelpAndMissingFile) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"-x"}), 2);
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err.rfind("x in -x: unknown option.\n", 0), 0u) << err;
    EXPECT_NE(err.find(shell::BANNER_TEXT), std::string::npos);
    EXPECT_EQ(out, shell::USAGE_TEXT);

    shell::reset_run_state();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"-h"}), -1);
    err = testing::internal::GetCapturedStderr();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, shell::USAGE_TEXT); // exactly once
    EXPECT_EQ(err, shell::BANNER_TEXT);

    shell::reset_run_state();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({}), 3); // no menu.dat next to the program
    err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err.rfind("error: can not open menu file.\n", 0), 0u) << err;

    for (const char* last : {"-f", "-fnothere"}) {
        shell::reset_run_state();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(run({last}), 3) << last;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(MainTest, DefaultFileAndFirstMenu) {
    write("menu.dat", "menu first\nitem A return 4\nitem B return 5\nmenu second\nitem C return 6\n"
                      "item D return 7\n");
    EXPECT_EQ(run({}, "{Enter}"), 4);
    shell::reset_run_state();
    EXPECT_EQ(run({"-d", "second"}, "{Down}{Enter}"), 7);
}

// Without a graphics screen, -g says so and the menu runs in text mode.
TEST_F(MainTest, GraphicsOptionFallsBackToTextMode) {
    write("menu.dat", "menu first\nitem A return 4\nitem B return 5\n");
    testing::internal::CaptureStderr();
    const int result = run({"-g"}, "{Down}{Enter}");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 5);
    EXPECT_NE(err.find("graphics mode is not available"), std::string::npos) << err;
    EXPECT_EQ(base::settings().GRAPHICS, 0);
    EXPECT_NE(presenter_->screen_text().find("B"), std::string::npos);
}

TEST_F(MainTest, FileOptionSearchesAndReturnsToTheStartDirectory) {
    std::filesystem::create_directories(dir_ / "start");
    std::filesystem::create_directories(dir_ / "prog");
    std::ofstream(dir_ / "start" / "x.dat") << "menu m\nitem A return 3\nitem B\n";
    std::ofstream(dir_ / "prog" / "y.dat") << "menu m\nitem FromY return 4\nitem B\n"
                                              "menu only\nitem Z return 8\nitem Q\n";
    ASSERT_EQ(pc::dos_chdir(dos_path(dir_ / "start").c_str()), 0);
    std::vector<std::string> args = {dos_path(dir_ / "prog" / "menu"), "-f", "x"};
    frontend::HeadlessOptions o;
    o.keys = "{Enter}";
    presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
    presenter_->load_keys();
    presenter_->install();
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    EXPECT_EQ(shell::menu_main(3, argv.data()), 3);
    char cwd[260];
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), dos_path(dir_ / "start"));
    EXPECT_EQ(base::settings().file_option_given, 1);
    EXPECT_STREQ(base::settings().edit_mark_format, "added (%s) by menu");

    // Two files: a menu defined in both comes from the first; "-f ." form.
    shell::reset_run_state();
    ASSERT_EQ(pc::dos_chdir(dos_path(dir_ / "start").c_str()), 0);
    args = {dos_path(dir_ / "prog" / "menu"), "-f",  "x", "-f",
            dos_path(dir_ / "prog" / "y"),    "only"};
    presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
    presenter_->load_keys();
    presenter_->install();
    argv.clear();
    for (std::string& a : args)
        argv.push_back(a.data());
    EXPECT_EQ(shell::menu_main(6, argv.data()), 8);
    EXPECT_EQ(shell::definition_files().count, 2);
}

TEST_F(MainTest, NestedInvocations) {
    write("menu.dat", "set kept = 1\nmenu main\nitem Go menu missing return 6\nitem B return 2\n"
                      "menu loop\nitem Self menu loop\nitem B\n");
    EXPECT_EQ(run({}, "{Enter}"), 6); // a nested menu that is not found gives -1, the item goes on
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: missing"});
    EXPECT_EQ(base::settings().nesting_depth, 0);
    EXPECT_EQ(values::lookup_variable("kept"), nullptr); // the teardown ran

    // An outermost menu that is not found ends with -1, also after a teardown.
    shell::reset_run_state();
    base::set_message_box_presenter(record);
    messages.clear();
    EXPECT_EQ(run({"nosuch"}), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"error: can not find menu: nosuch"});
    EXPECT_EQ(values::lookup_variable("kept"), nullptr);

    // A menu that opens itself stops at the nesting limit instead of
    // overflowing the stack.
    shell::reset_run_state();
    base::set_message_box_presenter(record);
    messages.clear();
    std::string keys;
    for (int i = 0; i < shell::MAX_NESTING_DEPTH + 2; ++i)
        keys += "{Enter}";
    EXPECT_EQ(run({"loop"}, keys + "{Esc}"), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "error: nesting too deep: loop");
}

TEST(ChangeToFileDirectory, DrivesAndDirectories) {
    shell::RunState state;
    auto root = std::filesystem::temp_directory_path() / ("menu_cd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "a");
    std::string base = dos_path(root);
    shell::change_to_file_directory((base + "\\a\\menu.dat").c_str());
    char cwd[260];
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), base + "\\a");
    shell::change_to_file_directory("menu.dat"); // no directory part: nothing changes
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), base + "\\a");
    shell::change_to_file_directory("C:\\");
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "C:\\");
    shell::change_to_file_directory(nullptr);
    shell::change_to_file_directory("");
    std::filesystem::remove_all(root);
}

TEST_F(MainTest, DotNameIsTakenAsWrittenWithDat) {
    write("x.dat", "menu m\nitem FromX return 4\nitem B\n");
    EXPECT_EQ(run({"-f", ".\\x"}), 4);
    EXPECT_STREQ(shell::definition_files().path[0], ".\\x.dat");
}

TEST_F(MainTest, OverlongFileNamesAreRefused) {
    // A name that runs past a path buffer, and one whose ".dat" form does:
    // the file that a cut name would give exists, and must not be loaded.
    std::string sub(200, 'd');
    std::filesystem::create_directories(dir_ / sub);
    const std::string base = dos_path(dir_ / sub) + "\\";
    ASSERT_LT(base.size(), 250U);
    const std::string long_name = base + std::string(80, 'f');
    const std::string near_full = base + std::string(257 - base.size(), 'g');
    const std::pair<std::string, std::string> cases[] = {
        {long_name, long_name.substr(0, 259)},
        {near_full, near_full + ".d"},
    };
    for (const auto& [name, decoy] : cases) {
        SCOPED_TRACE(decoy.substr(base.size()));
        shell::reset_run_state();
        std::ofstream(dir_ / sub / decoy.substr(base.size()))
            << "menu m\nitem A return 4\nitem B\n";
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        int result = run({"-f", name}, "{Enter}");
        std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 3);
        EXPECT_EQ(err.rfind("error: can not open menu file.\n", 0), 0u) << err;
        EXPECT_EQ(shell::definition_files().count, 0);
    }
}
