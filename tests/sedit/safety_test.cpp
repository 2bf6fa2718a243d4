// The editor never loses a file: injected write, fsync, close, rename and read
// failures, links, permission bits, planted names, concurrent runs, and lines
// that must come back byte for byte.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <algorithm>
#include <csignal>
#include <cstdint>

#include <cerrno>
#include <vector>

#include "fixture.h"

namespace sedit_test {
namespace {

// ---- the injected system calls ---------------------------------------------

struct Faults {
    long write_budget = -1;      // bytes that may still be written; -1 unlimited
    std::size_t write_chunk = 0; // 0: whole writes; else at most this many per call
    int fail_fsync_call = 0;     // 1-based call that fails; 0 none
    int fail_close_call = 0;
    bool fail_rename = false;
    int fail_read_call = 0;
    bool no_links = false; // a file system without hard links: the backup is a copy
    // The counters sit beside the settings, so assigning a whole Faults value sets up the next
    // scenario and starts the counting from zero in one step.
    int fsync_calls = 0, close_calls = 0, read_calls = 0;
};
// Shared by all the faulty_ functions and kept from one test to the next, so a test assigns it
// before it installs the operations.
Faults faults;

// The count is raised before the comparison, so the first call is number 1 and a fail_read_call of
// 0 matches nothing. Only the chosen call fails; later ones go through again.
ssize_t faulty_read(int fd, void* buf, std::size_t len) {
    if (++faults.read_calls == faults.fail_read_call) {
        errno = EIO;
        return -1;
    }
    return ::read(fd, buf, len);
}
ssize_t faulty_write(int fd, const void* buf, std::size_t len) {
    if (faults.write_chunk) len = std::min(len, faults.write_chunk);
    // The budget shortens a write before it refuses one, as a disk filling up does. With 500000
    // left, three writes of 200000 bytes store 200000, 200000 and 100000, and the next call fails
    // with ENOSPC.
    if (faults.write_budget >= 0) {
        if (faults.write_budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        len = std::min<std::size_t>(len, static_cast<std::size_t>(faults.write_budget));
        faults.write_budget -= static_cast<long>(len);
    }
    return ::write(fd, buf, len);
}
int faulty_fsync(int fd) {
    if (++faults.fsync_calls == faults.fail_fsync_call) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}
int faulty_close(int fd) {
    // The descriptor is really closed before the error is reported, so an injected failure leaks
    // nothing and the caller must not close it again.
    int rc = ::close(fd);
    if (++faults.close_calls == faults.fail_close_call) {
        errno = EIO;
        return -1;
    }
    return rc;
}
// Fails before touching the disk, so both names stay as they were.
int faulty_rename(const char* from, const char* to) {
    if (faults.fail_rename) {
        errno = EXDEV;
        return -1;
    }
    return ::rename(from, to);
}
int faulty_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    // EPERM is what Linux gives for a file system that does not support hard links.
    if (faults.no_links) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(from_dir, from, to_dir, to, flags);
}
// A file system without links has no O_TMPFILE either.
int faulty_open(const char* path, int flags, mode_t mode) {
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits have to be compared; testing for any
    // common bit would also refuse a plain open of a directory.
    if (faults.no_links && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(path, flags, mode);
}
// The faults above, as the editor's file operations.
struct FaultyOps : sedit::FileOps {
    ssize_t read(int fd, void* buf, std::size_t len) const override {
        return faulty_read(fd, buf, len);
    }
    ssize_t write(int fd, const void* buf, std::size_t len) const override {
        return faulty_write(fd, buf, len);
    }
    int fsync(int fd) const override { return faulty_fsync(fd); }
    int close(int fd) const override { return faulty_close(fd); }
    int rename(const char* from, const char* to) const override { return faulty_rename(from, to); }
    int linkat(int from_dir, const char* from, int to_dir, const char* to,
               int flags) const override {
        return faulty_linkat(from_dir, from, to_dir, to, flags);
    }
    int open(const char* path, int flags, mode_t mode) const override {
        return faulty_open(path, flags, mode);
    }
};
// set_file_ops() is given this object's address, so it has to outlive every run that uses it.
FaultyOps FAULTY_OPS;

// flags are the options for sedit and result is what run() must return. A q among the flags also
// tells the test to expect no backup.
struct FaultCase {
    const char* name;
    Faults faults;
    const char* flags;
    int result;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// A file larger than the buffers, so that writes happen in several pieces.
std::string big_config() {
    // Line i takes 19 bytes plus twice the digits of i. The 40000 numbers have 188890 digits, so
    // the text is 760000 + 377780 = 1137780 bytes, the figure on which the budgets in FAULT_CASES
    // rest.
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "KEY" + std::to_string(i) + "=value number " + std::to_string(i) + "\r\n";
    return text;
}

class FaultTable : public SeditFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, FileStaysAsItWas) {
    const FaultCase& c = GetParam();
    const std::string before = big_config();
    write_file("CONFIG.SYS", before);
    ::chmod(host("CONFIG.SYS").c_str(), 0640);
    // Copying the row leaves the table untouched and starts all the call counters at zero, after
    // the test's own file has been written.
    faults = c.faults;
    sedit::set_file_ops(&FAULTY_OPS);
    // The key is on the last line, so the whole file has to pass through the editor before the
    // edit. It is given in lower case and still has to find KEY39999.
    std::string command = std::string("sedit ") + c.flags + " D:\\ CONFIG.SYS key39999 new s";
    EXPECT_EQ(run(command), c.result);
    sedit::set_file_ops(nullptr);
    // This set is compared with the whole directory, so a forgotten temporary file fails the test.
    // After an error even a backup already made must be gone again.
    std::set<std::string> expected = {"CONFIG.SYS"};
    if (c.result == 0 && std::strchr(c.flags, 'q') == nullptr) expected.insert("CONFIG.000");
    EXPECT_EQ(names(), expected) << captured_err;
    if (c.result != 0) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing more than a megabyte of text,
        // as EXPECT_EQ would.
        EXPECT_TRUE(read_file("CONFIG.SYS") == before);
        EXPECT_NE(captured_err.find("Unknown error.\n"), std::string::npos);
    } else {
        std::string after = read_file("CONFIG.SYS");
        // The 18 characters of the old value give way to 3, so the result has 1137765 bytes; its
        // last line, with the key spelled as in the file, has 14.
        EXPECT_EQ(after.size(), before.size() - std::string("value number 39999").size() + 3);
        EXPECT_EQ(after.substr(after.size() - 14), "KEY39999=new\r\n");
        if (expected.count("CONFIG.000")) {
            EXPECT_TRUE(read_file("CONFIG.000") == before);
        }
    }
}

// A budget of 1137760 stops 5 bytes short of the 1137765 bytes of output, and 1137780 + 400000
// pays for a full backup copy and then part of the output. A linked backup writes no bytes, so
// there a budget of 0 already hits the output. Likewise the first fsync belongs to the backup when
// it is copied and to the output under -Cwq.
const FaultCase FAULT_CASES[] = {
    {"BackupWriteFails", {.write_budget = 0, .no_links = true}, "-Cw", sedit::SEDIT_BACKUP_FAILED},
    {"BackupWriteFailsHalfWay",
     {.write_budget = 300000, .no_links = true},
     "-Cw",
     sedit::SEDIT_BACKUP_FAILED},
    {"LinkedBackupThenOutputWriteFails", {.write_budget = 0}, "-Cw", -1},
    {"CopiedBackupThenOutputWriteFails",
     {.write_budget = 1137780 + 400000, .no_links = true},
     "-Cw",
     -1},
    {"OutputWriteFailsAtOnce", {.write_budget = 0}, "-Cwq", -1},
    {"OutputWriteFailsHalfWay", {.write_budget = 500000}, "-Cwq", -1},
    {"OutputWriteFailsAtTheEnd", {.write_budget = 1137760}, "-Cwq", -1},
    {"BackupFsyncFails",
     {.fail_fsync_call = 1, .no_links = true},
     "-Cw",
     sedit::SEDIT_BACKUP_FAILED},
    {"OutputFsyncFails", {.fail_fsync_call = 1}, "-Cwq", -1},
    {"OutputCloseFails", {.fail_close_call = 1}, "-Cwq", -1},
    {"RenameFails", {.fail_rename = true}, "-Cw", -1},
    {"FirstReadFails", {.fail_read_call = 1}, "-Cwq", -1},
    {"LaterReadFails", {.fail_read_call = 3}, "-Cwq", -1},
    {"ShortWritesAreContinued", {.write_chunk = 4093}, "-Cwq", 0},
    {"CopiedBackupWithShortWrites", {.write_chunk = 4093, .no_links = true}, "-Cw", 0},
};
INSTANTIATE_TEST_SUITE_P(Injected, FaultTable, ::testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using SeditSafety = SeditFixture;

// The run state's reset gives the editor a fresh state: the system calls and
// the console again, whatever a test installed.
TEST_F(SeditSafety, TheRunStateResetPutsTheSeamsBack) {
    write_file("CONFIG.SYS", "FILES=30\n");
    faults = Faults{};
    faults.fail_rename = true;
    sedit::set_file_ops(&FAULTY_OPS);
    sedit::editor_state_reset(); // what the run state's reset calls
    EXPECT_NE(&sedit::file_ops(), &FAULTY_OPS);
    // The reset also took away the output sink, so it is installed again for the messages to reach
    // captured_err.
    sedit::set_output_sink(&record_output);
    captured_err.clear();
    // fail_rename is still set here, so success shows that the run no longer goes through
    // FAULTY_OPS.
    EXPECT_EQ(run("sedit -Cwq D:\\ CONFIG.SYS files 40 s"), 0) << captured_err;
    EXPECT_EQ(read_file("CONFIG.SYS"), "FILES=40\n");
    faults = Faults{};
}

TEST_F(SeditSafety, WriteFailureMessageNamesTheCause) {
    write_file("T", "FILES=30\n");
    // The first write fails with ENOSPC, and the text for that error is what must follow the file
    // name in the message.
    faults = Faults{.write_budget = 0};
    sedit::set_file_ops(&FAULTY_OPS);
    EXPECT_EQ(run("sedit -Cwq D:\\ T files 40 s"), -1);
    EXPECT_EQ(captured_err,
              "sedit: cannot write .T.sedit-new: No space left on device\nUnknown error.\n");
}

// The handler is a plain function that receives only the code, so what it records has to be kept
// outside the test.
std::vector<int> critical_errors;
void record_critical(int code) {
    critical_errors.push_back(code);
}

TEST_F(SeditSafety, DiskErrorsReachTheCriticalErrorHandlerOnce) {
    write_file("T", "FILES=30\n");
    critical_errors.clear();
    pc::set_critical_error_handler(record_critical);
    faults = Faults{.fail_read_call = 1};
    sedit::set_file_ops(&FAULTY_OPS);
    EXPECT_EQ(run("sedit -Cwq D:\\ T files 40 s"), -1);
    sedit::set_file_ops(nullptr);
    // Comparing the whole vector checks the number of calls as well as the code: a second report
    // of the same error would fail here.
    EXPECT_EQ(critical_errors, std::vector<int>{pc::CRIT_GENERAL_FAILURE});

    // A drive with no disk, with and without its root named.
    for (const char* command : {"sedit -Cwq A:\\ T files 40 s", "sedit -Cwq A: T files 40 s"}) {
        // Emptied for each command, so that each must report its own error exactly once.
        critical_errors.clear();
        EXPECT_EQ(run(command), sedit::SEDIT_BAD_DIRECTORY) << command;
        EXPECT_EQ(critical_errors, std::vector<int>{pc::CRIT_NOT_READY}) << command;
    }
    pc::set_critical_error_handler(nullptr);
    EXPECT_EQ(read_file("T"), "FILES=30\n");
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640
    // becomes 0640.
    return st.st_mode & 07777;
}

TEST_F(SeditSafety, PermissionBitsKept) {
    // With 0444 the file itself cannot be opened for writing by an ordinary user. The edit still
    // works because a new file is renamed over it, which needs write permission on the directory
    // instead.
    for (mode_t mode : {0600, 0640, 0444, 0755}) {
        write_file("T", "FILES=30\n");
        ::chmod(host("T").c_str(), mode);
        EXPECT_EQ(run("sedit -Cw D:\\ T files 40 s"), 0) << captured_err;
        EXPECT_EQ(read_file("T"), "FILES=40\n");
        EXPECT_EQ(mode_of(host("T")), mode);
        EXPECT_EQ(mode_of(host("T.000")), mode); // the backup is no more readable than the file
        ::unlink(host("T.000").c_str());
    }
}

TEST_F(SeditSafety, BackupKeepsTheOldFileOrACopyOfIt) {
    write_file("T", "FILES=30\n");
    struct stat old_file {};
    ::stat(host("T").c_str(), &old_file);
    EXPECT_EQ(run("sedit -Cw D:\\ T files 40 s"), 0);
    struct stat backup {};
    ::stat(host("T.000").c_str(), &backup);
    // The same inode number means that the backup is a hard link made to the old file before a new
    // file took over the name T.
    EXPECT_EQ(backup.st_ino, old_file.st_ino); // the old file itself, never written
    EXPECT_EQ(read_file("T.000"), "FILES=30\n");

    // A file with another link is copied: the other link keeps its contents.
    ASSERT_EQ(::link(host("T").c_str(), host("OTHER").c_str()), 0);
    // T now has two names, so linking the backup would leave it sharing its contents with OTHER.
    // T.000 is taken from the first run, hence T.001 below.
    EXPECT_EQ(run("sedit -Cw D:\\ T files 50 s"), 0);
    EXPECT_EQ(read_file("T"), "FILES=50\n");
    EXPECT_EQ(read_file("T.001"), "FILES=40\n");
    EXPECT_EQ(read_file("OTHER"), "FILES=40\n");
    ::stat(host("T.001").c_str(), &backup);
    // A linked backup would still count 2 here, itself and OTHER; 1 proves that it is a copy.
    EXPECT_EQ(backup.st_nlink, 1u);
}

TEST_F(SeditSafety, EditedThroughLinkWhichStaysALink) {
    ::mkdir(host("real").c_str(), 0755);
    write_file("real/config.txt", "FILES=30\n");
    // The target is relative and is resolved from the directory that holds the link, so it works
    // without the test directory's full path.
    ASSERT_EQ(::symlink("real/config.txt", host("LINK.CFG").c_str()), 0);
    EXPECT_EQ(run("sedit -Cw D:\\ LINK.CFG files 40 s"), 0) << captured_err;
    struct stat st {};
    // lstat looks at the link itself. stat would follow it and report a regular file whether or
    // not the link had survived.
    ASSERT_EQ(::lstat(host("LINK.CFG").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file("real/config.txt"), "FILES=40\n");
    // The backup takes its name and its place from the link, not from the file in real.
    EXPECT_EQ(read_file("LINK.000"), "FILES=30\n");
    EXPECT_EQ(names(), (std::set<std::string>{"LINK.CFG", "LINK.000", "real"}));
}

TEST_F(SeditSafety, PlantedNumberedNamesAreNeverWritten) {
    write_file("victim", "precious\n");
    write_file("T", "FILES=30\n");
    ASSERT_EQ(::symlink("victim", host("T.000").c_str()), 0);
    // A check that follows links would find nothing here and take T.001 for a free name; writing
    // to it would then create the file nowhere, which the list of names below would show.
    ASSERT_EQ(::symlink("nowhere", host("T.001").c_str()), 0); // a dangling link
    EXPECT_EQ(run("sedit -Cw D:\\ T files 40 s"), 0) << captured_err;
    EXPECT_EQ(read_file("victim"), "precious\n");
    EXPECT_EQ(read_file("T.002"), "FILES=30\n");
    EXPECT_EQ(read_file("T"), "FILES=40\n");
    EXPECT_EQ(names(), (std::set<std::string>{"T", "T.000", "T.001", "T.002", "victim"}));
}

// Makes a directory refuse new names: no write permission, or for root (who
// may write anyway) the immutable flag. false when neither can be had.
bool lock_directory(const std::string& path, bool locked) {
    // Without write permission a directory accepts no new, renamed or removed names, while the
    // files in it can still be read.
    if (::geteuid() != 0) return ::chmod(path.c_str(), locked ? 0555 : 0755) == 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that only the immutable one changes. If reading fails,
    // ok stops the second call, which would otherwise clear all the other flags.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(SeditSafety, ReadOnlyDirectoryRefusesCleanly) {
    ::mkdir(host("ro").c_str(), 0755);
    write_file("ro/T", "FILES=30\n");
    if (!lock_directory(host("ro"), true)) GTEST_SKIP() << "cannot make a directory read-only here";
    // Undoes the lock on every way out of the test. A directory left locked could not be emptied
    // afterwards, not even by root while it is immutable.
    struct Unlock {
        std::string path;
        ~Unlock() { lock_directory(path, false); } // also when an assertion returns early
    } unlock{host("ro")};
    // With a backup wanted, that is the first new file to be refused, so the error is about the
    // backup. The q in the next command leaves it out, and the output is refused instead.
    EXPECT_EQ(run("sedit -Cw D:\\ro T files 40 s"), sedit::SEDIT_CANNOT_BACKUP);
    EXPECT_EQ(run("sedit -Cwq D:\\ro T files 40 s"), sedit::SEDIT_CANNOT_WRITE);
    EXPECT_EQ(run("sedit -Cq D:\\ro T files 40 s"), 0); // a dry run needs no new file
    EXPECT_EQ(read_file("ro/T"), "FILES=30\n");
    // ls -A also lists hidden names, so a count of 1 means that T is alone, with no temporary file
    // beside it.
    std::string command = "ls -A '" + host("ro") + "' | wc -l";
    FILE* p = ::popen(command.c_str(), "r");
    char count[16] = {};
    ASSERT_NE(std::fgets(count, sizeof count, p), nullptr);
    ::pclose(p);
    EXPECT_STREQ(count, "1\n");
}

TEST_F(SeditSafety, ConcurrentRunsLoseNoUpdate) {
    write_file("CONFIG.SYS", "FILES=30\n");
    // The 30 edits each add a key of their own, so an update overwritten by another process shows
    // up as a missing line.
    constexpr int CHILDREN = 6, EDITS = 5;
    pid_t pids[CHILDREN];
    for (int c = 0; c < CHILDREN; ++c) {
        pids[c] = ::fork();
        ASSERT_GE(pids[c], 0);
        // The child has to leave through _exit. Running on would repeat the rest of the test and
        // the fixture's teardown in a second process, while the parent still needs the directory.
        if (pids[c] == 0) {
            int failures = 0;
            for (int e = 0; e < EDITS; ++e) {
                std::string command = "sedit -Cwq D:\\ CONFIG.SYS K" + std::to_string(c) + "_" +
                                      std::to_string(e) + " v s";
                // At most 5 failures are counted, which fits into an exit status; the parent
                // accepts only 0.
                failures += run(command) != 0;
            }
            ::_exit(failures);
        }
    }
    // All children must have ended before the file is read, or edits still under way would look
    // lost.
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string after = read_file("CONFIG.SYS");
    for (int c = 0; c < CHILDREN; ++c)
        for (int e = 0; e < EDITS; ++e) {
            // The line end in front ties the match to the start of a line. It is there for every
            // key because the file begins with the FILES line.
            std::string line = "\nK" + std::to_string(c) + "_" + std::to_string(e) + "=v\n";
            EXPECT_NE(after.find(line), std::string::npos) << line;
        }
    EXPECT_EQ(names(), std::set<std::string>{"CONFIG.SYS"});
}

// Runs command in a child process, which ends after limit seconds at most;
// gives its result, or -2 when it had to be stopped.
int run_in_child(const std::string& command, unsigned limit = 10) {
    // The alarm set in the child ends it by signal if the command hangs, so the parent's wait is
    // bounded too.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(limit);
        ::_exit(sedit::sedit_command(command.c_str()) & 0xFF);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return -2;
    // An exit status carries 8 bits, so a result of -1 arrives as 255; going through signed char
    // makes it -1 again.
    return static_cast<signed char>(WEXITSTATUS(status));
}

TEST_F(SeditSafety, PipesAndDevicesRefusedWithoutWaiting) {
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here, so an editor that simply opened the file would hang.
    ASSERT_EQ(::mkfifo(host("FIFO.INI").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("FIFO.INI", host("LINK.INI").c_str()), 0);
    const char* commands[] = {
        "sedit -Iw D:\\ FIFO.INI a k 2 s",
        "sedit -Iwq D:\\ LINK.INI a k 2 s",
        "sedit -I D:\\ FIFO.INI a k 2 p",
    };
    // An ASSERT, because the run after the loop takes place in this process without an alarm and
    // may start only when the children have shown that nothing waits.
    for (const char* command : commands)
        ASSERT_EQ(run_in_child(command), sedit::SEDIT_CANNOT_READ) << command;
    EXPECT_EQ(run("sedit -Iw D:\\ FIFO.INI a k 2 s"), sedit::SEDIT_CANNOT_READ);
    EXPECT_EQ(captured_err, "sedit: cannot read FIFO.INI: not a regular file\nUnknown error.\n");
    EXPECT_EQ(names(), (std::set<std::string>{"FIFO.INI", "LINK.INI"}));
}

// ---- killed runs -------------------------------------------------------------

// Where the child kills itself: after so many bytes written, at an fsync, at
// the rename over the file.
struct KillCase {
    const char* name;
    long write_budget; // -1: no kill while writing
    int kill_at_fsync; // 1-based fsync call; 0 none
    bool kill_at_rename;
    bool no_links; // neither hard links nor O_TMPFILE (faults.no_links): hidden names are used
    const char* flags;
};
// The operations carry no test data of their own, so they read this global. It is filled before
// the fork, and the child works on its inherited copy.
KillCase kill_case;
// Counted in the child's memory only; the parent's counters are still 0 when it makes the second
// run.
long kill_written = 0;
int kill_fsyncs = 0;

ssize_t killing_write(int fd, const void* buf, std::size_t len) {
    if (kill_case.write_budget >= 0) {
        // Writes are cut into pieces so that the kill lands near the budget. With 500000 and large
        // writes, seven pieces make 458752 bytes; the eighth would reach 524288, so the process
        // dies before writing it.
        len = std::min<std::size_t>(len, 65536);
        // SIGKILL cannot be caught, so none of the editor's cleaning up runs, as in a power cut
        // for the process.
        if (kill_written + static_cast<long>(len) > kill_case.write_budget) ::raise(SIGKILL);
        kill_written += static_cast<long>(len);
    }
    return ::write(fd, buf, len);
}
int killing_fsync(int fd) {
    if (++kill_fsyncs == kill_case.kill_at_fsync) ::raise(SIGKILL);
    return ::fsync(fd);
}
int killing_rename(const char* from, const char* to) {
    // The kill comes before the rename, when the new file is complete but the old one still holds
    // the name.
    if (kill_case.kill_at_rename) ::raise(SIGKILL);
    return ::rename(from, to);
}
// Links and O_TMPFILE as faults.no_links says.
struct KillingOps : FaultyOps {
    ssize_t write(int fd, const void* buf, std::size_t len) const override {
        return killing_write(fd, buf, len);
    }
    int fsync(int fd) const override { return killing_fsync(fd); }
    int rename(const char* from, const char* to) const override { return killing_rename(from, to); }
};
KillingOps KILLING_OPS;

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

// NAME.nnn, the form of every backup.
bool looks_like_backup(const std::string& name) {
    // For CONFIG.000 the first dot is at 6 and the size is 6 + 4. CONFIG.SYS has the same shape
    // but no digits, and a hidden name has its dot at 0 and is too long.
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot > 8 || name.size() != dot + 4) return false;
    return std::all_of(name.begin() + static_cast<long>(dot) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

class KillTable : public SeditFixture, public ::testing::WithParamInterface<KillCase> {};

// After a kill at any moment the directory holds the old file and only
// complete backups; whatever else is left is hidden and goes with the next run.
TEST_P(KillTable, LeavesTheOldFileAndCompleteBackupsOnly) {
    const KillCase& c = GetParam();
    const std::string before = big_config();
    write_file("CONFIG.SYS", before);
    // With this name taken, a new backup has to use another number. Both would hold the same old
    // text, so one comparison serves for every backup found.
    write_file("CONFIG.000", before); // an older backup
    kill_case = c;
    faults = Faults{.no_links = c.no_links};
    kill_written = 0;
    kill_fsyncs = 0;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Installed in the child only; in the parent the same operations would kill the test
        // program.
        sedit::set_file_ops(&KILLING_OPS);
        ::_exit(run(std::string("sedit ") + c.flags + " D:\\ CONFIG.SYS key39999 new s") & 0xFF);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without this check a row whose kill point is not reached would pass as an ordinary run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";

    EXPECT_TRUE(read_file("CONFIG.SYS") == before);
    for (const std::string& name : names()) {
        if (name == "CONFIG.SYS") continue;
        if (looks_like_backup(name)) {
            EXPECT_TRUE(read_file(name) == before) << name << " is no complete backup";
        } else {
            // rfind with position 0 tests only the start of the name, so this asks whether it
            // begins with the prefix.
            EXPECT_EQ(name.rfind(".CONFIG.SYS.sedit-", 0), 0u) << name;
        }
    }
    // The next run finishes the job and leaves nothing hidden behind.
    kill_case = KillCase{};
    // KillCase{} leaves the budget at 0, which would kill the process at its first write; -1
    // switches that off.
    kill_case.write_budget = -1;
    // The same operations stay in use, now without a kill, so faults.no_links still holds and the
    // second run works under the conditions of the first.
    sedit::set_file_ops(&KILLING_OPS);
    EXPECT_EQ(run(std::string("sedit ") + c.flags + " D:\\ CONFIG.SYS key39999 new s"), 0)
        << captured_err;
    sedit::set_file_ops(nullptr);
    for (const std::string& name : names())
        EXPECT_TRUE(name == "CONFIG.SYS" || looks_like_backup(name)) << name;
    // The old last line is 29 bytes long, so this offset is where the edited line starts; the text
    // must then end after its 14 bytes.
    EXPECT_EQ(read_file("CONFIG.SYS").substr(before.size() - 29), "KEY39999=new\r\n");
}

// The budget of 1200000 lies past the 1137780 bytes of a backup copy, so the copy is complete and
// the kill falls into the output, while 500000 ends inside whichever file is written first.
// Killing at fsync 1 hits the copied backup when no_links is set and the output when the backup is
// a link.
const KillCase KILL_CASES[] = {
    {"WhileWritingTheOutput", 500000, 0, false, false, "-Cwq"},
    {"WhileWritingTheOutputUnderAHiddenName", 500000, 0, false, true, "-Cwq"},
    {"WhileCopyingTheBackup", 500000, 0, false, true, "-Cw"},
    {"AfterCopyingTheBackup", 1200000, 0, false, true, "-Cw"},
    {"AtTheBackupFsync", -1, 1, false, true, "-Cw"},
    {"AtTheOutputFsync", -1, 1, false, false, "-Cw"},
    {"AtTheRename", -1, 0, true, false, "-Cw"},
    {"AtTheRenameUnderAHiddenName", -1, 0, true, true, "-Cw"},
};
INSTANTIATE_TEST_SUITE_P(Killed, KillTable, ::testing::ValuesIn(KILL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- attributes --------------------------------------------------------------

std::string attribute(const std::string& path, const char* name) {
    char value[256];
    ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    // The length is passed on because the value has no terminating zero and an ACL contains zero
    // bytes.
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

// A POSIX access ACL in the kernel's form: owner rw, user 4242 r, group r,
// mask r, others nothing.
std::string access_acl() {
    // The fields fill 2 + 2 + 4 = 8 bytes without padding, so the array can be copied into the
    // attribute as it stands.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    // The kernel accepts the entries only in this order. Only the entry for a named user carries
    // an id; the others hold the undefined one.
    const Entry entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 4, 4242},       {0x04, 4, 0xFFFFFFFF},
        {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF},
    };
    std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return acl;
}

TEST_F(SeditSafety, ExtendedAttributesAndAclKept) {
    write_file("T", "FILES=30\n");
    const std::string path = host("T");
    if (::setxattr(path.c_str(), "user.origin", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
    const std::string acl = access_acl();
    bool has_acl =
        ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    // Read back from the file rather than taken from acl, so that the comparison uses the form in
    // which the kernel returns it.
    const std::string acl_before = attribute(path, "system.posix_acl_access");
    // Replaced with a linked backup, then with a copied one (a second link).
    EXPECT_EQ(run("sedit -Cw D:\\ T files 40 s"), 0) << captured_err;
    ASSERT_EQ(::link(path.c_str(), host("OTHER").c_str()), 0);
    EXPECT_EQ(run("sedit -Cw D:\\ T files 50 s"), 0) << captured_err;
    EXPECT_EQ(read_file("T"), "FILES=50\n");
    // T has been replaced twice, T.000 is the linked backup and T.001 the copied one, so every way
    // of making a file is checked.
    for (const char* name : {"T", "T.000", "T.001"}) {
        EXPECT_EQ(attribute(host(name), "user.origin"), "kept") << name;
        if (has_acl) {
            EXPECT_TRUE(attribute(host(name), "system.posix_acl_access") == acl_before) << name;
        }
    }
    if (has_acl) {
        EXPECT_EQ(mode_of(path) & 070, 040u); // the group bits show the ACL's mask
    }
}

// ---- lines come back byte for byte -----------------------------------------

TEST(SeditLines, CopiedLinesComeBackExactly) {
    // Lengths of 510, 511 and 512 lie on both sides of the line buffer's limit. The text with zero
    // bytes gives its length of 17, since a plain literal would end at the first of them. Ctrl-Z
    // must not end the text.
    const std::string inputs[] = {
        "",
        "no line end",
        "a\r\nb\nc\r\n\r\n\n",
        "lone\rcr\r",
        std::string("nul\0inside\nand\0\0\n", 17),
        std::string(510, 'x') + "\r\n" + std::string(511, 'y') + "\r\n" + std::string(512, 'z') +
            "\n" + std::string(1100, 'w'),
        std::string(511, 'q') + "\n\n",
        "\xEF\xBB\xBF[a]\r\n\x80\xFF\x1A rest after ctrl-z\r\n",
    };
    for (const std::string& input : inputs) {
        sedit::LineReader reader;
        sedit::LineWriter writer;
        std::string output;
        reader.attach_text(input);
        writer.attach_string(&output);
        sedit::Line line;
        // One Line object serves for all the lines, so nothing from a longer line may remain in a
        // shorter one. An empty input must produce no line at all.
        while (reader.read_line(line)) {
            writer.write_line(line);
        }
        EXPECT_TRUE(output == input) << input.size();
    }
}

TEST_F(SeditSafety, LongLinesKeptAndEditedWhole) {
    // At 708 characters this line is longer than the line buffer. It is not the one edited and has
    // to pass through unchanged.
    std::string long_line = "COMMENT=" + std::string(700, 'c') + "\n";
    write_file("T", "[a]\n" + long_line + "key=1\n");
    EXPECT_EQ(run("sedit -Iwq D:\\ T a key 2 s"), 0);
    EXPECT_EQ(read_file("T"), "[a]\n" + long_line + "key=2\n");

    // The line has 510 characters and still fits the buffer; adding the 7 of ;C:\WIN makes 517, so
    // the result has to grow past it.
    std::string path = "PATH " + std::string(505, 'd');
    write_file("B", path + "\n");
    EXPECT_EQ(run("sedit -Bwq D:\\ B path ;C:\\WIN r"), 0);
    EXPECT_EQ(read_file("B"), path + ";C:\\WIN\n");
    write_file("B", path + "\n");
    EXPECT_EQ(run("sedit -Bwq D:\\ B path x c"), 0);
    EXPECT_EQ(read_file("B"), "rem " + path + " \nx\n");
}

// A found line longer than the line buffer is edited as a whole: no piece of
// it is left behind as a line of its own or glued to the new text.
TEST_F(SeditSafety, FoundLongLineEditedWhole) {
    std::string tail = std::string(300, 't');
    // The line has 904 characters, and the tail begins at 604, well past the line buffer, so an
    // edit that saw only the first piece would leave the tail behind.
    std::string long_key = "KEY=" + std::string(600, 'v') + tail;
    struct {
        const char* action;
        std::string after;
    } cases[] = {
        {"s", "[a]\r\nKEY=2\r\nz=1\r\n"},
        {"c", "[a]\r\n; " + long_key + " \r\nKEY=2\r\nz=1\r\n"},
        {"r", "[a]\r\n" + long_key + " 2\r\nz=1\r\n"},
        {"disable", "[a]\r\n; " + long_key + "\r\nz=1\r\n"},
        {"erase", "[a]\r\nz=1\r\n"},
        {"display", "[a]\r\n" + long_key + "\r\nz=1\r\n"},
    };
    for (const auto& c : cases) {
        write_file("T", "[a]\r\n" + long_key + "\r\nz=1\r\n");
        // Emptied before each action, so after the loop it holds only the output of the last one.
        // display therefore has to stay at the end of the table.
        captured_out.clear();
        EXPECT_EQ(run(std::string("sedit -Iwq D:\\ T a key 2 ") + c.action), 0) << c.action;
        EXPECT_EQ(read_file("T"), c.after) << c.action;
    }
    EXPECT_EQ(captured_out, long_key + "\n"); // display shows the whole line
    // A value already in the part past the buffer is already there.
    write_file("T", "[a]\n" + long_key + "\n");
    // The value is found only by searching all 904 characters; a search of the first piece alone
    // would add it a second time.
    EXPECT_EQ(run("sedit -Iwq D:\\ T a key " + tail + " r"), 0);
    EXPECT_EQ(read_file("T"), "[a]\n" + long_key + "\n");
    // The last line, without a line end, stays without one.
    write_file("T", "[a]\n" + long_key);
    EXPECT_EQ(run("sedit -Iwq D:\\ T a key 2 s"), 0);
    EXPECT_EQ(read_file("T"), "[a]\nKEY=2");
    // A line of exactly the buffer's length and its line end.
    std::string exact = "KEY=" + std::string(507, 'v');
    // The 511 characters fill the buffer, so the line end comes after a full piece. It must go
    // with the replaced line and not stay behind as an empty one.
    write_file("T", "[a]\n" + exact + "\nz=1\n");
    EXPECT_EQ(run("sedit -Iwq D:\\ T a key 2 s"), 0);
    EXPECT_EQ(read_file("T"), "[a]\nKEY=2\nz=1\n");
}

} // namespace
} // namespace sedit_test

namespace sedit_test {
namespace {

// The section search passes lines through in bulk; it must stop at exactly
// the lines that reading them one by one would test, whatever the blocks.
TEST(SeditLines, PassingLinesAgreesWithReadingThem) {
    // Brackets stand right at and just past the line buffer's limit, after blanks, after other
    // text and after a zero byte. One input has none, so everything in it must be passed through.
    const std::string inputs[] = {
        "a\n[b]\n  [c]\n x[d]\n\t\r[e]\r\n;[f]\n[g]",
        std::string(509, 'x') + "[1]\n" + std::string(510, 'x') + "[2]\n" + std::string(511, 'x') +
            "[3]\n" + std::string(512, ' ') + "[4]\n",
        std::string(511, ' ') + "[z]\n" + std::string(600, ' ') + "[q]\n" + std::string(1022, 'y') +
            "[w]\n",
        std::string("\0[x]\n [y]\n", 10) + "abc\n[x]",
        "no brackets at all\nstill none\n",
    };
    // The test that decides whether a line could start a section: its first character after the
    // blanks is a bracket.
    auto candidate = [](const sedit::Line& line) {
        return *text::skip_space(line.text.c_str()) == '[';
    };
    for (const std::string& input : inputs) {
        // Blocks of 3 and 7 bytes split nearly every line, 511 and 512 meet the line buffer's
        // limit, and 262144 takes each input in one read.
        for (std::size_t block : {3u, 7u, 64u, 511u, 512u, 1000u, 262144u}) {
            FILE* f = std::tmpfile();
            ASSERT_NE(f, nullptr);
            // Written through the descriptor, not the stdio stream, because the readers use the
            // descriptor and would not see bytes waiting in the stream's buffer.
            ASSERT_EQ(::write(fileno(f), input.data(), input.size()),
                      static_cast<ssize_t>(input.size()));
            sedit::Line line;

            std::set<std::size_t> expected;
            ::lseek(fileno(f), 0, SEEK_SET);
            sedit::LineReader slow(block);
            slow.attach(fileno(f));
            // Adds up the bytes each line took in the input. A carriage return is counted
            // separately through had_cr, so the offsets can be compared with positions in the
            // output below.
            for (std::size_t offset = 0; slow.read_line(line);
                 offset += line.length() + line.had_cr)
                if (candidate(line)) expected.insert(offset);

            std::set<std::size_t> seen;
            std::string output;
            ::lseek(fileno(f), 0, SEEK_SET);
            sedit::LineReader fast(block);
            sedit::LineWriter writer;
            fast.attach(fileno(f));
            writer.attach_string(&output);
            for (;;) {
                fast.pass_lines_not_starting_with('[', writer);
                // Everything before this point has been copied to output, so its size is also the
                // offset in the input of the line read next.
                std::size_t offset = output.size();
                if (!fast.read_line(line)) break;
                // The bulk pass may stop at a line that is no candidate. Such a line is not
                // recorded, but it is still written, so that the output stays complete.
                if (candidate(line)) seen.insert(offset);
                writer.write_line(line);
            }
            std::fclose(f);
            EXPECT_TRUE(output == input) << "block " << block;
            // An offset missing from seen is a possible section header that the bulk pass skipped,
            // even when the copied text itself is complete.
            EXPECT_EQ(seen, expected) << "block " << block;
        }
    }
}

} // namespace
} // namespace sedit_test
