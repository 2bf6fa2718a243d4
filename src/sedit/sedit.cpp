// sedit command line and file handling: the word splitting, the request, the
// drive and directory, the backup, the output file and the replacement.
//
// A run with -w never puts the file at risk: the output is a new file created
// exclusively next to the file, written, flushed and fsync'ed, given the
// file's permission bits and owner, and only then renamed over the file in one
// atomic step (followed by an fsync of the directory). A kernel lock on the
// file is held from reading it to replacing it, so two runs on the same file
// never lose an update. Any failure removes what the run created and leaves
// the file as it was.
#include "sedit/sedit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/dos.h"
#include "sedit/file_io.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"

namespace sedit {

namespace {

constexpr const char* USAGE =
    "sedit [-dnqw] -{I,B,C} path file [section] keyword[=[+]name] value action\n";
constexpr const char* USAGE_STDOUT_NOTE =
    "action p writes the found line to standard output (no receive address is needed)\n";

struct RunState {
    SeditRequest request;
    std::string command;                          // the split command text
    std::array<char*, SEDIT_MAX_WORDS + 1> words; // pointers into command
};

RunState state;
ReceiveMode current_receive_mode = RECEIVE_MEMORY;
OutputHook output_hook = nullptr;

// error comes from a host call of this file; the DOS services raise their own
// critical errors, so raise is false after one of them.
void error_text(const char* what, const char* name, int error, bool raise = true) {
    if (raise) pc::dos_report_host_error(error);
    print_out(pc::CONSOLE_STDERR, "sedit: %s %s: %s\n", what, name, std::strerror(error));
}

void progress(const char* format, const char* a, const char* b = "") {
    if (request().show_progress) print_out(pc::CONSOLE_STDOUT, format, a, b);
}

// ---- argument parsing -------------------------------------------------------

// One flag letter; false for a letter not in the list.
bool apply_flag(SeditRequest& req, char letter) {
    switch (letter) {
    case 'I': req.kind = KIND_INI; return true;
    case 'B': req.kind = KIND_BATCH; return true;
    case 'C': req.kind = KIND_CONFIG; return true;
    case 'a': req.edit_mark = true; return true;
    case 'd': req.show_progress = true; return true;
    case 'n': req.check_changes = true; return true;
    case 'q': req.no_backup = true; return true;
    case 'w': req.write_back = true; return true;
    default: return false;
    }
}

// The next empty positional field for the kind known so far, or nullptr
// (no kind yet: words after file are ignored; all full: an extra word).
const char** next_field(SeditRequest& req, bool* ignore) {
    *ignore = false;
    if (!req.path) return &req.path;
    if (!req.file) return &req.file;
    if (req.kind == KIND_NONE) {
        *ignore = true;
        return nullptr;
    }
    const char** ini[] = {&req.section, &req.keyword, &req.value, &req.action,
                          &req.receive_address};
    const char** other[] = {&req.keyword, &req.value, &req.action, &req.receive_address};
    if (req.kind == KIND_INI) {
        for (const char** f : ini)
            if (!*f) return f;
    } else {
        for (const char** f : other)
            if (!*f) return f;
    }
    return nullptr;
}

// ---- numbered files ---------------------------------------------------------

struct NumberedFile {
    char name[pc::PATH_SIZE]; // as shown to the user (NAME.nnn)
    char host[PATH_MAX];      // host path
    int fd = -1;
    bool created = false;
};

// Creates NAME.nnn exclusively from NAME.000 on, never over an existing file
// or link: opened with O_EXCL, or, with link_from, made a hard link to that
// file. DOS naming (file in the current DOS directory) or, with host_dir, host
// naming in that directory. 0; -1 with errno, and *none_free when every
// number is taken.
int create_numbered(const char* file, const char* host_dir, NumberedFile& out, bool* none_free,
                    const char* link_from = nullptr) {
    *none_free = false;
    for (int n = 0; n <= 999; ++n) {
        numbered_name(file, n, out.name, sizeof out.name);
        if (host_dir) {
            int len = std::snprintf(out.host, sizeof out.host, "%s/%s", host_dir, out.name);
            if (len < 0 || static_cast<std::size_t>(len) >= sizeof out.host) {
                errno = ENAMETOOLONG;
                return -1;
            }
        } else if (pc::dos_to_host(out.name, out.host, sizeof out.host) != 0) {
            errno = ENOENT;
            return -1;
        }
        if (link_from) {
            if (file_ops().link(link_from, out.host) == 0) {
                out.created = true;
                return 0;
            }
        } else {
            int fd = ::open(out.host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                out.fd = fd;
                out.created = true;
                return 0;
            }
        }
        if (errno != EEXIST) return -1;
    }
    *none_free = true;
    return -1;
}

// ---- the file job -----------------------------------------------------------

// Everything one run opens and creates; whatever is still marked at the end
// is closed and removed.
struct FileJob {
    char host[PATH_MAX];   // the file as named
    char target[PATH_MAX]; // the file actually edited (links resolved)
    bool through_link = false;
    int source_fd = -1;
    struct stat source_stat {};
    NumberedFile backup;
    NumberedFile output;
    LineReader reader;
    LineWriter writer;

