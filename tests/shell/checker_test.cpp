// The definition checker: faulty files and their reports, includes, the demo,
// and the --check, --help and --version options of the program.
#include "shell/checker.h"

#include "version.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;
using Reports = std::vector<std::string>;

class CheckerTest : public MainTest {
  protected:
    // The name is looked up from the test directory, and reports repeat it as it was passed in.
    // EXPECT_EQ is used because the fatal ASSERT_ macros work only in functions that return void.
    Reports check(const std::string& name) {
        EXPECT_EQ(pc::dos_chdir(dos_path(dir_).c_str()), 0);
        return shell::check_definition_file(name.c_str());
    }
};

// Reports are compared as whole lists, with their text, severity, line number and order, so a
// reworded message in the checker has to be changed here too.
TEST_F(CheckerTest, FaultyFilesAndTheirReports) {
    struct Case {
        // This label goes into the failure trace. It is the only thing that tells the cases apart,
        // since they are all written to the same t.dat.
        const char* what;
        std::string file;
        Reports expected;
    };
    const Case cases[] = {
        {"clean",
         "menu main\nitem A menu sub\nitem B script s\nmenu sub\nitem C\nscript s\n"
         "return 1\n",
         {}},
        {"menu words",
         "menu main\ncolr red\nitem A frob\n\nbox at 1,1 bordr double\n"
         "text T at 1,1 col 3\ndisplay v using %d wrap\n",
         // One report per faulty word, not one more per word of its arguments.
         {"t.dat:2: error: unknown 'menu' word: 'colr red' in 'colr red'",
          "t.dat:3: error: unknown 'item' word: 'frob' in 'frob'",
          "t.dat:5: error: unknown 'box' word: 'bordr double' in 'at 1,1 bordr double'",
          "t.dat:6: error: unknown 'text' word: 'col 3' in 'at 1,1 col 3'",
          "t.dat:7: error: unknown 'display' word: 'wrap' in 'using %d wrap'"}},
        {"targets and hotkeys",
         "menu main\nitem A menu nosub\nitem B script nos\n"
         "item C hotkey F2 gone\nhotkey F3\nrunscript rs\n"
         "item D menu ${dynamic}\n",
         {"t.dat:2: error: no menu block defines: nosub",
          "t.dat:3: error: no script block defines: nos",
          "t.dat:4: error: no menu block defines: gone",
          "t.dat:5: error: hotkey without a target menu",
          "t.dat:6: error: no script block defines: rs"}},
        {"empty menu",
         "menu main\nname Empty\n",
         {"t.dat:1: error: no width to menu", "t.dat:1: error: no items in menu"}},
        {"script words",
         "menu main\nitem A\nscript s frob\ngetstring x length 8 upcase\n"
         "getchar c lettr\nif isfle x then\nendif\ndisplay v wrap\n"
         "frob the line\nif iskey retrun 1\nset n 1\n",
         {"t.dat:3: warning: unrecognized script word: frob",
          "t.dat:4: warning: unknown getstring keyword: upcase",
          "t.dat:5: warning: unknown getchar keyword: lettr",
          "t.dat:6: error: unknown if word: isfle x then",
          "t.dat:8: error: unknown 'display' word: 'wrap' in 'wrap'",
          "t.dat:9: error: unknown script command: frob the line",
          "t.dat:10: error: unknown script command: retrun 1"}},
        {"script targets",
         "menu main\nitem A\nscript s\nrunmenu nomenu\nrunscript noscript r\n"
         "if isless ${n} 5 runscript other\nrunscript main\nrunmenu s\n",
         {"t.dat:4: error: no menu block defines: nomenu",
          "t.dat:5: error: no script block defines: noscript",
          "t.dat:6: error: no script block defines: other",
          "t.dat:7: error: no script block defines: main",
          "t.dat:8: error: no menu block defines: s"}},
        {"labels and gotos",
         "menu main\nitem A\nscript s\n:top\nif iskey goto top\n:unused\ngoto nowhere\n"
         "if iskey then\n  goto top\n  goto inside\n:inside\nendif\n",
         {"t.dat:6: warning: no goto reaches label: unused",
          "t.dat:7: error: goto target not found: nowhere",
          "t.dat:9: error: goto target not found: top"}},
        {"operands given by variables keep their places",
         "menu main\nitem A\nscript s\nif not isdir ${t} goto end\nif isless %n% $m runscript nos\n"
         "if issame ${a}:h:8 '$x' retrun\n:end\n",
         {"t.dat:5: error: no script block defines: nos",
          "t.dat:6: error: unknown script command: retrun"}},
        {"a substituted goto may reach any label",
         "menu main\nitem A\nscript s\n:a\n:b\n"
         "goto ${where}\n",
         {}},
        {"a goto after the first command of a line reaches its label",
         "menu main\nitem A\nscript s\nset n 1 goto done\nset m 2\n:done\n",
         {}},
        {"hotkey targets and the menu word runscript are not substituted",
         "menu main\nhotkey F2 ${next}\nitem A hotkey F3 %n%\nrunscript ${init}\n"
         "item B menu ${dynamic}\nitem C script %s%\n",
         {"t.dat:2: error: no menu block defines: ${next}",
          "t.dat:3: error: no menu block defines: %n%",
          "t.dat:4: error: no script block defines: ${init}"}},
        {"words with no name",
         "menu main\nitem \"&Sub\" menu\nitem B script\nitem C execute\n"
         "item D menu sub // see the menu\nrunscript\nmenu sub\nitem X\n"
         "script s\nrunscript\nrunmenu\ngetstring x\ngetstring y length 0\n"
         "getstring z length 5\ngetstring w length ${n}\n",
         {"t.dat:2: error: item word menu without a name",
          "t.dat:3: error: item word script without a name",
          "t.dat:4: error: item word execute without a name",
          "t.dat:5: error: unknown 'item' word: '// see the menu' in 'menu sub // see the menu'",
          "t.dat:5: error: item word menu without a name",
          "t.dat:6: error: runscript without a script name",
          "t.dat:10: error: runscript without a script name",
          "t.dat:11: error: runmenu without a menu name",
          "t.dat:12: error: getstring without a length",
          "t.dat:13: error: getstring without a length"}},
        {"what a run passes over without a word",
         "inculde parts.dat\nmenu main\nhotkey F10 sub\nitem A hotkey f12 sub\n"
         "item \"B text\nmenu sub\nitem C\nscript empty\nscript s\nif iskey then goto x\n"
         "set a \"open\n:x\nmenu main\nitem D\nscript s\nreturn 1\n",
         {"t.dat:1: error: unknown word outside a menu or script: inculde parts.dat",
          "t.dat:3: warning: hotkey F10 is read as F1: hotkeys go from F1 to F9",
          "t.dat:4: warning: hotkey f12 is read as F1: hotkeys go from F1 to F9",
          "t.dat:5: warning: unterminated quote takes the rest of the line: \"B text",
          "t.dat:8: warning: empty script block: empty",
          "t.dat:10: warning: words after then are never run: goto x",
          "t.dat:10: error: if ... then without endif",
          "t.dat:11: warning: unterminated quote takes the rest of the line: \"open",
          "t.dat:13: warning: menu main is defined again; a run uses the first, at t.dat:2",
          "t.dat:15: warning: script s is defined again; a run uses the first, at t.dat:9"}},
        {"reports quote the line as written",
         "menu main\nitem A\nscript s\nif isfle ${a} then\nendif\nif iskey retrun ${b}\n"
         "if iskey goto ${where}\nif iskey runmenu ${m}\n",
         {"t.dat:4: error: unknown if word: isfle ${a} then",
          "t.dat:6: error: unknown script command: retrun ${b}"}},
        {"MENU_ names and lock-down",
         "set MENU_LOCKDWN 1\nset MENU_LOCKDOWN 1\nset menu_drive_d /srv\nset MENU_DRIVE_DD x\n"
         "menu main\nset MENU_IDLE_TIMEOUT 60\nset MENU_LOCKDOWN 0\nitem A\n"
         "script s\nset MENU_AUDIT syslog\nunset MENU_LOCKDOWN\nif iskey set MENU_LOCKDOWN 0\n"
         "getchar MENU_LOCKDOWN\nset MENU_TYPO x\nset MENU_${x} 1\n",
         {"t.dat:1: warning: set of an unknown MENU_ variable: MENU_LOCKDWN",
          "t.dat:4: warning: set of an unknown MENU_ variable: MENU_DRIVE_DD",
          "t.dat:7: warning: this line changes MENU_LOCKDOWN after it was set: lock-down "
          "cannot be switched off",
          "t.dat:11: warning: this line changes MENU_LOCKDOWN after it was set: lock-down "
          "cannot be switched off",
          "t.dat:12: warning: this line changes MENU_LOCKDOWN after it was set: lock-down "
          "cannot be switched off",
          "t.dat:13: warning: this line changes MENU_LOCKDOWN after it was set: lock-down "
          "cannot be switched off",
          "t.dat:14: warning: set of an unknown MENU_ variable: MENU_TYPO"}},
        {"names in the file's own encoding",
         "menu main\nitem \"Caf\u00e9\" menu m\u00e9nu\n",
         {"t.dat:2: error: no menu block defines: m\u00e9nu"}},
        {"unreadable include",
         "include missing.dat\nmenu main\nitem A\n",
         {"t.dat:1: missing.dat: can not read include file."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is reset before each case so that a result does not depend on which cases ran
        // earlier.
        shell::reset_run_state();
        // The same file is overwritten for each case, which lets the expected reports share the
        // prefix t.dat.
        write("t.dat", c.file);
        EXPECT_EQ(check("t.dat"), c.expected);
    }
}

TEST_F(CheckerTest, IncludedFilesReportUnderTheirOwnNames) {
    std::filesystem::create_directories(dir_ / "sub");
    write("sub/main.dat", "include inc.dat\nmenu main\nitem A menu frominc\nitem B menu nope\n");
    write("sub/inc.dat", "# included\nmenu frominc\nitem C script s\n\nscript s\nbogus\n");
    EXPECT_EQ(check("sub/main.dat"), (Reports{"sub/main.dat:4: error: no menu block defines: nope",
                                              "inc.dat:6: error: unknown script command: bogus"}));
}

// Even a single warning fails this test, so a new check and the demo file have to be kept in step.
TEST_F(CheckerTest, TheDemoChecksClean) {
    const std::string demo = std::string(MENU_SOURCE_DIR) + "/examples/demo.dat";
    EXPECT_EQ(check(demo), Reports{});
}

// The status is 0 when there is nothing to report, 1 when a file has an error or cannot be opened,
// and 2 when --check is given no file at all.
TEST_F(CheckerTest, CheckOptionExitCodes) {
    write("good.dat", "menu main\nitem A\n");
    write("bad.dat", "menu main\nitem A menu gone\n");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        // The reports are expected on standard output, with each path as it was given on the
        // command line.
        std::string out;
    };
    // Both names are converted once and reused, because the expected text must repeat exactly the
    // path that was passed in.
    const std::string good = dos_path(dir_ / "good.dat");
    const std::string bad = dos_path(dir_ / "bad.dat");
    // The second case checks that one faulty file among several decides the status, and that the
    // good file before it adds nothing to the output.
    const Case cases[] = {
        {{"--check", good}, 0, ""},
        {{"--check", good, bad}, 1, bad + ":2: error: no menu block defines: gone\n"},
        {{"--check", dos_path(dir_ / "none.dat")},
         1,
         dos_path(dir_ / "none.dat") + ": error: can not open menu file\n"},
        {{"--check"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        shell::reset_run_state();
        // The program runs inside the test process, so its streams have to be captured here and
        // not redirected by a shell.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.args), c.exit_code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        // The text is dropped on purpose, but the call is needed: it ends the capture, and
        // GoogleTest allows only one capture of a stream at a time, so the next round could not
        // start its own.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(presenter_->blocking_waits(), 0); // no screen was used
    }
}

TEST_F(CheckerTest, HelpAndVersion) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--help"}), 0);
    // Taking the text ends the capture, so it is kept in a variable for the many searches below.
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The space after an option letter keeps "-d " from being found inside a longer word that
    // starts with the same letters. Only the presence of each word is checked, not its order or
    // the text around it.
    for (const char* word : {"-d ",
                             "-f FILE",
                             "-m ",
                             "-v ",
                             "-o ",
                             "-D#",
                             "-g ",
                             "-k ",
                             "-q ",
                             "-w ",
                             "-h ",
                             "[name]",
                             "--check",
                             "--version",
                             "MENU_FILE",
                             "MENU_ENCODING",
                             "XDG_CONFIG_HOME",
                             "/etc/menu-shell/menu.dat",
                             "MENU_DRIVE_",
                             "MENU_HEADLESS_KEYS"})
        EXPECT_NE(help.find(word), std::string::npos) << word;

    // All these runs share one process, so the state is reset before each further run to keep the
    // options of one from reaching the next.
    shell::reset_run_state();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--version"}), 0);
    // The version is joined as a literal, so MENU_VERSION must stay a string literal macro.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "menu " MENU_VERSION "\n");

    // -h keeps its usage text and exit code; an unknown long option is an
    // unknown option.
    shell::reset_run_state();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The value is compared as run returns it. As the exit status of a process only its low eight
    // bits would be left, and -1 would be seen as 255.
    EXPECT_EQ(run({"-h"}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), shell::USAGE_TEXT);
    testing::internal::GetCapturedStderr();
    shell::reset_run_state();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The status is the same 2 that --check without a file gives.
    EXPECT_EQ(run({"--frob"}), 2);
    testing::internal::GetCapturedStdout();
    // The message has to be the very start of standard error; what follows it is left open.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("- in --frob: unknown option.\n", 0),
              0u);
}

// A check runs on a run of its own: the caller's settings, variables and
// definition texts are as they were, and the checked file's set lines do not
// reach the caller.
TEST_F(CheckerTest, TheCallersRunIsLeftAsItWas) {
    // The checked file sets a variable that the caller does not have, so finding it afterwards
    // would show that the check wrote into the caller's run.
    write("t.dat", "set leaked type int 5\nmenu main\nitem A\n");
    write("mine.dat", "menu mine\nitem B\n");
    base::DefinitionFiles& files = base::definition_files();
    // The path is put in the first slot before the load, which is how the caller comes to have a
    // definition text of its own.
    std::strcpy(files.path[0], dos_path(dir_ / "mine.dat").c_str());
    // A failed load ends the test here, because the checks of files.text at the end would have
    // nothing to compare.
    ASSERT_GT(base::load_definition_file(), 0);
    // This is the counterpart of leaked: a variable of the caller that has to outlive the check.
    values::set_statement("kept type int 7");
    base::settings().USEMOUSE = 1;
    // An empty list shows that t.dat was accepted, so the lines below look at the state after a
    // complete check and not after one that stopped at an error.
    EXPECT_EQ(check("t.dat"), Reports{});
    EXPECT_EQ(base::settings().DEBUG, 0);
    EXPECT_EQ(base::settings().USEMOUSE, 1);
    // Both lookups are needed. The first alone would also pass if the check had wiped every
    // variable, and the second alone would pass if it had added its own to them.
    EXPECT_EQ(values::lookup_variable("leaked"), nullptr);
    EXPECT_NE(values::lookup_variable("kept"), nullptr);
    // The count shows that the checked file was not added to the caller's list, and the first text
    // shows that it did not replace the one already there.
    EXPECT_EQ(files.count, 1);
    EXPECT_STREQ(files.text[0], "menu mine");
}

} // namespace
