// sedit file job: the source opened and locked, the backup, the output and the
// replacement.
//
// A run with write_back never puts the file at risk: the output is a new file
// in the file's directory, written, flushed and fsync'ed, given the file's
// owner, permission bits and extended attributes, and only then renamed over
// the file in one atomic step (followed by an fsync of the directory). The
// output is made with O_TMPFILE where the file system has it, so it has no
// name at all until it is complete; elsewhere it is written under a hidden
// name that no backup can have, which the next run on the file removes. A
// kernel lock on the file is held from reading it to replacing it, so two runs
// on the same file never lose an update, and a run holding the lock knows any
// hidden file of its file to be left over from a killed run. Any failure
// removes what the run created and leaves the file as it was.
#include "sedit/file_job.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/dos.h"
#include "sedit/file_io.h"
#include "sedit/file_kind.h"
#include "sedit/key_engine.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"

namespace sedit {

namespace {

// A file the job creates: a numbered backup or a hidden new file.
struct NewFile {
    char name[pc::PATH_SIZE]; // as shown to the user
    char host[PATH_MAX];      // host path (for an unnamed file: the name it will get)
    int fd = -1;
    bool unnamed = false; // made with O_TMPFILE and not linked yet
    bool created = false; // host names it: removed unless the run keeps it
};

void discard(NewFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (f.created) ::unlink(f.host);
    f.created = f.unnamed = false;
}

void progress(const SeditRequest& req, const char* format, const char* a, const char* b = "") {
    if (req.show_progress) print_out(pc::CONSOLE_STDOUT, format, a, b);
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

// O_TMPFILE is refused with one of these where the file system lacks it.
bool tmpfile_unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Links the O_TMPFILE descriptor fd under host; 0 or -1 with errno.
int link_unnamed(int fd, const char* host) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return file_ops().linkat(AT_FDCWD, proc, AT_FDCWD, host, AT_SYMLINK_FOLLOW);
}

// Opens a new file in dir that will be called by its hidden name: unnamed
// where the file system allows, else under that name at once. 0 or -1.
int open_new_file(const char* dir, const char* base, const char* tag, NewFile& f) {
    if (job_temp_name(dir, base, tag, f.host, sizeof f.host) != 0) return -1;
    text::copy_text(f.name, sizeof f.name, base_name_of(f.host));
    int fd = file_ops().open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        f.fd = fd;
        f.unnamed = true;
        return 0;
    }
    if (!tmpfile_unsupported(errno)) return -1;
    ::unlink(f.host); // left over from a killed run: this run holds the lock
    fd = file_ops().open(f.host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    f.fd = fd;
    f.created = true;
    return 0;
}

// Gives an unnamed new file its hidden name. 0 or -1.
int name_new_file(NewFile& f) {
    if (!f.unnamed) return 0;
    ::unlink(f.host); // left over from a killed run
    if (link_unnamed(f.fd, f.host) != 0) return -1;
    f.unnamed = false;
    f.created = true;
    return 0;
}

int close_new_file(NewFile& f) {
    int fd = f.fd;
    f.fd = -1;
    return file_ops().close(fd);
}

// Creates NAME.nnn from NAME.000 on, never over an existing file or link, by
// calling make(host path) for each number until one does not fail with
// EEXIST. Names through the DOS directory, or host names in host_dir. 0; -1
// with errno, and *none_free when every number is taken.
template <class Make>
int create_numbered(const char* file, const char* host_dir, NewFile& out, bool* none_free,
                    Make make) {
    *none_free = false;
    for (int n = 0; n <= 999; ++n) {
        numbered_name(host_dir ? base_name_of(file) : file, n, out.name, sizeof out.name);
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
        if (make(out.host) == 0) {
            out.created = true;
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    *none_free = true;
    return -1;
}

// Everything one run opens and creates; whatever is still marked at the end
// is closed and removed.
struct FileJob {
    const SeditRequest& req;
    const JobFile& file;
    char target[PATH_MAX]; // the file actually edited (links resolved)
    bool through_link = false;
    int source_fd = -1;
    struct stat source_stat {};
    NewFile backup;
    NewFile backup_copy; // a copied backup before it has its number
    NewFile output;
    LineReader reader;
    LineWriter writer;

    FileJob(const SeditRequest& r, const JobFile& f) : req(r), file(f) { target[0] = '\0'; }
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;
    ~FileJob() {
        discard(output);
        discard(backup_copy);
        discard(backup);
        if (source_fd >= 0) ::close(source_fd); // also releases the lock
    }
    // Where backups go: the directory of the file as named.
    std::string backup_dir() const { return directory_of(file.host); }
};

int cannot_read(FileJob& job, int error) {
    report_error("cannot read", job.file.shown, error);
    return SEDIT_CANNOT_READ;
}

int not_regular(FileJob& job) {
    print_out(pc::CONSOLE_STDERR, "sedit: cannot read %s: not a regular file\n", job.file.shown);
    return SEDIT_CANNOT_READ;
}

// Opens a regular file for reading without blocking: a pipe or a device is
// refused before any open that could wait for a writer. 0 or SEDIT_CANNOT_READ.
int open_regular(FileJob& job) {
    struct stat st {};
    if (::stat(job.target, &st) != 0) return cannot_read(job, errno);
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? cannot_read(job, EISDIR) : not_regular(job);
    // O_NONBLOCK, in case the name was replaced by a pipe since the stat.
    int fd = ::open(job.target, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return cannot_read(job, errno);
    job.source_fd = fd;
    if (::fstat(fd, &job.source_stat) != 0) return cannot_read(job, errno);
    if (!S_ISREG(job.source_stat.st_mode)) return not_regular(job);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return 0;
}

// Opens the file to edit; with lock, holds an exclusive lock on it and makes
// sure the path still names the locked file. 0 or SEDIT_CANNOT_READ.
int open_source(FileJob& job, bool lock) {
    struct stat link_stat {};
    job.through_link = ::lstat(job.file.host, &link_stat) == 0 && S_ISLNK(link_stat.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!::realpath(job.file.host, job.target)) return cannot_read(job, errno);
        if (int rc = open_regular(job); rc != 0) return rc;
        if (!lock) return 0;
        while (::flock(job.source_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                report_error("cannot lock", job.file.shown, errno);
                return SEDIT_CANNOT_READ;
            }
        }
        // Another run may have replaced the file while this one waited.
        char again[PATH_MAX];
        struct stat now {};
        if (::realpath(job.file.host, again) && std::strcmp(again, job.target) == 0 &&
            ::stat(job.target, &now) == 0 && now.st_dev == job.source_stat.st_dev &&
            now.st_ino == job.source_stat.st_ino) {
            ::fstat(job.source_fd, &job.source_stat);
            return 0;
        }
        ::close(job.source_fd);
        job.source_fd = -1;
    }
    report_error("cannot lock", job.file.shown, EAGAIN);
    return SEDIT_CANNOT_READ;
}

// Hidden files of this file left by a killed run; the lock makes them stale.
void remove_leftovers(FileJob& job) {
    char name[PATH_MAX];
    if (job_temp_name(directory_of(job.target).c_str(), base_name_of(job.target), "new", name,
                      sizeof name) == 0)
        ::unlink(name);
    if (job_temp_name(job.backup_dir().c_str(), base_name_of(job.file.host), "bak", name,
                      sizeof name) == 0)
        ::unlink(name);
}

int rewind_source(FileJob& job) {
    if (::lseek(job.source_fd, 0, SEEK_SET) != 0) return -1;
    job.reader.attach(job.source_fd);
    return 0;
}

// The extended attributes that travel with a file's contents: user
// attributes, the POSIX access ACL and security labels.
bool attribute_travels(std::string_view name) {
    return name.starts_with("user.") || name == "system.posix_acl_access" ||
           name.starts_with("security.");
}

// Copies those attributes from one open file to another. A file system that
// has none, or a label this process may not set, is no failure. 0 or -1.
int copy_attributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return size < 0 && errno != ENOTSUP ? -1 : 0;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return -1;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (!attribute_travels(name)) continue;
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) return -1;
        value.resize(static_cast<std::size_t>(length));
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0) return -1;
        if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0 &&
            errno != ENOTSUP && errno != EPERM)
            return -1;
    }
    return 0;
}

