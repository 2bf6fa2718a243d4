// Program options: the letters, the definition file option, the exit messages.
#include "shell/options.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Checks how the command line turns into settings, messages and a loaded definition file. The
// first test looks at the settings that options() leaves; the others run the whole program. There,
// Enter picks the first item of a menu and its return code becomes the result, so the number tells
// which file was loaded. Settings and the file table are global, which is why reset_run_state()
// stands between runs.
TEST_F(MainTest, OptionLettersToggle) {
    write("x.dat", "menu m\nitem A\n");
    base::DefinitionFiles& files = base::definition_files();
    std::string path = dos_path(dir_ / "x.dat");
    struct Case {
        std::vector<std::string> args;
        int debug, mouse, page1, int10, graphics, delay;
    };
    // The columns are the settings in the order of the fields, the last being the copy delay. -d
    // toggles DEBUG but leaves the delay at 1, even when given twice. -D takes a number,
    // hexadecimal when it ends in h: 1Ah is 26, 1fh is 31. Letters after the number are options
    // again, so -D3m sets the delay to 3 and toggles the mouse, and -D-m, with no digits, gives 0
    // and still toggles it. -o after -D5 sets the delay back to 0.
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
        // The letters toggle, so a DEBUG of 1 left by the case before would make -d switch it off.
        shell::reset_run_state();
        base::Settings& s = base::settings();
        s.USEKEYBD = 1;
        s.WINDOWOK = 256;
        // The arguments name no file, so x.dat is entered as the definition file by hand.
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
    // rfind from position 0 is a test for a prefix: the message must come first, the banner may
    // follow anywhere.
    EXPECT_EQ(err.rfind("x in -x: unknown option.\n", 0), 0u) << err;
    EXPECT_NE(err.find(shell::BANNER_TEXT), std::string::npos);
    EXPECT_EQ(out, shell::USAGE_TEXT);

    shell::reset_run_state();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Help prints the same usage text as an unknown option but ends with -1 instead of 2.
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

    // A -f with no name after it ends like one whose file is missing.
    for (const char* last : {"-f", "-fnothere"}) {
        shell::reset_run_state();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(run({last}), 3) << last;
        // The text isn't needed, but a capture must be fetched before the next one can start.
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(MainTest, FileOptionSearchesAndReturnsToTheStartDirectory) {
    std::filesystem::create_directories(dir_ / "start");
    std::filesystem::create_directories(dir_ / "prog");
    std::ofstream(dir_ / "start" / "x.dat") << "menu m\nitem A return 3\nitem B\n";
    std::ofstream(dir_ / "prog" / "y.dat") << "menu m\nitem FromY return 4\nitem B\n"
                                              "menu only\nitem Z return 8\nitem Q\n";
    ASSERT_EQ(pc::dos_chdir(dos_path(dir_ / "start").c_str()), 0);
    frontend::HeadlessOptions o;
    o.keys = "{Enter}";
    presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
    presenter_->load_keys();
    presenter_->install();
    // menu_main is called directly because the program's path must lie in prog while start is
    // current: x is then found in the current directory, with ".dat" added.
    test_args::Argv one({dos_path(dir_ / "prog" / "menu"), "-f", "x"});
    EXPECT_EQ(shell::menu_main(one.argc(), one.argv()), 3);
    char cwd[260];
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), dos_path(dir_ / "start"));
    EXPECT_EQ(base::settings().file_option_given, 1);
    EXPECT_STREQ(base::settings().edit_mark_format, "added (%s) by menu");

    // Two files: a menu defined in both comes from the first; "-f ." form.
    shell::reset_run_state();
    ASSERT_EQ(pc::dos_chdir(dos_path(dir_ / "start").c_str()), 0);
    // The first run used up the only Enter, so the second needs a new presenter.
    presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
    presenter_->load_keys();
    presenter_->install();
    // The menu named "only" is defined just in y.dat, so a result of 8 shows that the second file
    // was read too.
    test_args::Argv two(
        {dos_path(dir_ / "prog" / "menu"), "-f", "x", "-f", dos_path(dir_ / "prog" / "y"), "only"});
    EXPECT_EQ(shell::menu_main(two.argc(), two.argv()), 8);
    EXPECT_EQ(base::definition_files().count, 2);
}

TEST_F(MainTest, DotNameIsTakenAsWrittenWithDat) {
    write("x.dat", "menu m\nitem FromX return 4\nitem B\n");
    EXPECT_EQ(run({"-f", ".\\x"}), 4);
    // The table keeps the file's own name, without the ".\" in front.
    EXPECT_STREQ(base::definition_files().path[0], "x.dat");
}

TEST_F(MainTest, FileOptionLoadsTheFileFromItsOwnDirectory) {
    // A relative directory part, either separator, and a decoy at sub/sub:
    // the file is opened by its own name once its directory is current, and
    // an include beside it is found.
    std::filesystem::create_directories(dir_ / "sub" / "sub");
    write("sub/a.dat", "include inc.dat\nmenu m\nitem A return 5\nitem B\n");
    write("sub/inc.dat", "menu other\nitem I\n");
    write("sub/sub/a.dat", "menu m\nitem Decoy return 9\nitem B\n");
    const std::string host_path = (dir_ / "sub" / "a.dat").string();
    // Opening "sub\a.dat" once sub is current would reach the decoy in sub/sub and return 9
    // instead of 5.
    const std::vector<std::string> names = {"sub\\a.dat", "sub/a.dat",
                                            "sub\\a",     "-fsub\\a.dat",
                                            host_path,    dos_path(dir_ / "sub" / "a.dat")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        shell::reset_run_state();
        // Relative names need the same starting point in each round.
        ASSERT_EQ(pc::dos_chdir(dos_path(dir_).c_str()), 0);
        std::vector<std::string> args = {"-f", name};
        if (name.rfind("-f", 0) == 0) args = {name};
        EXPECT_EQ(run(args, "{Enter}"), 5);
        // The include counts as a definition file as well.
        EXPECT_EQ(base::definition_files().count, 2);
        EXPECT_TRUE(messages.empty()) << messages.front();
        messages.clear();
    }
}

TEST_F(MainTest, OverlongFileNamesAreRefused) {
    // A name that runs past a path buffer, and one whose ".dat" form does:
    // the file that a cut name would give exists, and must not be loaded.
    std::string sub(200, 'd');
    std::filesystem::create_directories(dir_ / sub);
    const std::string base = dos_path(dir_ / sub) + "\\";
    // Keeps 257 - base.size() from wrapping round, as it is unsigned, and leaves at least eight
    // letters for the file name.
    ASSERT_LT(base.size(), 250U);
    const std::string long_name = base + std::string(80, 'f');
    const std::string near_full = base + std::string(257 - base.size(), 'g');
    // Both decoys are 259 characters long: the first is the long name cut there, the second the
    // 257 characters plus the ".d" that would be left of ".dat".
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
        // A result of 4 would mean that the decoy was loaded under the cut name.
        EXPECT_EQ(result, 3);
        EXPECT_EQ(err.rfind("error: can not open menu file.\n", 0), 0u) << err;
        // A refused name must leave no entry in the table.
        EXPECT_EQ(base::definition_files().count, 0);
    }
}

} // namespace