    FileJob() = default;
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;
    ~FileJob() {
        discard(output);
        discard(backup);
        if (source_fd >= 0) ::close(source_fd); // also releases the lock
    }
    static void discard(NumberedFile& f) {
        if (f.fd >= 0) ::close(f.fd);
        f.fd = -1;
        if (f.created) ::unlink(f.host);
        f.created = false;
    }
};

// Opens the file to edit; with lock, holds an exclusive lock on it and makes
// sure the path still names the locked file. 0 or SEDIT_CANNOT_READ.
int open_source(FileJob& job, const char* file, bool lock) {
    if (pc::dos_to_host(file, job.host, sizeof job.host) != 0) {
        error_text("cannot read", file, ENOENT);
        return SEDIT_CANNOT_READ;
    }
    struct stat link_stat {};
    job.through_link = ::lstat(job.host, &link_stat) == 0 && S_ISLNK(link_stat.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!::realpath(job.host, job.target)) {
            error_text("cannot read", file, errno);
            return SEDIT_CANNOT_READ;
        }
        int fd = ::open(job.target, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error_text("cannot read", file, errno);
            return SEDIT_CANNOT_READ;
        }
        job.source_fd = fd;
        if (::fstat(fd, &job.source_stat) != 0 || !S_ISREG(job.source_stat.st_mode)) {
            error_text("cannot read", file, S_ISDIR(job.source_stat.st_mode) ? EISDIR : EINVAL);
            return SEDIT_CANNOT_READ;
        }
        if (!lock) return 0;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_text("cannot lock", file, errno);
                return SEDIT_CANNOT_READ;
            }
        }
        // Another run may have replaced the file while this one waited.
        char again[PATH_MAX];
        struct stat now {};
        if (::realpath(job.host, again) && std::strcmp(again, job.target) == 0 &&
            ::stat(job.target, &now) == 0 && now.st_dev == job.source_stat.st_dev &&
            now.st_ino == job.source_stat.st_ino) {
            ::fstat(fd, &job.source_stat);
            return 0;
        }
        ::close(fd);
        job.source_fd = -1;
    }
    error_text("cannot lock", file, EAGAIN);
    return SEDIT_CANNOT_READ;
}

int rewind_source(FileJob& job) {
    if (::lseek(job.source_fd, 0, SEEK_SET) != 0) return -1;
    job.reader.attach(job.source_fd);
    return 0;
}

// Gives a finished file the owner (where allowed) and permission bits of the
// file it copies or replaces, then flushes it to disk and closes it.
int finish_file(FileJob& job, NumberedFile& f) {
    if (::fchown(f.fd, job.source_stat.st_uid, job.source_stat.st_gid) != 0 && errno != EPERM)
        return -1;
    // Where the file system keeps no permission bits the file stays private (0600).
    if (::fchmod(f.fd, job.source_stat.st_mode & 07777) != 0 && errno != EPERM &&
        errno != EOPNOTSUPP)
        return -1;
    if (file_ops().fsync(f.fd) != 0) return -1;
    int fd = f.fd;
    f.fd = -1;
    return file_ops().close(fd);
}

