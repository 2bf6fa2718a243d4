// The sedit command line: splitting, flags and positional words, result codes
// and their messages, drives and directories, backups and numbered names,
// the receive address and the edit mark.
#include <vector>

#include "fixture.h"

namespace sedit_test {
namespace {

// One command line with the exact result and the complete standard error text it must give. The
// name becomes part of the test's name.
struct CommandCase {
    const char* name;
    const char* command;
    int result;
    const char* err; // standard error
};

// GoogleTest finds this by argument lookup and prints the case's name on failure instead of the
// bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the temporary drive D: with the parameter, so every case gets a fresh directory and empty
// captured streams.
class CommandTable : public SeditFixture, public ::testing::WithParamInterface<CommandCase> {};

// No case may change T or leave another file behind. Those with -w all fail before anything is
// written, and the rest have no -w, so the same checks fit the whole table.
TEST_P(CommandTable, GivesResultAndMessage) {
    const CommandCase& c = GetParam();
    write_file("T", "FILES=30\n");
    EXPECT_EQ(run(c.command), c.result);
    // The whole text is compared, so the order of its parts counts. Mistakes in the words put
    // "Unknown error." before the explanation, while drive, directory and file failures put it
    // after.
    EXPECT_EQ(captured_err, c.err);
    EXPECT_EQ(read_file("T"), "FILES=30\n");
    EXPECT_EQ(names(), std::set<std::string>{"T"});
}

const CommandCase COMMAND_CASES[] = {
    {"NoKind", "sedit D:\\ T files 40", 2,
     "Unknown error.\nsedit: no kind: give -I, -B or -C before the third word\n"},
    {"NoPath", "sedit -C", 3,
     "Unknown error.\nsedit: no path: give the directory that holds the file\n"},
    {"NoFile", "sedit -C D:\\", 4,
     "Unknown error.\nsedit: no file: give the file's name after its directory\n"},
    {"NoSection", "sedit -I D:\\ T", 5,
     "Unknown error.\nsedit: no section: an INI file (-I) needs the section after the file\n"},
    {"NoKeyword", "sedit -C D:\\ T", 6,
     "Unknown error.\nsedit: no keyword: give the key or command to find\n"},
    {"NoValue", "sedit -C D:\\ T files", 7,
     "Unknown error.\nsedit: no value: give the value to add or set (\"\" for none)\n"},
    {"KindAfterKeywordIsTooLate", "sedit D:\\ T files 40 -C", 6,
     "Unknown error.\nsedit: the kind flag (-I, -B or -C) must come before the third word\n"},
    {"KindBeforeThirdWord", "sedit D:\\ T -C files 40 l", 1, ""},
    {"LoneDashIsNothing", "sedit - -C D:\\ T files 40 l", 1, ""},
    {"UnknownFlag", "sedit -x D:\\ T", 1,
     "x in -x: Unknown error.\nsedit: -x is no flag: the flags are -a -d -n -q -w, the kinds -I -B "
     "-C\n"},
    {"UnknownFlagInGroup", "sedit -Cwz D:\\ T files 40", 1,
     "z in -Cwz: Unknown error.\nsedit: -z is no flag: the flags are -a -d -n -q -w, the kinds -I "
     "-B -C\n"},
    {"FlagsAreCaseSensitive", "sedit -c D:\\ T files 40", 1,
     "c in -c: Unknown error.\nsedit: -c is no flag: the flags are -a -d -n -q -w, the kinds -I -B "
     "-C\n"},
    {"ExtraWord", "sedit -C D:\\ T files 40 s 0:0 extra", 1,
     "extraUnknown error.\nsedit: one word too many: extra\n"},
    {"ExtraWordIni", "sedit -I D:\\ T a x 40 s 0:0 extra", 1,
     "extraUnknown error.\nsedit: one word too many: extra\n"},
    {"TwentyOneWords", "sedit -C -C -C -C -C -C -C -C -C -C -C -C -C -C -C D:\\ T files 40 l", 1,
     "lUnknown error.\nsedit: more than 20 words\n"},
    {"OnlyTheFirstWordPastTwentyIsShown",
     "sedit -C -C -C -C -C -C -C -C -C -C -C -C -C -C -C D:\\ T files 40 \"l 1\" m  ", 1,
     "l 1Unknown error.\nsedit: more than 20 words\n"},
    {"TrailingBlanksAddNoWord", "sedit -C D:\\ T files 40 l   ", 1, ""},
    {"DryRunReportsFound", "sedit -C D:\\ T files 40 l", 1, ""},
    {"DryRunChangesNothing", "sedit -C D:\\ T files 40 s", 0, ""},
    {"NoSuchDrive", "sedit -Cw Q:\\ T files 40 s", 8, "sedit: no drive Q:\nUnknown error.\n"},
    {"NoSuchDirectory", "sedit -Cw D:\\nosuch T files 40 s", 9,
     "sedit: cannot change to D:\\nosuch: No such file or directory\nUnknown error.\n"},
    {"EmptyPath", "sedit -Cw \"\" T files 40 s", 9,
     "sedit: cannot change to : No such file or directory\nUnknown error.\n"},
    {"NoSuchFile", "sedit -Cw D:\\ NOFILE files 40 s", 11,
     "sedit: cannot read NOFILE: No such file or directory\nUnknown error.\n"},
    {"DirectoryIsNoFile", "sedit -Cw D:\\ . files 40 s", 11,
     "sedit: cannot read .: Is a directory\nUnknown error.\n"},
};
// The name function gives tests such as Words/CommandTable.GivesResultAndMessage/NoKind.
// GoogleTest accepts only unique names of letters, digits and underscores here, so a new case
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Words, CommandTable, ::testing::ValuesIn(COMMAND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using SeditCommand = SeditFixture;

TEST_F(SeditCommand, AloneShowsUsage) {
    // Usage goes to standard output with result -1, which keeps it apart from the numbered errors.
    // Blanks after the name count as no words.
    EXPECT_EQ(run("sedit"), -1);
    EXPECT_EQ(captured_out,
              "sedit [-dnqw] -{I,B,C} path file [section] keyword[=[+]name] value action\n");
    EXPECT_EQ(run("sedit  \t "), -1);
}

TEST_F(SeditCommand, FlagGroupSetsEachFlag) {
    write_file("T", "FILES=30\n");
    // Flags may be spread over several groups and the kind letter may stand among them: d shows
    // progress, w writes back, n checks for changes and q makes no backup.
    EXPECT_EQ(run("sedit -dw -Cnq D:\\ T files 40 l"), 1); // unchanged with -n
    // The parsed request outlives the command, so the flags can be checked after the run.
    const sedit::SeditRequest& r = sedit::request();
    EXPECT_TRUE(r.show_progress && r.write_back && r.check_changes && r.no_backup);
    EXPECT_FALSE(r.edit_mark);
    EXPECT_EQ(r.kind, sedit::KIND_CONFIG);
    EXPECT_EQ(captured_err, "D:\\ T files 40 \n"); // the echo of the request
}

TEST_F(SeditCommand, QuotedValueIsOneWordWithItsBlanks) {
    write_file("T", "FILES=30\n");
    // The closing quote ends the word even with no blank after it, so x is taken as the action and
    // s as the word after that. The value is therefore not written and the file stays as it was.
    EXPECT_EQ(run("sedit -Cwq D:\\ T files \"a  b\"x s"), 0); // x after the quote is a word
    EXPECT_EQ(read_file("T"), "FILES=30\n");
    EXPECT_EQ(run("sedit -Cwq D:\\ T files \"a  b\" s"), 0);
    EXPECT_EQ(read_file("T"), "FILES=a  b\n");
    // The value swallows the rest of the line, so no action word is left and the default action
    // changes nothing.
    EXPECT_EQ(run("sedit -Cwq D:\\ T files \"c d"), 0); // unterminated: runs to the end
    EXPECT_EQ(read_file("T"), "FILES=a  b\n");          // display action
}

TEST_F(SeditCommand, BackupTakesTheFirstFreeNumber) {
    write_file("CONFIG.SYS", "FILES=30\n");
    write_file("config.000", "old backup\n"); // another letter case is the same name
    // No -q is given, so a backup is made. Number 000 is taken by the lower case name, which moves
    // the backup on to 001, and the older backup must keep its text.
    EXPECT_EQ(run("sedit -Cwd D:\\ CONFIG.SYS files 40 s"), 0) << captured_err;
    EXPECT_EQ(names(), (std::set<std::string>{"CONFIG.SYS", "config.000", "CONFIG.001"}));
    EXPECT_EQ(read_file("CONFIG.SYS"), "FILES=40\n");
    EXPECT_EQ(read_file("CONFIG.001"), "FILES=30\n");
    EXPECT_EQ(read_file("config.000"), "old backup\n");
    // The output waits under a hidden name that no backup can have.
    EXPECT_NE(captured_out.find("Source file: CONFIG.SYS\nBackup file: CONFIG.001\n"
                                "Output file: .CONFIG.SYS.sedit-new\n"),
              std::string::npos)
        << captured_out;
}

TEST_F(SeditCommand, UnchangedFileIsLeftAlone) {
    write_file("T", "FILES=30\n");
    // The inode number tells whether T is still the same file. Comparing text alone would miss a
    // new file with equal contents put in its place.
    struct stat before {};
    ::stat(host("T").c_str(), &before);
    EXPECT_EQ(run("sedit -Cwnqd D:\\ T files 40 l"), 1);
    EXPECT_NE(captured_out.find("No changes, removing output file: .T.sedit-new\n"),
              std::string::npos);
    // 30 is already in the line, so action r has nothing to add, and -n turns that into result 1
    // with no backup. The same action with 40 below does change the line to 30 40, and only then
    // does T.000 appear.
    EXPECT_EQ(run("sedit -Cwn D:\\ T files 30 r"), 1);
    EXPECT_EQ(names(), std::set<std::string>{"T"});
    struct stat after {};
    ::stat(host("T").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino); // not even replaced by a copy
    EXPECT_EQ(run("sedit -Cwn D:\\ T files 40 r"), 0);
    EXPECT_EQ(names(), (std::set<std::string>{"T", "T.000"}));
    EXPECT_EQ(read_file("T"), "FILES=30 40\n");
}

TEST_F(SeditCommand, AllNumbersTaken) {
    write_file("T.INI", "FILES=30\n");
    // Takes all 1000 numbers from T.000 to T.999, so together with T.INI the directory holds 1001
    // names. The same count after the failed run shows that no output file was left behind.
    for (int n = 0; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "T.%03d", n);
        write_file(name, "");
    }
    // Without a free backup name the command gives up before it touches the source, rather than
    // writing without a backup.
    EXPECT_EQ(run("sedit -Cw D:\\ T.INI files 40 s"), sedit::SEDIT_NO_BACKUP_NAME);
    EXPECT_EQ(captured_err, "sedit: every name up to T.999 is taken\nUnknown error.\n");
    EXPECT_EQ(read_file("T.INI"), "FILES=30\n");
    EXPECT_EQ(names().size(), 1001u);
    // The output needs no number.
    EXPECT_EQ(run("sedit -Cwq D:\\ T.INI files 40 s"), 0);
    EXPECT_EQ(read_file("T.INI"), "FILES=40\n");
}

TEST_F(SeditCommand, NumberedNames) {
    char name[64];
    // The base name is cut at its first dot and then to eight characters, and the number takes the
    // extension's place in three digits: longfilename.ini with 7 gives longfile.007, and a.b.c
    // gives a.007. A directory in front is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"AUTOEXEC.BAT", "AUTOEXEC.007"}, {"longfilename.ini", "longfile.007"},
        {"noext", "noext.007"},           {"a.b.c", "a.007"},
        {"sub\\x.ini", "sub\\x.007"},
    };
    for (auto [file, expected] : cases) {
        sedit::numbered_name(file, 7, name, sizeof name);
        EXPECT_STREQ(name, expected);
    }
    // X.INI is given without a drive, so the search for a free number runs in the current
    // directory. Drive 4 is D:, counting A: as 1, and it has to be current for X.000 to be seen.
    ASSERT_EQ(pc::dos_chdir("D:\\"), 0);
    ASSERT_EQ(pc::dos_set_drive(4), 0);
    write_file("X.000", "");
    // The return value is the number chosen: 000 exists, so it is 1.
    EXPECT_EQ(sedit::make_numbered_name("X.INI", name, sizeof name), 1);
    EXPECT_STREQ(name, "X.001");
}

TEST_F(SeditCommand, DriveAndDirectoriesRestored) {
    ::mkdir(host("sub").c_str(), 0755);
    ::mkdir(host("other").c_str(), 0755);
    write_file("sub/T", "FILES=30\n");
    // Sets up two things a command could disturb: C: as the current drive, and \other as the
    // current directory of D:, which DOS keeps for each drive separately.
    ASSERT_EQ(pc::dos_chdir("D:\\other"), 0);
    ASSERT_EQ(pc::dos_set_drive(3), 0);
    char before[pc::PATH_SIZE];
    pc::dos_getcwd(before, sizeof before);
    const char* commands[] = {
        "sedit -Cwq D:\\sub T files 40 s",      // success on another drive
        "sedit -Cwq D:\\sub NOFILE files 40 s", // failure after the change
        "sedit -Cwq D:\\nosuch T files 40 s",   // failure at the change
        "sedit -Cwq sub T files 40 s",          // relative to C:, where there is no sub
    };
    for (const char* command : commands) {
        // The result is not checked here, as three of the four commands are meant to fail. What
        // counts is that the drive and both directories are back on every way out.
        run(command);
        char now[pc::PATH_SIZE], d_dir[pc::PATH_SIZE];
        pc::dos_getcwd(now, sizeof now);
        // Asks for the directory of D: while C: is current. The answer has neither drive nor
        // leading backslash, hence the plain "other".
        pc::dos_get_drive_dir(4, d_dir, sizeof d_dir);
        EXPECT_STREQ(now, before) << command;
        EXPECT_STREQ(d_dir, "other") << command;
    }
    // Only the first command could reach the file, and it proves that the loop did not pass merely
    // because nothing ran.
    EXPECT_EQ(read_file("sub/T"), "FILES=40\n");

    // A bare drive names its current directory; the letter's case does not matter.
    write_file("other/T", "FILES=30\n");
    EXPECT_EQ(run("sedit -Cwq d: T files 50 s"), 0) << captured_err;
    EXPECT_EQ(read_file("other/T"), "FILES=50\n");
    ::mkdir(host("other/deep").c_str(), 0755);
    write_file("other/deep/T", "FILES=30\n");
    EXPECT_EQ(run("sedit -Cwq d:deep T files 60 s"), 0) << captured_err; // from D:\other
    EXPECT_EQ(read_file("other/deep/T"), "FILES=60\n");
}

TEST_F(SeditCommand, ReceiveAddressGetsTheFoundLine) {
    write_file("T", "A=1\nFILES=30\n");
    // Action p stores the found line at the address, both parts of which are hex: 1000:0010 is
    // 1000h * 16 + 10h = 10010h. Result 1 means the keyword was found.
    EXPECT_EQ(run("sedit -C D:\\ T files x p 1000:0010"), 1);
    char stored[32] = {};
    pc::copy_from_memory(stored, pc::far_ptr(0x1000, 0x10), sizeof stored);
    // The line is stored with its newline and a closing NUL: nine characters and one byte. The
    // explicit length keeps that NUL in the expected string.
    EXPECT_EQ(std::string(stored, 10), std::string("FILES=30\n\0", 10));

    // Puts a letter there first, so the 0 read afterwards must have been written by sedit and is
    // not just memory that was zero already.
    pc::poke8(pc::far_ptr(0x2000, 0), 'Z');
    EXPECT_EQ(run("sedit -C D:\\ T nothing x p 2000:0000"), 0); // missing: an empty text
    EXPECT_EQ(pc::peek8(pc::far_ptr(0x2000, 0)), 0);
    pc::poke8(pc::far_ptr(0x2000, 0), 'Z');
    EXPECT_EQ(run("sedit -I D:\\ T nosection x x p 2000:0000"), 0);
    EXPECT_EQ(pc::peek8(pc::far_ptr(0x2000, 0)), 0);

    // The keyword is matched without regard to case, so a finds the line A=1. The address 20000 is
    // hex as well, the same place as 2000:0000.
    EXPECT_EQ(run("sedit -C D:\\ T a x p 20000"), 1); // no segment: a linear address
    EXPECT_EQ(pc::peek8(pc::far_from_linear(pc::LinearAddr(0x20000))), 'A');
}

TEST_F(SeditCommand, ReceiveAddressNeverWritesPastMemory) {
    std::string line = "FILES=" + std::string(400, 'x') + "\n";
    write_file("T", line);
    // F000:FFFA is F0000h + FFFAh = FFFFAh, and the first megabyte ends at FFFFFh, which leaves
    // six bytes. They hold FILES= with no NUL, so a reader of a cut text can not count on one.
    EXPECT_EQ(run("sedit -C D:\\ T files x p F000:FFFA"), 1); // 6 bytes left
    char tail[6];
    pc::copy_from_memory(tail, pc::far_from_linear(pc::LinearAddr(0xFFFFA)), sizeof tail);
    EXPECT_EQ(std::string(tail, 6), "FILES=");
    // One byte is left at FFFFFh, so only the first letter fits. Cutting the text does not alter
    // the result, and neither does an address with no room at all.
    EXPECT_EQ(run("sedit -C D:\\ T files x p FFFFF"), 1);
    EXPECT_EQ(pc::peek8(pc::far_from_linear(pc::LinearAddr(0xFFFFF))), 'F');
    EXPECT_EQ(run("sedit -C D:\\ T files x p 123456"), 1); // outside: nothing written
}

// A found line longer than the script's line buffer is stored cut to it.
TEST_F(SeditCommand, ReceiveAddressGetsAtMostALineBuffer) {
    write_file("T", "FILES=" + std::string(700, 'x') + "\nB=1\n");
    // The filler is longer than the 707 characters of the line, so any byte stored past the cut
    // would show as a missing #.
    std::vector<char> fill(800, '#');
    pc::copy_to_memory(pc::far_ptr(0x2000, 0), fill.data(), fill.size());
    EXPECT_EQ(run("sedit -C D:\\ T files x p 2000:0000"), 1);
    std::vector<char> stored(800);
    pc::copy_from_memory(stored.data(), pc::far_ptr(0x2000, 0), stored.size());
    // The buffer is 512 bytes with its NUL, which leaves 511 characters: FILES= takes 6 and 505 of
    // the 700 x remain. The newline is lost in the cut.
    EXPECT_EQ(std::string(stored.data(), 511), "FILES=" + std::string(505, 'x'));
    EXPECT_EQ(stored[511], '\0');
    EXPECT_EQ(stored[512], '#');
}

TEST_F(SeditCommand, EditMarkBeforeAddedLines) {
    std::string mark = "added (" + today() + ") by TEST\n";
    write_file("T", "[a]\nx=1\n");
    // An INI file gets the mark behind a semicolon, while the config and batch files below get it
    // behind rem, so that it is a comment in each kind.
    EXPECT_EQ(run("sedit -Iwqa D:\\ T a k v s"), 0);
    EXPECT_EQ(read_file("T"), "[a]\nx=1\n; " + mark + "k=v\n\n");
    // Section b does not exist, so two lines are added, the header and the key, and each gets a
    // mark of its own.
    EXPECT_EQ(run("sedit -Iwqa D:\\ T b k v s"), 0);
    EXPECT_EQ(read_file("T"),
              "[a]\nx=1\n; " + mark + "k=v\n\n\n; " + mark + "[b]\n; " + mark + "k=v\n");
    write_file("C", "FILES=30\n");
    EXPECT_EQ(run("sedit -Cwqa D:\\ C buffers 20 s"), 0);
    EXPECT_EQ(read_file("C"), "FILES=30\nrem " + mark + "buffers=20\n\n");
    write_file("B", "menu\n");
    // The keyword is not in the file, so the value is added as a line: at the top with action m,
    // at the end with action x further down. The mark goes directly above the added line in both
    // cases.
    EXPECT_EQ(run("sedit -Bwqa D:\\ B mouse MOUSE m"), 0);
    EXPECT_EQ(read_file("B"), "rem " + mark + "MOUSE\nmenu\n");
    EXPECT_EQ(run("sedit -Bwqa D:\\ B tsr TSR x"), 0);
    EXPECT_EQ(read_file("B"), "rem " + mark + "MOUSE\nmenu\nrem " + mark + "TSR\n");
}

TEST_F(SeditCommand, EditMarkFormatIsNeverAFormatString) {
    write_file("T", "");
    // An empty setting falls back to a built-in text with the same shape, ending in MENU.
    base::settings().edit_mark_format[0] = '\0';
    EXPECT_EQ(run("sedit -Cwqa D:\\ T k v s"), 0);
    EXPECT_EQ(read_file("T"), "rem added (" + today() + ") by MENU\nk=v\n\n");
    write_file("T", "");
    // Only %% and the first %s have a meaning: they become one percent sign and the date.
    // Everything else, such as %n, %d and a second %s, must come out as written, since passing the
    // setting to printf would read arguments that are not there.
    text::copy_text(base::settings().edit_mark_format, sizeof base::settings().edit_mark_format,
                    "100%% %n%d (%s) %s");
    EXPECT_EQ(run("sedit -Cwqa D:\\ T k v s"), 0);
    EXPECT_EQ(read_file("T"), "rem 100% %n%d (" + today() + ") %s\nk=v\n\n");
}

} // namespace
} // namespace sedit_test

