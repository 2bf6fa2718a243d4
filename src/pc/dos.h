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
#include <string>
#include <vector>

namespace pc {

constexpr std::size_t PATH_SIZE = 260;
// Host paths can be longer than DOS paths: the drive's host directory comes first.
constexpr std::size_t HOST_PATH_SIZE = 4096;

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
// Raises the critical error a failed host call's errno stands for, if any:
// EROFS write-protected, EIO general failure, ENOMEDIUM not ready.
// For code that makes host calls on paths from dos_to_host itself.
void dos_report_host_error(int host_errno);

// Resets the drive table from the environment and every current directory,
// and removes the critical-error handler.
//
// MENU_DRIVE_A .. MENU_DRIVE_Z name the host directory of a drive; an empty
// value makes a drive with no disk. Without settings C: is the host root and
// A: and B: have no disk. The current drive and its directory follow the
// host working directory when a drive contains it, else C:\ (or the first
// drive with a disk).
//
// Critical errors are raised as DOS raises them: a drive with no disk (or
// whose host directory is missing) gives CRIT_NOT_READY, a read-only file
// system on a write gives CRIT_WRITE_PROTECTED, an I/O error
// CRIT_GENERAL_FAILURE. A drive letter without a drive is an ordinary
// failure ("invalid drive" is an error code in DOS, not a critical error).
void dos_reset();

// Drives are numbered A = 1.
int dos_current_drive();
int dos_set_drive(int drive); // 0, or -1 for no such drive
// "C:\TOOLS" form (root: "C:\"); 0 or -1.
int dos_getcwd(char* buf, std::size_t size);
// Current directory of a drive without the drive and leading backslash ("TOOLS"); 0 or -1.
int dos_get_drive_dir(int drive, char* buf, std::size_t size);
int dos_chdir(const char* dos_path); // 0 or -1
// Goes back to a directory dos_getcwd gave ("D:\DIR"): its drive becomes
// current and the directory current on it. 0, or -1 when saved is empty or
// either step fails.
int dos_return_to(const char* saved);

// DOS path to host path. 0 on success, -1 when the drive has no host
// directory or no disk, or host_size is too small. Missing final components
// are kept as written. Device names give their host device ("nul" is
// /dev/null, "con" /dev/tty, the others /dev/null).
int dos_to_host(const char* dos_path, char* host, std::size_t host_size);
// Host path to DOS path (such as C:\TOOLS\MENU): the innermost drive whose host
// directory holds it. 0, or -1 when no drive holds it or size is too small.
int dos_from_host(const char* host_path, char* dos, std::size_t size);
// As dos_to_host for a file about to be created or replaced: the parent
// directory must exist; an existing name of another letter case is reused.
int dos_resolve_for_create(const char* dos_path, char* host, std::size_t host_size);
// Host directory of the current drive's current directory; 0 or -1.
int dos_host_cwd(char* host, std::size_t host_size);

// open(2) of a DOS path (O_CREAT goes through dos_resolve_for_create).
// Gives a host descriptor (close-on-exec) or -1, after raising the
// critical error a write-protected disk or an I/O error calls for. A
// directory, or a name written with a separator at its end, does not open.
int dos_open_host(const char* dos_path, int flags, int mode = 0666);
// fopen(3) of a DOS path through dos_open_host. mode as for fopen ("r", "w",
// "a", with '+', 'b' and 't' accepted; text and binary are the same on the
// host). nullptr on failure.
std::FILE* dos_fopen(const char* dos_path, const char* mode);
// rename(2) and unlink(2) of DOS paths, with the same error mapping; 0 or -1.
// As in DOS, a rename onto a name that exists fails (EEXIST) unless the name
// is another spelling of the same file.
int dos_rename(const char* from_dos_path, const char* to_dos_path);
int dos_remove(const char* dos_path);

// DOS_OTHER: a host object DOS has no kind for (pipe, socket, block device).
enum DosFileKind : int {
    DOS_MISSING = 0,
    DOS_FILE = 1,
    DOS_DIRECTORY = 2,
    DOS_DEVICE = 3,
    DOS_OTHER = 4,
};
struct DosStat {
    DosFileKind kind;
    std::int64_t size;
    bool read_only;
};
int dos_stat(const char* dos_path, DosStat* out); // 0 or -1 (kind DOS_MISSING)

int dos_mkdir(const char* dos_path); // 0 or -1
// Free bytes on a drive (0 = current), or -1.
std::int64_t dos_free_space(int drive);

// The host folders found while the files of one load are opened (a
// definition file and its includes): a DOS folder is looked up on the host
// once (and read only when a name in it differs in case from its host name),
// so a further file of it costs one lookup of its own name. It is kept only
// for one load: folders may change afterwards.
struct DosFolderCache {
    struct Folder {
        int drive;
        std::string key;  // the folder's DOS names below the root, folded, '\' between
        std::string host; // its host path
    };
    std::vector<Folder> folders;
    std::vector<int> ready_drives; // drives whose host directory was there
};

// A regular file opened to be read whole (open, then one fstat): its host
// descriptor, or -1 when the name gives no regular file (missing, a
// directory, a device). *size receives its size. cache, when given, keeps
// the folders found for the next files of the same load.
int dos_open_whole(const char* dos_path, std::int64_t* size, DosFolderCache* cache = nullptr);
// Reads up to n bytes of an open file into buf, to its end; a read error ends
// the data, reported as other host errors are. Gives the number read.
std::size_t dos_read_whole(int fd, char* buf, std::size_t n);
void dos_close_whole(int fd);

// Reads a file as DOS text mode does: CR before LF dropped, Ctrl-Z ends the file.
class DosTextReader {
  public:
    DosTextReader() = default;
    ~DosTextReader();
    DosTextReader(const DosTextReader&) = delete;
    DosTextReader& operator=(const DosTextReader&) = delete;

    int open(const char* dos_path); // 0 or -1
    // As fgets: at most n - 1 characters up to and including a line feed,
    // then a NUL. Gives the number of characters stored; 0 at the end.
    std::size_t read_line(char* buf, std::size_t n);
    void close();

  private:
    int fd_ = -1;
    bool ended_ = false;   // Ctrl-Z, the end of the file or a read error was met
    int pushed_back_ = -1; // a byte read ahead after a CR
    unsigned char buf_[16384];
    std::size_t pos_ = 0, len_ = 0;
    int next_byte(); // the next raw byte, or -1 at the end
};

// Host local time. year is the full year, month 1-12, day_of_week 0 = Sunday.
struct DosDate {
    int year, month, day, day_of_week;
};
struct DosTime {
    int hour, minute, second, hundredths;
};
DosDate dos_get_date();
DosTime dos_get_time();

} // namespace pc