// Gives a finished file the owner (where allowed), permission bits and
// attributes of the file it copies or replaces, then flushes it to disk.
int finish_file(FileJob& job, NewFile& f) {
    if (::fchown(f.fd, job.source_stat.st_uid, job.source_stat.st_gid) != 0 && errno != EPERM)
        return -1;
    // Where the file system keeps no permission bits the file stays private (0600).
    if (::fchmod(f.fd, job.source_stat.st_mode & 07777) != 0 && errno != EPERM &&
        errno != EOPNOTSUPP)
        return -1;
    // After the permission bits: an access ACL sets the group bits itself.
    if (copy_attributes(job.source_fd, f.fd) != 0) return -1;
    return file_ops().fsync(f.fd);
}

// Flushes the directory that holds path, so that a rename in it is durable.
int sync_directory(const char* path) {
    int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = file_ops().fsync(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

// Reports that NAME.000 to NAME.999 all exist (f holds the last name tried).
int no_free_name(const NewFile& f, int code) {
    print_out(pc::CONSOLE_STDERR, "sedit: every name up to %s is taken\n", f.name);
    return code;
}

// Numbered backup names: through the DOS directory, or host names next to the file.
template <class Make> int create_backup_name(FileJob& job, bool* none_free, Make make) {
    std::string dir = job.backup_dir();
    return job.file.dos_names
               ? create_numbered(job.req.file, nullptr, job.backup, none_free, make)
               : create_numbered(job.file.host, dir.c_str(), job.backup, none_free, make);
}

// Gives the finished copy its number: linked under the first free name, or on
// a file system without links renamed there (never over an existing name).
int number_copy(FileJob& job, bool* none_free) {
    NewFile& copy = job.backup_copy;
    int rc = create_backup_name(job, none_free, [&copy](const char* host) {
        if (copy.unnamed) return link_unnamed(copy.fd, host);
        if (file_ops().linkat(AT_FDCWD, copy.host, AT_FDCWD, host, 0) == 0) return 0;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return -1;
        if (::renameat2(AT_FDCWD, copy.host, AT_FDCWD, host, RENAME_NOREPLACE) != 0) return -1;
        copy.created = false;
        return 0;
    });
    if (rc == 0) {
        copy.unnamed = false;
        discard(copy);
    }
    return rc;
}

// A copy of the file as the backup, complete before it has its number. 0 or a code.
int copy_backup(FileJob& job) {
    NewFile& copy = job.backup_copy;
    std::string dir = job.backup_dir();
    if (open_new_file(dir.c_str(), base_name_of(job.file.host), "bak", copy) != 0) {
        report_error("cannot create", copy.name[0] ? copy.name : job.file.shown, errno);
        return SEDIT_CANNOT_BACKUP;
    }
    int rc = rewind_source(job);
    job.writer.attach(copy.fd);
    if (rc == 0) rc = copy_lines(job.reader, job.writer);
    if (rc == 0) rc = job.writer.flush();
    if (rc != 0) errno = job.writer.failed() ? job.writer.error() : job.reader.error();
    if (rc == 0) rc = finish_file(job, copy);
    if (rc != 0) {
        report_error("cannot write", copy.name, errno);
        return SEDIT_BACKUP_FAILED;
    }
    bool none_free = false;
    if (number_copy(job, &none_free) != 0) {
        if (none_free) return no_free_name(job.backup, SEDIT_NO_BACKUP_NAME);
        report_error("cannot create", job.backup.name, errno);
        return SEDIT_CANNOT_BACKUP;
    }
    return 0;
}

// The backup of the file. The file itself is never written (the run renames
// a new file over it), so a hard link keeps its contents, owner, permission
// bits, attributes and times at no cost. A file with further links, or on a
// file system without links, is copied instead. 0 or a code.
int make_backup(FileJob& job) {
    bool none_free = false;
    progress(job.req, "Source file: %s\n", job.file.shown);
    const char* target = job.target;
    if (job.source_stat.st_nlink == 1 &&
        create_backup_name(job, &none_free, [target](const char* host) {
            return file_ops().linkat(AT_FDCWD, target, AT_FDCWD, host, 0);
        }) == 0) {
        progress(job.req, "Backup file: %s\n", job.backup.name);
        return 0;
    }
    if (none_free) return no_free_name(job.backup, SEDIT_NO_BACKUP_NAME);
    if (int rc = copy_backup(job); rc != 0) return rc;
    progress(job.req, "Backup file: %s\n", job.backup.name);
    return 0; // still marked for removal: it stays only when the run succeeds
}

// The output file, the capture of a dry run, or the discarding sink. 0 or a code.
int open_output(FileJob& job) {
    if (!job.req.write_back) {
        if (job.file.capture_fd >= 0)
            job.writer.attach(job.file.capture_fd);
        else
            job.writer.attach_sink();
        progress(job.req, "Output file: %s\n", "nul");
        return 0;
    }
    // Next to the file actually edited, so that the rename replaces it (and a
    // link to it stays a link).
    std::string dir = directory_of(job.target);
    if (open_new_file(dir.c_str(), base_name_of(job.target), "new", job.output) != 0) {
        report_error("cannot create", job.output.name[0] ? job.output.name : job.file.shown, errno);
        return SEDIT_CANNOT_WRITE;
    }
    progress(job.req, "Output file: %s\n", job.output.name);
    job.writer.attach(job.output.fd);
    return 0;
}

// A batch or CONFIG 'm' whose command is missing puts value first.
int insert_at_top(FileJob& job) {
    const SeditRequest& req = job.req;
    progress(req, "Inserting command: %s\n", req.value);
    edit_report().changed = true;
    if (rewind_source(job) != 0) return -1;
    int fd = job.req.write_back ? job.output.fd : job.file.capture_fd;
    if (fd >= 0 && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) return -1;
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

void remove_unchanged(FileJob& job) {
    progress(job.req, "No changes, removing %s file: %s\n", "output", job.output.name);
    discard(job.output);
    if (!job.req.no_backup) {
        progress(job.req, "No changes, removing %s file: %s\n", "backup", job.backup.name);
        discard(job.backup);
    }
}

// Whether the path still names the file that was read, as it was read:
// another program may have renamed a new file over it (a package manager, an
// editor's save) or written it in place without the lock.
bool still_the_file_read(const FileJob& job) {
    struct stat now {};
    if (::stat(job.file.host, &now) != 0) return false;
    const struct stat& then = job.source_stat;
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// The output replaces the file in one atomic rename. 0, -1, or
// SEDIT_FILE_CHANGED when the file is no longer the one read (the output is
// removed and the file left alone).
int replace_file(FileJob& job) {
    if (finish_file(job, job.output) != 0 || name_new_file(job.output) != 0 ||
        close_new_file(job.output) != 0) {
        report_error("cannot write", job.output.name, errno);
        return -1;
    }
    if (!still_the_file_read(job)) {
        print_out(pc::CONSOLE_STDERR, "sedit: %s changed while it was being edited\n",
                  job.file.shown);
        return SEDIT_FILE_CHANGED;
    }
    if (file_ops().rename(job.output.host, job.target) != 0) {
        report_error("cannot replace", job.target, errno);
        return -1;
    }
    job.output.created = false;
    if (sync_directory(job.target) != 0 ||
        (job.through_link && job.backup.created && sync_directory(job.backup.host) != 0))
        report_error("warning: cannot flush the directory of", job.target, errno);
    return 0;
}

std::string_view next_source_block(void* reader) {
    return static_cast<LineReader*>(reader)->next_block();
}

void put_output(void* writer, std::string_view bytes) {
    static_cast<LineWriter*>(writer)->write_raw(bytes);
}

// The key engine's edit, in two passes over the file: one that finds what
// the edit changes, one that copies the file with the changes made. Only
// the lines of the request are held in memory. 0, -1 when reading or
// writing failed, or SEDIT_BAD_CONTENT.
int run_key_edit(FileJob& job) {
    const KeyEdit& edit = *job.req.key_edit;
    EditReport& report = edit_report();
    std::vector<KeyChange> changes;
    int rc = plan_key_edit(next_source_block, &job.reader, kind_record(job.req.kind), edit, changes,
                           report.keys);
    if (job.reader.failed()) return -1;
    if (rc != 0) {
        print_out(pc::CONSOLE_STDERR, "sedit: %s:%zu: %s\n", job.file.shown, report.keys.error_line,
                  report.keys.error);
        return SEDIT_BAD_CONTENT;
    }
    report.section_found = report.keys.section_found;
    report.line_found = !report.keys.values.empty();
    if (edit.verb == VERB_GET) return 0;
    report.changed =
        std::any_of(changes.begin(), changes.end(), [](const KeyChange& c) { return !c.same; });
    if (rewind_source(job) != 0) return -1;
    ChangeWriter writer{changes, put_output, &job.writer};
    for (std::string_view block = job.reader.next_block(); !block.empty();
         block = job.reader.next_block())
        write_changed_block(writer, block);
    if (job.reader.failed()) return -1;
    finish_changes(writer);
    return 0;
}

// The edit itself, from the source to the output. The result, or -1.
int run_edit(FileJob& job) {
    const SeditRequest& req = job.req;
    if (req.key_edit) {
        int rc = run_key_edit(job);
        if (rc == SEDIT_BAD_CONTENT) return rc;
        if (job.writer.flush() != 0) rc = -1;
        if (rc == 0) return 0;
    }
    int result = req.key_edit ? -1 : edit_file(job.reader, job.writer, req.kind);
    if (result == 1 && !has_sections(req.kind) && text::upper_case(req.action[0]) == 'M')
        result = insert_at_top(job) == 0 ? 1 : -1;
    if (job.writer.flush() != 0 || job.reader.failed()) result = -1;
    if (result != -1) return result;
    int error = job.reader.failed() ? job.reader.error() : job.writer.error();
    if (job.reader.failed())
        report_error("cannot read", job.file.shown, error ? error : EIO);
    else
        report_error("cannot write", req.write_back ? job.output.name : "nul", error ? error : EIO);
    return -1; // the job removes the output and the backup
}

} // namespace

int job_temp_name(const char* dir, const char* base, const char* tag, char* buffer,
                  std::size_t buffer_size) {
    // A long name is cut and a hash of the whole name keeps it apart.
    std::size_t length = std::strlen(base);
    char hash[20] = "";
    if (length > 200) {
        unsigned long long h = 14695981039346656037ull;
        for (const char* p = base; *p != '\0'; ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
        std::snprintf(hash, sizeof hash, "~%016llx", h);
        length = 200;
    }
    int n = std::snprintf(buffer, buffer_size, "%s/.%.*s%s.sedit-%s", dir, static_cast<int>(length),
                          base, hash, tag);
    if (n < 0 || static_cast<std::size_t>(n) >= buffer_size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

int run_file_job(const SeditRequest& req, const JobFile& file) {
    FileJob job(req, file);
    bool backup_wanted = req.write_back && !req.no_backup;
    if (int rc = open_source(job, req.write_back); rc != 0) return rc;
    if (req.write_back) remove_leftovers(job);
    if (backup_wanted)
        if (int rc = make_backup(job); rc != 0) return rc;
    if (rewind_source(job) != 0) return cannot_read(job, errno);
    if (int rc = open_output(job); rc != 0) return rc;

    int result = run_edit(job);
    if (result == -1 || result == SEDIT_BAD_CONTENT || !req.write_back) return result;

    // An output the engine knows to differ needs no compare.
    if (req.check_changes && !edit_report().changed) {
        int same = compare_output(job);
        if (same < 0) {
            report_error("cannot read", job.output.name, errno ? errno : EIO);
            return -1;
        }
        if (same == 1) {
            remove_unchanged(job);
            return 1;
        }
    }
    if (int rc = replace_file(job); rc != 0) return rc;
    job.backup.created = false; // the backup stays
    return 0;
}

} // namespace sedit
