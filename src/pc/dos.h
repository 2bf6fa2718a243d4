// DOS file services of the virtual PC: drives, current directories, DOS paths
// translated to host paths, stat, text-mode reading, directories, date and time.
//
// Drive letters map to host directories (by default C: is the host root, A:
// and B: are drives without a disk). Each drive has its own current directory.
// A DOS path uses backslashes ('/' is accepted too); a name that does not exist
// with its exact letter case is looked up without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pc {

constexpr std::size_t PATH_SIZE = 260;

// DOS critical-error numbers (low four bits of the code given to the handler).
enum CriticalError : int {
    CRIT_WRITE_PROTECTED = 0,
    CRIT_INVALID_DRIVE = 1,
    CRIT_NOT_READY = 2,
    CRIT_BAD_COMMAND = 3,
    CRIT_GENERAL_FAILURE = 0x0C,
};

// The installed critical-error handler; DOS services call it where DOS would,
// then fail the operation. nullptr removes it.
using CriticalErrorHandler = void (*)(int error_code);
void set_critical_error_handler(CriticalErrorHandler handler);

// Resets the drive table from the environment and every current directory.
void dos_reset();

// Drives are numbered A = 1.
int dos_current_drive();
int dos_set_drive(int drive);                 // 0, or -1 for no such drive
// "C:\TOOLS" form (root: "C:\"); 0 or -1.
int dos_getcwd(char* buf, std::size_t size);
// Current directory of a drive without the drive and leading backslash ("TOOLS"); 0 or -1.
int dos_get_drive_dir(int drive, char* buf, std::size_t size);
int dos_chdir(const char* dos_path);          // 0 or -1

// DOS path to host path. 0 on success, -1 when the drive has no host
// directory or no disk. Missing final components are kept as written.
int dos_to_host(const char* dos_path, char* host, std::size_t host_size);

enum DosFileKind : int { DOS_MISSING = 0, DOS_FILE = 1, DOS_DIRECTORY = 2, DOS_DEVICE = 3 };
struct DosStat {
    DosFileKind kind;
    std::int64_t size;
    bool read_only;
};
int dos_stat(const char* dos_path, DosStat* out); // 0 or -1 (kind DOS_MISSING)

int dos_mkdir(const char* dos_path);              // 0 or -1
// Free bytes on a drive (0 = current), or -1.
std::int64_t dos_free_space(int drive);

// Reads a file as DOS text mode does: CR before LF dropped, Ctrl-Z ends the file.
class DosTextReader {
  public:
    DosTextReader() = default;
    ~DosTextReader();
    DosTextReader(const DosTextReader&) = delete;
    DosTextReader& operator=(const DosTextReader&) = delete;

    int open(const char* dos_path);               // 0 or -1
    // As fgets: at most n - 1 characters up to and including a line feed,
    // then a NUL. Gives the number of characters stored; 0 at the end.
    std::size_t read_line(char* buf, std::size_t n);
    void close();

  private:
    int fd_ = -1;
    bool ended_ = false;
    bool pending_cr_ = false;
    unsigned char buf_[16384];
    std::size_t pos_ = 0, len_ = 0;
    int next_byte();
};

struct DosDate {
    int year, month, day, day_of_week;
};
struct DosTime {
    int hour, minute, second, hundredths;
};
DosDate dos_get_date();
DosTime dos_get_time();

} // namespace pc