namespace sedit_test {
namespace {

// The script command takes the long options too; FILE is then a DOS path.
TEST_F(SeditCommand, LongOptionsThroughTheScriptCommand) {
    write_file("app.ini", "[logging]\nlevel = info\n");
    // The long form writes the file without -w.
    EXPECT_EQ(run("sedit --set D:\\app.ini logging level debug"), 0) << captured_err;
    EXPECT_EQ(read_file("app.ini"), "[logging]\nlevel = debug\n");
    // Path and file name are found in another letter case. The output check just below also shows
    // that the earlier --set printed nothing to standard output.
    EXPECT_EQ(run("sedit --get d:\\APP.INI logging level"), 0);
    EXPECT_EQ(captured_out, "debug\n");
    EXPECT_EQ(run("sedit --get D:\\app.ini logging nothing"), 1);
    EXPECT_EQ(run("sedit --set D:\\app.ini logging"), 2);
    // The captured text grows over all runs of a test, so only the part from the last message on
    // is compared.
    EXPECT_EQ(captured_err.substr(captured_err.rfind("sedit: --set")),
              "sedit: --set needs FILE SECTION KEY VALUE\nTry 'sedit --help'.\n");
    // Quotes keep the blank inside the path. A file that does not exist gives 3 and is not
    // created.
    EXPECT_EQ(run("sedit --set \"D:\\no such.ini\" a b c"), 3);
    EXPECT_EQ(names(), std::set<std::string>{"app.ini"});
}

} // namespace
} // namespace sedit_test
