// DOS file services: drives, path translation, stat, text reading, critical errors.
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pc;

// Codes in the order they were raised. The handler is a plain function without a context argument,
// so it needs a global to record into. SetUp empties it, and tests clear it again between steps.
std::vector<int> g_critical;
void record_critical(int code) {
    g_critical.push_back(code);
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
// recorded.
void write_file(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// A drive D: on a fresh temporary directory, E: without a disk.
class DosTest : public ::testing::Test {
  protected:
    // Host directory behind D:, without a trailing slash, so tests append "/name" to it.
    std::string root;

    void SetUp() override {
        char pattern[] = "/tmp/dos_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        // Symbolic links are resolved first, because tests compare this path with translated ones
        // and with what the process's own directory gives.
        ASSERT_NE(realpath(pattern, real), nullptr);
        root = real;
        setenv("MENU_DRIVE_D", root.c_str(), 1);
        setenv("MENU_DRIVE_E", "", 1);
        // The drive settings are read from the environment by dos_reset, so they must be set
        // before it.
        dos_reset();
        set_critical_error_handler(record_critical);
        g_critical.clear();
        // Drives are numbered from A = 1, so 4 is D:. Relative paths in the tests start at its
        // root.
        ASSERT_EQ(dos_set_drive(4), 0);
    }
    void TearDown() override {
        unsetenv("MENU_DRIVE_D");
        unsetenv("MENU_DRIVE_E");
        // Reset after the variables are gone, so the next test does not inherit a D: whose
        // directory is deleted below.
        dos_reset();
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string host(const char* dos) {
        char buf[HOST_PATH_SIZE];
        // The marker turns a failed translation into a readable mismatch instead of comparing an
        // unset buffer.
        if (dos_to_host(dos, buf, sizeof buf) != 0) return "<fail>";
        return buf;
    }
    std::string cwd() {
        char buf[PATH_SIZE];
        if (dos_getcwd(buf, sizeof buf) != 0) return "<fail>";
        return buf;
    }
    DosFileKind kind(const char* dos) {
        DosStat st;
        // The result is ignored on purpose: for a missing path dos_stat fails but still stores
        // DOS_MISSING, which is what callers compare.
        dos_stat(dos, &st);
        return st.kind;
    }
};

TEST_F(DosTest, TranslatesSeparatorsDotsAndRelativePaths) {
    ASSERT_EQ(mkdir((root + "/tools").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/tools/sub").c_str(), 0777), 0);
    // Translation does not need the target to exist. Names not found on disk keep the spelling
    // given, as in missing/Deeper/X.TXT.
    const struct {
        const char* dos;
        std::string host;
    } cases[] = {
        {"D:\\", root},
        {"D:\\tools\\sub", root + "/tools/sub"},
        {"D:/tools/sub/", root + "/tools/sub"},
        {"\\tools\\.\\sub\\..\\sub", root + "/tools/sub"},
        {"D:\\..\\..\\tools", root + "/tools"}, // never above the drive's root
        {"tools\\new.txt", root + "/tools/new.txt"},
        {"D:\\missing\\Deeper\\X.TXT", root + "/missing/Deeper/X.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host(c.dos), c.host) << c.dos;

    ASSERT_EQ(dos_chdir("tools"), 0);
    EXPECT_EQ(cwd(), "D:\\tools");
    // From tools, the path goes down to sub, back to tools, back to the root and then to x.
    EXPECT_EQ(host("sub\\..\\..\\x"), root + "/x");
    // A drive letter without a separator is relative to that drive's own current directory, here
    // tools.
    EXPECT_EQ(host("D:file"), root + "/tools/file");
    ASSERT_EQ(dos_chdir("sub"), 0);
    EXPECT_EQ(cwd(), "D:\\tools\\sub");
    char dir[PATH_SIZE];
    ASSERT_EQ(dos_get_drive_dir(4, dir, sizeof dir), 0);
    // Unlike dos_getcwd, this form has neither the drive letter nor the leading backslash.
    EXPECT_STREQ(dir, "tools\\sub");
    ASSERT_EQ(dos_chdir("\\"), 0);
    EXPECT_EQ(cwd(), "D:\\");
}

TEST_F(DosTest, CaseInsensitiveLookupIsDeterministic) {
    ASSERT_EQ(mkdir((root + "/Dos").c_str(), 0777), 0);
    write_file(root + "/Dos/config.sys", "x");
    // Three names that differ only in case are possible on the host, so the lookup needs a fixed
    // choice among them. Capitals sort before small letters, which puts README before Readme and
    // readme.
    write_file(root + "/Dos/Readme", "1");
    write_file(root + "/Dos/README", "2");
    write_file(root + "/Dos/readme", "3");
    EXPECT_EQ(host("D:\\DOS\\CONFIG.SYS"), root + "/Dos/config.sys");
    EXPECT_EQ(host("D:\\dos\\readme"), root + "/Dos/readme"); // exact match first
    EXPECT_EQ(host("D:\\dos\\ReadMe"), root + "/Dos/README"); // else bytewise smallest
    EXPECT_EQ(kind("d:\\DOS\\Config.Sys"), DOS_FILE);
    // Creating a file reuses an existing name of another case.
    char created[HOST_PATH_SIZE];
    // The file found under another case is reused, so no second file differing only in case
    // appears. A new name is kept as typed.
    ASSERT_EQ(dos_resolve_for_create("D:\\DOS\\CONFIG.SYS", created, sizeof created), 0);
    EXPECT_EQ(std::string(created), root + "/Dos/config.sys");
    ASSERT_EQ(dos_resolve_for_create("D:\\DOS\\NEW.TXT", created, sizeof created), 0);
    EXPECT_EQ(std::string(created), root + "/Dos/NEW.TXT");
    // Only the last component may be missing. The plain translation accepts missing directories,
    // but creating needs the parent.
    EXPECT_EQ(dos_resolve_for_create("D:\\NODIR\\NEW.TXT", created, sizeof created), -1);
    // chdir keeps the host's names.
    ASSERT_EQ(dos_chdir("D:\\DOS"), 0);
    EXPECT_EQ(cwd(), "D:\\Dos");
}

TEST_F(DosTest, StatTellsKindsApart) {
    ASSERT_EQ(mkdir((root + "/dir").c_str(), 0777), 0);
    write_file(root + "/file.txt", "hello");
    // A named pipe is neither a file, a directory nor a device, so it stands for the remaining
    // kind.
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0666), 0);
    DosStat st;
    ASSERT_EQ(dos_stat("D:\\FILE.TXT", &st), 0);
    EXPECT_EQ(st.kind, DOS_FILE);
    EXPECT_EQ(st.size, 5);
    EXPECT_FALSE(st.read_only);
    EXPECT_EQ(kind("D:\\dir"), DOS_DIRECTORY);
    EXPECT_EQ(kind("D:\\"), DOS_DIRECTORY);
    EXPECT_EQ(kind("D:\\pipe"), DOS_OTHER);
    EXPECT_EQ(dos_stat("D:\\nothing", &st), -1);
    EXPECT_EQ(st.kind, DOS_MISSING);
    // A plain file cannot serve as a directory on the way to another name.
    EXPECT_EQ(kind("D:\\file.txt\\below"), DOS_MISSING);
    // A trailing separator names a directory: a file written so is not there.
    EXPECT_EQ(kind("D:\\file.txt\\"), DOS_MISSING);
    EXPECT_EQ(kind("D:\\FILE.TXT/"), DOS_MISSING);
    EXPECT_EQ(kind("D:\\dir\\"), DOS_DIRECTORY);
    EXPECT_EQ(kind("D:/"), DOS_DIRECTORY);
    // Device names, in any directory and with any extension; host devices too.
    for (const char* dev : {"nul", "NUL.TXT", "D:\\dir\\con", "com1", "LPT3.x", "clock$"})
        EXPECT_EQ(kind(dev), DOS_DEVICE) << dev;
    // A device name counts only where its directory exists, so nul below a missing directory or
    // below a file is no device.
    for (const char* not_dev : {"nulx", "com5", "D:\\dir", "D:\\nodir\\nul", "D:\\file.txt\\nul"})
        EXPECT_NE(kind(not_dev), DOS_DEVICE) << not_dev;
    EXPECT_EQ(host("D:\\dir\\NUL"), "/dev/null");
    // C: is the host's root by default, so this reaches the host's /dev/null under its real path.
    EXPECT_EQ(kind("C:\\dev\\null"), DOS_DEVICE);
    // Missing files and wrong kinds are ordinary failures and must not reach the critical error
    // handler.
    EXPECT_TRUE(g_critical.empty());
}

TEST_F(DosTest, DrivesWithoutDiskRaiseNotReadyUnknownDrivesJustFail) {
    char buf[HOST_PATH_SIZE];
    DosStat st;
    // A:, B: (defaults) and E: (empty setting) have no disk.
    for (const char* path : {"A:\\X", "b:file", "E:\\"}) {
        // Cleared for each path, so the comparison proves exactly one error per call.
        g_critical.clear();
        EXPECT_EQ(dos_stat(path, &st), -1) << path;
        EXPECT_EQ(g_critical, std::vector<int>{CRIT_NOT_READY}) << path;
    }
    g_critical.clear();
    EXPECT_EQ(dos_to_host("A:\\X", buf, sizeof buf), -1);
    EXPECT_EQ(dos_mkdir("E:\\NEW"), -1);
    EXPECT_EQ(dos_free_space(1), -1);
    // The three calls above raise one error each.
    EXPECT_EQ(g_critical.size(), 3u);
    // Selecting the empty drive works, as in DOS; using it does not.
    EXPECT_EQ(dos_set_drive(1), 0);
    // Asking for the directory of a drive without a disk still works and gives its root. Only
    // changing it needs the disk.
    EXPECT_EQ(cwd(), "A:\\");
    EXPECT_EQ(dos_chdir("X"), -1);

    // A drive letter that names no drive: an ordinary failure.
    g_critical.clear();
    EXPECT_EQ(dos_stat("Q:\\X", &st), -1);
    EXPECT_EQ(dos_to_host("Q:\\X", buf, sizeof buf), -1);
    // 17 is Q:, a valid letter with no drive behind it, while 0 and 27 lie outside A: to Z:.
    EXPECT_EQ(dos_set_drive(17), -1);
    EXPECT_EQ(dos_set_drive(0), -1);
    EXPECT_EQ(dos_set_drive(27), -1);
    EXPECT_EQ(dos_free_space(17), -1);
    EXPECT_TRUE(g_critical.empty());
    // The refused selections leave the earlier choice, A:, in place.
    EXPECT_EQ(dos_current_drive(), 1);

    // Host failures DOS meets as critical errors.
    dos_report_host_error(EROFS);
    dos_report_host_error(EIO);
    dos_report_host_error(ENOENT);
    EXPECT_EQ(g_critical, (std::vector<int>{CRIT_WRITE_PROTECTED, CRIT_GENERAL_FAILURE}));
    set_critical_error_handler(nullptr);
    EXPECT_EQ(dos_stat("A:\\X", &st), -1); // no handler: just fails
}

TEST_F(DosTest, DirectoriesAreVirtualAndMkdirChecksItsParent) {
    char before[PATH_MAX], after[PATH_MAX];
    // The process's own directory is compared before and after, because dos_chdir must change only
    // the DOS side.
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(dos_mkdir("D:\\NEW"), 0);
    EXPECT_EQ(kind("D:\\new"), DOS_DIRECTORY);
    EXPECT_EQ(dos_mkdir("D:\\new"), -1);          // exists (in another case)
    EXPECT_EQ(dos_mkdir("D:\\none\\deeper"), -1); // no parent
    EXPECT_EQ(dos_mkdir("nul"), -1);
    ASSERT_EQ(dos_chdir("NEW"), 0);
    EXPECT_EQ(dos_chdir("D:\\absent"), -1);
    write_file(root + "/plain", "");
    // A failed change, to a missing name or to a plain file, leaves the current directory as it
    // was.
    EXPECT_EQ(dos_chdir("D:\\plain"), -1);
    EXPECT_EQ(cwd(), "D:\\NEW");
    char hcwd[HOST_PATH_SIZE];
    // The host form of the DOS directory, for code that needs a real path although the process
    // itself stays elsewhere.
    ASSERT_EQ(dos_host_cwd(hcwd, sizeof hcwd), 0);
    EXPECT_EQ(std::string(hcwd), root + "/NEW");
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after); // the process never moved

    // Each drive keeps its own directory: chdir with a drive leaves the current drive.
    ASSERT_EQ(dos_set_drive(3), 0);
    // D: goes back to its root while C: stays selected. The change shows once D: is current again.
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    EXPECT_EQ(dos_current_drive(), 3);
    ASSERT_EQ(dos_set_drive(4), 0);
    EXPECT_EQ(cwd(), "D:\\");

    // Three characters and the terminator fill the four bytes. "D:\\NEW" would need seven, and the
    // call fails rather than cutting it.
    char tiny[4];
    EXPECT_EQ(dos_getcwd(tiny, sizeof tiny), 0); // "D:\" fits exactly
    ASSERT_EQ(dos_chdir("NEW"), 0);
    EXPECT_EQ(dos_getcwd(tiny, sizeof tiny), -1);
}

// Going back to a saved directory restores both its drive and its directory.
TEST_F(DosTest, ReturnToASavedDirectory) {
    ASSERT_EQ(mkdir((root + "/work").c_str(), 0777), 0);
    ASSERT_EQ(dos_chdir("WORK"), 0);
    const std::string saved = cwd();
    ASSERT_EQ(dos_chdir("\\"), 0);
    // Both the directory and the drive are moved away first, so the return has to restore each of
    // them.
    ASSERT_EQ(dos_set_drive(3), 0);
    EXPECT_EQ(dos_return_to(saved.c_str()), 0);
    EXPECT_EQ(dos_current_drive(), 4);
    EXPECT_EQ(cwd(), saved);
    EXPECT_EQ(dos_return_to(""), -1);
    // A directory that does not exist is refused without leaving the present one.
    EXPECT_EQ(dos_return_to("D:\\GONE"), -1);
    EXPECT_EQ(cwd(), saved);
}

TEST_F(DosTest, ResetFollowsTheHostDirectoryAndEnvironment) {
    ASSERT_EQ(mkdir((root + "/inner").c_str(), 0777), 0);
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // The reset derives the current drive and directory from where the process stands, so the
    // process itself has to move before the call.
    ASSERT_EQ(chdir((root + "/inner").c_str()), 0);
    dos_reset();
    EXPECT_EQ(dos_current_drive(), 4); // D: holds it more closely than C:
    EXPECT_EQ(cwd(), "D:\\inner");
    unsetenv("MENU_DRIVE_D");
    dos_reset();
    EXPECT_EQ(dos_current_drive(), 3);
    // Without D: the same place is reached through C:, so the expected path is the complete host
    // path with its slashes turned round.
    std::string expected = "C:" + root + "/inner"; // C: is the host root
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(cwd(), expected);
    // The process must leave the tree before TearDown deletes it. Later tests also ask for the
    // process's directory.
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(DosTest, HostPathsNameTheInnermostDrive) {
    char dos[PATH_MAX];
    // Neither tools nor menu was created: a host path is matched against the drive roots without
    // having to exist. Both C: and D: contain it, and the longer root wins.
    ASSERT_EQ(dos_from_host((root + "/tools/menu").c_str(), dos, sizeof dos), 0);
    EXPECT_STREQ(dos, "D:\\tools\\menu");
    ASSERT_EQ(dos_from_host(root.c_str(), dos, sizeof dos), 0);
    EXPECT_STREQ(dos, "D:\\");
    ASSERT_EQ(dos_from_host("/usr/bin/x", dos, sizeof dos), 0);
    EXPECT_STREQ(dos, "C:\\usr\\bin\\x");
    EXPECT_EQ(dos_from_host("/usr/bin/x", dos, 5), -1); // too small: nothing cut
    // With C: moved away from the host's root, no drive contains /usr, so the path has no DOS
    // name.
    setenv("MENU_DRIVE_C", "/nonexistent-root", 1);
    dos_reset();
    EXPECT_EQ(dos_from_host("/usr/bin/x", dos, sizeof dos), -1);
    // TearDown does not clear this variable, but its reset runs later and brings back the default
    // C:.
    unsetenv("MENU_DRIVE_C");
}

TEST_F(DosTest, FreeSpaceOfMappedDrive) {
    const std::int64_t d = dos_free_space(4);
    EXPECT_GT(d, 0);
    // Drive 0 is the current drive, D: here. Other tests write to the same file
    // system meanwhile, so the two readings agree only within a margin.
    const std::int64_t current = dos_free_space(0);
    EXPECT_GT(current, 0);
    // The margin is 256 shifted left by 20, or 268435456 bytes.
    EXPECT_LT(std::llabs(current - d), std::int64_t{256} << 20);
}

TEST_F(DosTest, OpenRenameRemoveGoThroughTranslation) {
    const int fd = dos_open_host("D:\\OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    // O_CREAT makes the file, never the directory above it.
    EXPECT_EQ(dos_open_host("D:\\NODIR\\OUT.TXT", O_WRONLY | O_CREAT), -1);
    EXPECT_EQ(dos_open_host("D:\\absent.txt", O_RDONLY), -1);
    const int nul = dos_open_host("nul", O_WRONLY);
    ASSERT_GE(nul, 0);
    close(nul);
    // The source is given in another case than it was created with, so the old name must be looked
    // up on disk before the rename.
    EXPECT_EQ(dos_rename("d:\\out.txt", "D:\\OUT.BAK"), 0);
    EXPECT_EQ(kind("D:\\OUT.BAK"), DOS_FILE);
    EXPECT_EQ(kind("D:\\OUT.TXT"), DOS_MISSING);
    EXPECT_EQ(dos_remove("D:\\out.bak"), 0);
    EXPECT_EQ(kind("D:\\OUT.BAK"), DOS_MISSING);
    EXPECT_EQ(dos_remove("D:\\out.bak"), -1);

    // Append mode creates the missing file, and the "t" in the mode is accepted.
    std::FILE* f = dos_fopen("D:\\LOG.TXT", "at+");
    ASSERT_NE(f, nullptr);
    std::fputs("one\n", f);
    std::fclose(f);
    // Another spelling must open the same file and append to it. Reading both lines back below
    // shows that neither a second file nor a truncation happened.
    f = dos_fopen("d:\\log.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("two\n", f);
    std::fclose(f);
    f = dos_fopen("D:\\Log.Txt", "r");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "two\n");
    std::fclose(f);
    EXPECT_EQ(dos_fopen("D:\\absent", "r"), nullptr);
    // The file exists, so it is the mode that is refused here.
    EXPECT_EQ(dos_fopen("D:\\LOG.TXT", "x"), nullptr);
    std::FILE* nul_file = dos_fopen("nul", "at+");
    ASSERT_NE(nul_file, nullptr);
    std::fclose(nul_file);
}

// As in DOS, a directory is no file to open, and a rename never replaces a file.
TEST_F(DosTest, DirectoriesDoNotOpenAndRenameKeepsExistingFiles) {
    ASSERT_EQ(mkdir((root + "/dir").c_str(), 0777), 0);
    // The host would open a directory for reading without complaint, so the refusal has to come
    // from an explicit check. The same holds for dos_fopen with "r".
    EXPECT_EQ(dos_open_host("D:\\DIR", O_RDONLY), -1);
    EXPECT_EQ(dos_fopen("D:\\dir", "r"), nullptr);
    EXPECT_EQ(dos_fopen("D:\\", "r"), nullptr);
    EXPECT_EQ(dos_fopen("D:\\dir", "a"), nullptr);
    write_file(root + "/file.txt", "x");
    EXPECT_EQ(dos_open_host("D:\\FILE.TXT\\", O_RDONLY), -1);

    write_file(root + "/old.txt", "old");
    write_file(root + "/keep.txt", "keep");
    // The host's rename would silently replace the target. The sizes 4 and 3 checked below show
    // that both files kept their contents.
    EXPECT_EQ(dos_rename("D:\\OLD.TXT", "D:\\KEEP.TXT"), -1);
    EXPECT_EQ(dos_rename("D:\\OLD.TXT", "D:\\DIR"), -1);
    DosStat st;
    ASSERT_EQ(dos_stat("D:\\keep.txt", &st), 0);
    EXPECT_EQ(st.size, 4);
    ASSERT_EQ(dos_stat("D:\\old.txt", &st), 0);
    EXPECT_EQ(st.size, 3);
    // Another spelling of the same file is no other file.
    EXPECT_EQ(dos_rename("D:\\old.txt", "D:\\OLD.TXT"), 0);
    // The lookup ignores case, so the source is found whichever spelling the previous rename left.
    // Moving into another directory is allowed while the target name is free.
    EXPECT_EQ(dos_rename("D:\\old.txt", "D:\\dir\\moved.txt"), 0);
    EXPECT_EQ(kind("D:\\dir\\moved.txt"), DOS_FILE);
    EXPECT_TRUE(g_critical.empty());
}

TEST_F(DosTest, TextReaderDropsCrBeforeLfAndStopsAtCtrlZ) {
    // The cases in one text: a CR LF pair, a lone CR that stays, a plain LF, an empty line, and a
    // Ctrl-Z that hides the rest. The hex escape ends at 1A because the h after it is no hex
    // digit.
    write_file(root + "/t.txt", "one\r\ntwo\rx\nthree\r\n\r\nlast\x1Ahidden\n");
    DosTextReader r;
    ASSERT_EQ(r.open("D:\\T.TXT"), 0);
    char buf[64];
    std::vector<std::string> lines;
    // The result is the line's length including its line feed, so an empty line gives 1 and only
    // the end gives 0.
    while (r.read_line(buf, sizeof buf) > 0)
        lines.push_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\rx\n", "three\n", "\n", "last"}));
    EXPECT_EQ(r.read_line(buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");

    // fgets limits: at most n - 1 characters, the rest comes next.
    ASSERT_EQ(r.open("D:\\t.txt"), 0);
    // The CR is dropped before characters are counted: "one\r\n" comes as "on" and then "e\n",
    // with no trace of the CR at the cut.
    EXPECT_EQ(r.read_line(buf, 3), 2u);
    EXPECT_STREQ(buf, "on");
    EXPECT_EQ(r.read_line(buf, 3), 2u);
    EXPECT_STREQ(buf, "e\n");
    // A size of 1 has room for the terminator alone, so the result is 0 although the file has more
    // lines.
    EXPECT_EQ(r.read_line(buf, 1), 0u);
    EXPECT_STREQ(buf, "");
    r.close();

    // A large file crosses the reader's buffer with a CR LF on the boundary.
    std::string big(16383, 'a');
    big += "\r\nz\r";
    write_file(root + "/big.txt", big);
    ASSERT_EQ(r.open("D:\\big.txt"), 0);
    std::vector<char> line(20000);
    // The 16383 letters and the line feed make 16384.
    EXPECT_EQ(r.read_line(line.data(), line.size()), 16384u);
    EXPECT_EQ(line[16383], '\n');
    // A CR that ends the file has no line feed after it, so it stays in the text.
    EXPECT_EQ(r.read_line(line.data(), line.size()), 2u);
    EXPECT_STREQ(line.data(), "z\r");

    EXPECT_EQ(r.open("D:\\"), -1); // a directory is not a text file
    EXPECT_EQ(r.open("D:\\absent"), -1);
    // After a failed open the reader gives nothing, the same as at the end of a file.
    EXPECT_EQ(r.read_line(buf, sizeof buf), 0u);
}

TEST(DosClock, DateAndTimeAreHostLocalTime) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const DosDate d = dos_get_date();
    const DosTime t = dos_get_time();
    // The C library counts years from 1900 and months from 0, while the DOS date holds the full
    // year and months from 1. Weekdays count from Sunday = 0 in both.
    EXPECT_EQ(d.year, tm.tm_year + 1900);
    EXPECT_EQ(d.month, tm.tm_mon + 1);
    EXPECT_EQ(d.day_of_week, tm.tm_wday);
    // Time moves on between the calls, so the clock's fields are checked for their range and not
    // against tm.
    EXPECT_GE(t.hour, 0);
    EXPECT_LT(t.hour, 24);
    EXPECT_GE(t.hundredths, 0);
    EXPECT_LT(t.hundredths, 100);
}

} // namespace
