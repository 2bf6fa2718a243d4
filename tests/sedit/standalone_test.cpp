// The standalone sedit tool, end to end: exit status, standard streams, files.
#include <sys/wait.h>

#include "fixture.h"
#include "version.h"

namespace sedit_test {
namespace {

// Each tool_run replaces out and err, so a test must check the streams of one run before it starts
// the next.
class SeditTool : public SeditFixture {
  protected:
    // The two literals are joined at compile time, so MENU_BINARY_DIR has to be a string literal
    // and not a variable.
    std::string tool = MENU_BINARY_DIR "/sedit";
    std::string out, err;

    // Runs the tool in the test directory; gives its exit status.
    int tool_run(const std::string& arguments) {
        // The directory and the tool path are quoted here, but the arguments go to the shell as
        // they are, so a test must quote a word with spaces itself. The && keeps the tool from
        // running in some other directory if the cd fails.
        std::string command = "cd '" + dir + "' && '" + tool + "' " + arguments + " 2>'" + dir +
                              "/.err' >'" + dir + "/.out'";
        // The result is a wait status, not an exit status, so it has to be decoded before it can
        // be compared.
        int status = std::system(command.c_str());
        // Both streams are read before their files are unlinked, which leaves the directory with
        // only the files that the test and the tool made.
        out = read_file(".out");
        err = read_file(".err");
        ::unlink(host(".out").c_str());
        ::unlink(host(".err").c_str());
        // No exit status is negative, so -1 cannot pass for an expected status when the shell did
        // not end normally or could not be started.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The base class sets up first. A skip raised in SetUp keeps the test body from running, so a
    // build without the tool reports skipped tests, not failed ones.
    void SetUp() override {
        SeditFixture::SetUp();
        if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "the sedit executable is not built";
    }
};

TEST_F(SeditTool, UsageGivesStatus255) {
    EXPECT_EQ(tool_run(""), 255);
    EXPECT_EQ(out, "sedit [-dnqw] -{I,B,C} path file [section] keyword[=[+]name] value action\n"
                   "action p writes the found line to standard output (no receive address is "
                   "needed)\n");
}

TEST_F(SeditTool, EditsWithBackupAndPrintsFoundLine) {
    write_file("win.ini", "[windows]\r\nload=\r\nrun=x\r\n");
    // The inner quotes reach the shell, which makes y z one value argument.
    EXPECT_EQ(tool_run("-Iw . win.ini windows run \"y z\" s"), 0) << err;
    EXPECT_EQ(read_file("win.ini"), "[windows]\r\nload=\r\nrun=y z\r\n");
    EXPECT_EQ(read_file("win.000"), "[windows]\r\nload=\r\nrun=x\r\n");
    // Here a found line gives status 1 and a missing one gives 0 with no output. The section and
    // key match in any case, and the printed line ends in a bare newline though the file uses CR
    // LF.
    EXPECT_EQ(tool_run("-I . win.ini WINDOWS RUN v p"), 1);
    EXPECT_EQ(out, "run=y z\n");
    EXPECT_EQ(tool_run("-I . win.ini windows nothing v p"), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(tool_run("-Iwqa " + dir + " win.ini new k v s"), 0);
    EXPECT_EQ(read_file("win.ini"), "[windows]\r\nload=\r\nrun=y z\r\n\r\n; added (" + today() +
                                        ") by SEDIT\r\n[new]\r\n; added (" + today() +
                                        ") by SEDIT\r\nk=v\r\n");
}

TEST_F(SeditTool, FailureStatusAndMessage) {
    EXPECT_EQ(tool_run("-Cw . missing.sys files 40 s"), 11);
    EXPECT_EQ(err, "sedit: cannot read missing.sys: No such file or directory\nUnknown error.\n");
    EXPECT_EQ(tool_run("-Cy . x files 40"), 1);
    EXPECT_EQ(err, "y in -Cy: Unknown error.\n"
                   "sedit: -y is no flag: the flags are -a -d -n -q -w, the kinds -I -B -C\n");
}

// Host paths mean host files: DOS device names are no devices here.
TEST_F(SeditTool, HostFilesNamedLikeDevices) {
    for (const char* name : {"aux.ini", "con.cfg", "nul.txt", "NUL", "lpt1.conf"}) {
        // The lines end in LF alone, and the edited file must still do so.
        write_file(name, "[a]\nk=1\n");
        EXPECT_EQ(tool_run(std::string("-Iw . ") + name + " a k 2 s"), 0) << name << err;
        EXPECT_EQ(read_file(name), "[a]\nk=2\n") << name;
        EXPECT_EQ(tool_run(std::string("-I ") + dir + " " + name + " a k v p"), 1) << name;
        EXPECT_EQ(out, "k=2\n") << name;
    }
    // The backup takes the name up to its extension plus .000 and holds the text from before the
    // edit; NUL, with no extension, just gains one.
    EXPECT_EQ(read_file("aux.000"), "[a]\nk=1\n");
    EXPECT_EQ(read_file("NUL.000"), "[a]\nk=1\n");
    EXPECT_EQ(tool_run("-Iw . prn.ini a k 2 s"), 11); // no such host file
    EXPECT_EQ(err, "sedit: cannot read prn.ini: No such file or directory\nUnknown error.\n");
}

TEST_F(SeditTool, LongOptionFront) {
    EXPECT_EQ(tool_run("--version"), 0);
    EXPECT_EQ(out, std::string("sedit ") + MENU_VERSION + "\n");
    EXPECT_EQ(tool_run("-h"), 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the rest of the help may change freely.
    EXPECT_EQ(out.rfind("Usage: sedit --get [--all] FILE SECTION KEY\n", 0), 0u);
    EXPECT_EQ(err, "");
    write_file("my app.conf", "[main]\nport = 9090\n");
    // The spaces around the equals sign survive the edit.
    EXPECT_EQ(tool_run("--set 'my app.conf' main port 7070"), 0) << err;
    EXPECT_EQ(read_file("my app.conf"), "[main]\nport = 7070\n");
    EXPECT_EQ(tool_run("--get 'my app.conf' main port"), 0);
    EXPECT_EQ(out, "7070\n");
    // The long options have statuses of their own: 1 for a missing key, 2 for a missing argument
    // and 3 for an unreadable file, where the short form gives 11.
    EXPECT_EQ(tool_run("--get 'my app.conf' main host"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "sedit: my app.conf: no key host in section [main]\n");
    EXPECT_EQ(tool_run("--get 'my app.conf' main"), 2);
    EXPECT_EQ(tool_run("--get nothere.ini main port"), 3);
    EXPECT_EQ(err, "sedit: cannot read nothere.ini: No such file or directory\n");
}

TEST_F(SeditTool, DriveWithoutDiskAlone) {
    EXPECT_EQ(tool_run("-Cw A: T files 40 s"), 9);
    EXPECT_EQ(tool_run("-Cw A:\\ T files 40 s"), 9);
}

} // namespace
} // namespace sedit_test