// Flushes the directory that holds path, so that a rename in it is durable.
int sync_directory(const char* path) {
    std::string dir(path);
    std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = file_ops().fsync(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

std::string directory_of(const char* path) {
    std::string dir(path);
    std::size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
}

const char* base_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Reports that NAME.000 to NAME.999 all exist (f holds the last name tried).
int no_free_name(const NumberedFile& f) {
    print_out(pc::CONSOLE_STDERR, "sedit: every name up to %s is taken\n", f.name);
    return SEDIT_NO_BACKUP_NAME;
}

// The backup of the file. The file itself is never written (the run
// renames a new file over it), so a hard link keeps its contents, owner,
// permission bits and times at no cost. A file with further links, or on a
// file system without links, is copied instead. 0 or a code.
int make_backup(FileJob& job, const SeditRequest& req) {
    bool none_free = false;
    progress("Source file: %s\n", req.file);
    if (job.source_stat.st_nlink == 1 &&
        create_numbered(req.file, nullptr, job.backup, &none_free, job.target) == 0) {
        progress("Backup file: %s\n", job.backup.name);
        return 0;
    }
    if (none_free) return no_free_name(job.backup);
    if (create_numbered(req.file, nullptr, job.backup, &none_free) != 0) {
        if (none_free) return no_free_name(job.backup);
        error_text("cannot create", job.backup.name, errno);
        return SEDIT_CANNOT_BACKUP;
    }
    progress("Backup file: %s\n", job.backup.name);
    int rc = rewind_source(job);
    job.writer.attach(job.backup.fd);
    if (rc == 0) rc = copy_lines(job.reader, job.writer);
    if (rc == 0) rc = job.writer.flush();
    if (rc != 0) errno = job.writer.failed() ? job.writer.error() : job.reader.error();
    if (rc == 0) rc = finish_file(job, job.backup);
    if (rc != 0) {
        error_text("cannot write", job.backup.name, errno);
        return SEDIT_BACKUP_FAILED;
    }
    return 0; // still marked for removal: it stays only when the run succeeds
}

// The output file (or the discarding sink of a dry run). 0 or a code.
int open_output(FileJob& job, const SeditRequest& req) {
    if (!req.write_back) {
        job.writer.attach_sink();
        progress("Output file: %s\n", "nul");
        return 0;
    }
    bool none_free = false;
    std::string dir = directory_of(job.target);
    // Through a link, the output goes next to the file the link names, so that
    // the rename replaces that file and the link stays a link.
    int rc = job.through_link
                 ? create_numbered(base_name_of(job.target), dir.c_str(), job.output, &none_free)
                 : create_numbered(req.file, nullptr, job.output, &none_free);
    if (rc != 0) {
        if (none_free) {
            no_free_name(job.output);
            return SEDIT_NO_OUTPUT_NAME;
        }
        error_text("cannot create", job.output.name, errno);
        return SEDIT_CANNOT_WRITE;
    }
    progress("Output file: %s\n", job.output.name);
    job.writer.attach(job.output.fd);
    return 0;
}

// A batch or CONFIG 'm' whose command is missing puts value first.
int insert_at_top(FileJob& job, const SeditRequest& req) {
    progress("Inserting command: %s\n", req.value);
    if (rewind_source(job) != 0) return -1;
    if (job.output.fd >= 0 &&
        (::ftruncate(job.output.fd, 0) != 0 || ::lseek(job.output.fd, 0, SEEK_SET) != 0))
        return -1;
    job.writer.restart();
    if (job.reader.skip_bom()) job.writer.write_bom();
    job.writer.set_crlf(job.reader.crlf());
    if (req.edit_mark) write_edit_mark(job.writer);
    job.writer.write_text(std::string(req.value) + "\n");
    return copy_lines(job.reader, job.writer);
}

// Rereads the file and the output: 1 when they are the same, 0 when not, -1
// when one of them cannot be read.
int compare_output(FileJob& job) {
    LineReader output_reader;
    if (rewind_source(job) != 0 || ::lseek(job.output.fd, 0, SEEK_SET) != 0) return -1;
    output_reader.attach(job.output.fd);
    int same = same_lines(job.reader, output_reader);
    if (job.reader.failed() || output_reader.failed()) return -1;
    return same;
}

void remove_unchanged(FileJob& job, const SeditRequest& req) {
    progress("No changes, removing %s file: %s\n", "output", job.output.name);
    FileJob::discard(job.output);
    if (!req.no_backup) {
        progress("No changes, removing %s file: %s\n", "backup", job.backup.name);
        FileJob::discard(job.backup);
    }
}

// The output replaces the file in one atomic rename. 0 or -1.
int replace_file(FileJob& job) {
    if (finish_file(job, job.output) != 0) {
        error_text("cannot write", job.output.name, errno);
        return -1;
    }
    if (file_ops().rename(job.output.host, job.target) != 0) {
        error_text("cannot replace", job.target, errno);
        return -1;
    }
    job.output.created = false;
    if (sync_directory(job.target) != 0 ||
        (job.through_link && job.backup.created && sync_directory(job.backup.host) != 0))
        error_text("warning: cannot flush the directory of", job.target, errno);
    return 0;
}

// Everything done in the file's directory: backup, output, edit and replacement.
// Gives the result.
int edit_in_directory(const SeditRequest& req) {
    FileJob job;
    bool backup_wanted = req.write_back && !req.no_backup;
    if (backup_wanted) {
        char name[pc::PATH_SIZE];
        if (!make_numbered_name(req.file, name, sizeof name)) {
            print_out(pc::CONSOLE_STDERR, "sedit: every name up to %s is taken\n", name);
            return SEDIT_NO_BACKUP_NAME;
        }
    }
    if (int rc = open_source(job, req.file, req.write_back); rc != 0) return rc;
    if (backup_wanted)
        if (int rc = make_backup(job, req); rc != 0) return rc;
    if (rewind_source(job) != 0) {
        error_text("cannot read", req.file, errno);
        return SEDIT_CANNOT_READ;
    }
    if (int rc = open_output(job, req); rc != 0) return rc;

    int result = edit_file(job.reader, job.writer, req.kind);
    if (result == 1 && req.kind != KIND_INI && text::upper_case(req.action[0]) == 'M')
        result = insert_at_top(job, req) == 0 ? 1 : -1;
    if (job.writer.flush() != 0 || job.reader.failed()) result = -1;
    if (result == -1) {
        int error = job.reader.failed() ? job.reader.error() : job.writer.error();
        if (job.reader.failed())
            error_text("cannot read", req.file, error ? error : EIO);
        else
            error_text("cannot write", req.write_back ? job.output.name : "nul",
                       error ? error : EIO);
        return -1; // the job removes the output and the backup
    }
    if (!req.write_back) return result;

    if (req.check_changes) {
        int same = compare_output(job);
        if (same < 0) {
            error_text("cannot read", job.output.name, errno ? errno : EIO);
            return -1;
        }
        if (same == 1) {
            remove_unchanged(job, req);
            return 1;
        }
    }
    if (replace_file(job) != 0) return -1;
    job.backup.created = false; // the backup stays
    return 0;
}

} // namespace

SeditRequest& request() {
    return state.request;
}

ReceiveMode receive_mode() {
    return current_receive_mode;
}

void set_output_hook(OutputHook hook) {
    output_hook = hook;
}

void write_out(int stream, const char* data, std::size_t len) {
    if (output_hook)
        output_hook(stream, data, len);
    else
        pc::console_write(stream, data, len);
}

void print_out(int stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        write_out(stream, small, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    write_out(stream, big.data(), static_cast<std::size_t>(n));
}
void set_receive_mode(ReceiveMode mode) {
    current_receive_mode = mode;
}

void sedit_reset() {
    state.request = SeditRequest{};
    current_receive_mode = RECEIVE_MEMORY;
    state.command.clear();
    state.command.shrink_to_fit();
    state.words.fill(nullptr);
}

int sedit_fail(int code) {
    print_out(pc::CONSOLE_STDERR, "Unknown error.\n");
    return code;
}

int sedit_command(const char* command_text) {
    sedit_reset();
    state.command = command_text ? command_text : "";
    char* p = state.command.data();
    int count = 0;
    for (;;) {
        p = text::skip_space(p);
        if (*p == '\0') break;
        bool quoted = *p == '"';
        char* start = quoted ? p + 1 : p;
        char* end = quoted ? std::strchr(start, '"') : text::skip_to_space(p);
        if (!end) end = start + std::strlen(start);
        if (count == SEDIT_MAX_WORDS) {
            // The word list is full: a word would be lost, so refuse the command.
            write_out(pc::CONSOLE_STDERR, start, static_cast<std::size_t>(end - start));
            return sedit_fail(SEDIT_BAD_ARGUMENT);
        }
        state.words[static_cast<std::size_t>(count++)] = start;
        p = end;
        if (*p != '\0') *p++ = '\0';
    }
    return sedit_main(count, state.words.data());
}

int sedit_parse_arguments(int word_count, char** words) {
    SeditRequest& req = request();
    for (int i = 1; i < word_count; ++i) {
        const char* word = words[i];
        if (word[0] == '-') {
            for (const char* f = word + 1; *f != '\0'; ++f) {
                if (!apply_flag(req, *f)) {
                    print_out(pc::CONSOLE_STDERR, "%c in %s: ", *f, word);
                    return SEDIT_BAD_ARGUMENT;
                }
            }
            continue;
        }
        bool ignore = false;
        const char** field = next_field(req, &ignore);
        if (ignore) continue;
        if (!field) {
            print_out(pc::CONSOLE_STDERR, "%s", word);
            return SEDIT_BAD_ARGUMENT;
        }
        *field = word;
    }
    if (req.kind == KIND_NONE) return SEDIT_NO_KIND;
    if (!req.path) return SEDIT_NO_PATH;
    if (!req.file) return SEDIT_NO_FILE;
    if (req.kind == KIND_INI && !req.section) return SEDIT_NO_SECTION;
    if (!req.keyword) return SEDIT_NO_KEYWORD;
    if (!req.value) return SEDIT_NO_VALUE;
    if (!req.action) req.action = "display";
    if (req.show_progress) {
        print_out(pc::CONSOLE_STDERR, "%s %s ", req.path, req.file);
        if (req.kind == KIND_INI) print_out(pc::CONSOLE_STDERR, "%s ", req.section);
        print_out(pc::CONSOLE_STDERR, "%s %s \n", req.keyword, req.value);
    }
    return 0;
}

int sedit_main(int word_count, char** words) {
    if (word_count <= 1) {
        print_out(pc::CONSOLE_STDOUT, "%s", USAGE);
        if (current_receive_mode == RECEIVE_STDOUT)
            print_out(pc::CONSOLE_STDOUT, "%s", USAGE_STDOUT_NOTE);
        return -1;
    }
    char start_directory[pc::PATH_SIZE] = "";
    pc::dos_getcwd(start_directory, sizeof start_directory);
    if (int code = sedit_parse_arguments(word_count, words); code != 0) return sedit_fail(code);
    const SeditRequest& req = request();

    if (req.path[0] != '\0' && req.path[1] == ':') {
        int drive = text::upper_case(req.path[0]) - 'A' + 1;
        if (pc::dos_set_drive(drive) != 0 || pc::dos_current_drive() != drive) {
            print_out(pc::CONSOLE_STDERR, "sedit: no drive %c:\n", req.path[0]);
            pc::dos_return_to(start_directory);
            return sedit_fail(SEDIT_BAD_DRIVE);
        }
    }
    char drive_directory[pc::PATH_SIZE] = "";
    pc::dos_getcwd(drive_directory, sizeof drive_directory);
    // A bare "D:" names the drive's current directory.
    bool drive_only = req.path[0] != '\0' && req.path[1] == ':' && req.path[2] == '\0';
    if (!drive_only && pc::dos_chdir(req.path) != 0) {
        error_text("cannot change to", req.path, errno ? errno : ENOENT, false);
        pc::dos_return_to(start_directory); // the drive's directory did not change
        return sedit_fail(SEDIT_BAD_DIRECTORY);
    }

    int result = edit_in_directory(req);

    pc::dos_return_to(drive_directory);
    pc::dos_return_to(start_directory);
    if (result == -1 || result >= SEDIT_BAD_DRIVE) return sedit_fail(result);
    return result;
}

int make_numbered_name(const char* file, char* buffer, std::size_t buffer_size) {
    for (int n = 0; n <= 999; ++n) {
        numbered_name(file, n, buffer, buffer_size);
        pc::DosStat st{};
        if (pc::dos_stat(buffer, &st) != 0 || st.kind == pc::DOS_MISSING) {
            // A dangling link is not free either.
            char host[PATH_MAX];
            struct stat link_stat {};
            if (pc::dos_to_host(buffer, host, sizeof host) != 0 || ::lstat(host, &link_stat) != 0)
                return 1;
        }
    }
    return 0;
}

void numbered_name(const char* file, int number, char* buffer, std::size_t buffer_size) {
    // Keep a directory part; number the name after it.
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::size_t stem = 0;
    while (base[stem] != '\0' && base[stem] != '.' && stem < 8)
        ++stem;
    std::snprintf(buffer, buffer_size, "%.*s%.*s.%03d", static_cast<int>(base - file), file,
                  static_cast<int>(stem), base, number % 1000);
}

int copy_lines(LineReader& source, LineWriter& destination) {
    for (std::string_view block = source.next_block(); !block.empty(); block = source.next_block())
        destination.write_raw(block);
    return source.failed() || destination.failed() ? -1 : 0;
}

int same_lines(LineReader& first, LineReader& second) {
    std::string_view a, b;
    for (;;) {
        if (a.empty()) a = first.next_block();
        if (b.empty()) b = second.next_block();
        if (a.empty() || b.empty())
            return a.empty() && b.empty() && !first.failed() && !second.failed() ? 1 : 0;
        std::size_t n = std::min(a.size(), b.size());
        if (std::memcmp(a.data(), b.data(), n) != 0) return 0;
        a.remove_prefix(n);
        b.remove_prefix(n);
    }
}

} // namespace sedit
