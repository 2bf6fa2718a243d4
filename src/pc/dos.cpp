// DOS drives, current directories and the translation of DOS paths to host
// paths, with the critical errors DOS raises on the way.
//
// A drive is a host directory. Each drive keeps its current directory as the
// list of host names below its root, so "..", "." and relative paths are
// worked out here, never by the host: the process's own working directory is
// not touched. The DOS name rules are in dos_names, the case-insensitive
// lookup on the host in host_drive.
#include "pc/dos.h"

#include "pc/dos_names.h"
#include "pc/host_drive.h"
#include "pc/machine.h"
#include "text/scanner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace pc {

namespace {

constexpr int DRIVE_COUNT = DOS_DRIVE_COUNT;
constexpr int DRIVE_C = DOS_DRIVE_C;
using Drive = DosDrive;

DosState& dos() {
    return machine().dos;
}

void ensure_ready() {
    if (!dos().ready) dos_reset();
}

// A path already resolved to the host.
struct Resolved {
    int drive = 0;
    std::string host;
    std::vector<std::string> names; // components below the drive's root
    bool device = false;
    std::size_t existing = 0;    // how many leading components exist on the host
    bool directory_only = false; // written with a separator at the end ("X\\")
};

void raise_critical(int code) {
    if (!dos().handler || dos().in_handler) return;
    dos().in_handler = true;
    dos().handler(code);
    dos().in_handler = false;
}

std::string strip_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void setup_drive(int number, const char* value) {
    Drive& d = dos().drives[number];
    d = Drive{};
    d.exists = true;
    if (!value || !*value) return;
    char real[PATH_MAX];
    std::string root = realpath(value, real) ? real : value;
    if (root[0] != '/' && getcwd(real, sizeof real)) root = std::string(real) + "/" + root;
    d.root = strip_trailing_slashes(root);
}

// Splits a DOS path into drive and components and resolves it on the host.
// A drive without a disk raises CRIT_NOT_READY; a drive letter without a drive
// simply fails.
int resolve(const char* dos_path, Resolved* out) {
    ensure_ready();
    if (!dos_path || !*dos_path) {
        errno = ENOENT;
        return -1;
    }
    const char* rest = nullptr;
    const int drive = dos_path_drive(dos_path, dos().current, &rest);
    const Drive& d = dos().drives[drive];
    if (!d.exists) {
        errno = ENODEV;
        return -1;
    }
    if (!host_drive_ready(d.root)) {
        raise_critical(CRIT_NOT_READY);
        errno = ENOMEDIUM;
        return -1;
    }
    DosPathNames parsed = dos_path_names(rest, d.directory);
    HostLookup found = host_lookup(d.root, parsed.names);
    out->drive = drive;
    out->device = found.device;
    out->directory_only = parsed.directory_only;
    out->host = std::move(found.host);
    out->names = std::move(parsed.names);
    out->existing = found.existing;
    return 0;
}

// The key of the folder that holds the last of names: the others as
// written (another spelling is looked up afresh, as without the cache).
std::string folder_key(const std::vector<std::string>& names) {
    std::string key;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        if (i > 0) key += '\\';
        key += names[i];
    }
    return key;
}

// resolve, with the folders of a load kept in cache.
int resolve_cached(const char* dos_path, Resolved* out, DosFolderCache* cache) {
    ensure_ready();
    if (cache == nullptr || !dos_path || !*dos_path) return resolve(dos_path, out);
    const char* rest = nullptr;
    const int drive = dos_path_drive(dos_path, dos().current, &rest);
    const Drive& d = dos().drives[drive];
    const auto& ready = cache->ready_drives;
    if (!d.exists || std::find(ready.begin(), ready.end(), drive) == ready.end()) {
        const int rc = resolve(dos_path, out);
        if (rc == 0) cache->ready_drives.push_back(drive);
        return rc;
    }
    DosPathNames parsed = dos_path_names(rest, d.directory);
    if (parsed.names.empty()) return resolve(dos_path, out);
    const std::string key = folder_key(parsed.names);
    out->drive = drive;
    out->directory_only = parsed.directory_only;
    for (const DosFolderCache::Folder& folder : cache->folders) {
        if (folder.drive != drive || folder.key != key) continue;
        // The folder is known: only the name in it is looked up.
        std::vector<std::string> last{parsed.names.back()};
        HostLookup found = host_lookup(folder.host, last);
        parsed.names.back() = last[0];
        out->device = found.device;
        out->host = std::move(found.host);
        out->existing = parsed.names.size() - 1 + found.existing;
        out->names = std::move(parsed.names);
        return 0;
    }
    HostLookup found = host_lookup(d.root, parsed.names);
    if (found.existing + 1 >= parsed.names.size()) {
        std::string parent = d.root;
        for (std::size_t i = 0; i + 1 < parsed.names.size(); ++i)
            parent = host_join(parent, parsed.names[i]);
        cache->folders.push_back({drive, key, std::move(parent)});
    }
    out->device = found.device;
    out->host = std::move(found.host);
    out->existing = found.existing;
    out->names = std::move(parsed.names);
    return 0;
}

int copy_out(const std::string& s, char* buf, std::size_t size) {
    if (!buf || s.size() + 1 > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return 0;
}

// Parent of the last component exists and is a directory.
bool parent_exists(const Resolved& r) {
    if (r.names.empty()) return false;
    if (r.existing + 1 < r.names.size()) return false;
    const std::string parent = r.host.substr(0, r.host.rfind('/'));
    struct stat st;
    return stat(parent.empty() ? "/" : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int resolve_for_create(const char* dos_path, Resolved* r) {
    if (resolve(dos_path, r) != 0) return -1;
    if (r->device) return 0;
    if (!parent_exists(*r)) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

} // namespace

// Host failures DOS would meet as critical errors; others are plain error codes.
void dos_report_host_error(int host_errno) {
    switch (host_errno) {
    case EROFS: raise_critical(CRIT_WRITE_PROTECTED); break;
    case EIO: raise_critical(CRIT_GENERAL_FAILURE); break;
    case ENOMEDIUM: raise_critical(CRIT_NOT_READY); break;
    default: break;
    }
}

void set_critical_error_handler(CriticalErrorHandler handler) {
    ensure_ready();
    dos().handler = handler;
}

namespace {

// The innermost drive whose host directory holds the host path (on a tie the
// first letter), with the length of that directory; 0 when none does.
int drive_holding(const std::string& host, std::size_t* root_length) {
    int best = 0;
    std::size_t best_length = 0;
    for (int n = 1; n <= DRIVE_COUNT; ++n) {
        const std::string& root = dos().drives[n].root;
        if (root.empty()) continue;
        const bool inside = host.compare(0, root.size(), root) == 0 &&
                            (root == "/" || host.size() == root.size() || host[root.size()] == '/');
        if (inside && (!best || root.size() > best_length)) {
            best = n;
            best_length = root.size();
        }
    }
    *root_length = best_length;
    return best;
}

} // namespace

void dos_reset() {
    dos() = DosState{};
    dos().ready = true;
    setup_drive(1, "");
    setup_drive(2, "");
    setup_drive(DRIVE_C, "/");
    for (int n = 1; n <= DRIVE_COUNT; ++n) {
        const char name[] = {'M', 'E', 'N', 'U', '_', 'D',
                             'R', 'I', 'V', 'E', '_', static_cast<char>('A' + n - 1),
                             '\0'};
        if (const char* value = std::getenv(name)) setup_drive(n, value);
    }
    // Start where the host process is, when a drive holds its directory.
    char cwd[PATH_MAX];
    std::size_t best_length = 0;
    int best = 0;
    if (getcwd(cwd, sizeof cwd)) {
        const std::string here = cwd;
        best = drive_holding(here, &best_length);
        if (best) {
            std::vector<std::string>& dir = dos().drives[best].directory;
            std::size_t pos = best_length;
            while (pos < here.size()) {
                while (pos < here.size() && here[pos] == '/')
                    ++pos;
                const std::size_t end = std::min(here.find('/', pos), here.size());
                if (end > pos) dir.push_back(here.substr(pos, end - pos));
                pos = end;
            }
        }
    }
    if (!best) {
        for (int n = DRIVE_C; n <= DRIVE_COUNT && !best; ++n)
            if (!dos().drives[n].root.empty()) best = n;
        if (!best) best = DRIVE_C;
    }
    dos().current = best;
}

int dos_from_host(const char* host_path, char* dos, std::size_t size) {
    ensure_ready();
    if (!host_path || !dos || size == 0) return -1;
    const std::string host = host_path;
    std::size_t root_length = 0;
    const int drive = drive_holding(host, &root_length);
    if (!drive) return -1;
    std::string result(1, static_cast<char>('A' + drive - 1));
    result += ":\\";
    std::size_t pos = root_length;
    while (pos < host.size() && host[pos] == '/')
        ++pos;
    for (; pos < host.size(); ++pos)
        result += host[pos] == '/' ? '\\' : host[pos];
    if (result.size() >= size) return -1;
    std::memcpy(dos, result.c_str(), result.size() + 1);
    return 0;
}

int dos_current_drive() {
    ensure_ready();
    return dos().current;
}

int dos_set_drive(int drive) {
    ensure_ready();
    if (drive < 1 || drive > DRIVE_COUNT || !dos().drives[drive].exists) return -1;
    dos().current = drive;
    return 0;
}

int dos_get_drive_dir(int drive, char* buf, std::size_t size) {
    ensure_ready();
    if (drive == 0) drive = dos().current;
    if (drive < 1 || drive > DRIVE_COUNT || !dos().drives[drive].exists) return -1;
    std::string dir;
    for (const std::string& name : dos().drives[drive].directory) {
        if (!dir.empty()) dir += '\\';
        dir += name;
    }
    return copy_out(dir, buf, size);
}

int dos_getcwd(char* buf, std::size_t size) {
    char dir[HOST_PATH_SIZE];
    if (dos_get_drive_dir(0, dir, sizeof dir) != 0) return -1;
    std::string full = "A:\\";
    full[0] = static_cast<char>('A' + dos().current - 1);
    return copy_out(full + dir, buf, size);
}

int dos_chdir(const char* dos_path) {
    Resolved r;
    if (resolve(dos_path, &r) != 0) return -1;
    struct stat st;
    if (r.device || r.existing != r.names.size()) {
        errno = ENOENT;
        return -1;
    }
    if (stat(r.host.c_str(), &st) != 0) {
        dos_report_host_error(errno);
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    dos().drives[r.drive].directory = std::move(r.names);
    return 0;
}

int dos_return_to(const char* saved) {
    if (saved == nullptr || saved[0] == '\0') return -1;
    int rc = 0;
    if (saved[1] == ':' && dos_set_drive(text::upper_case(saved[0]) - 'A' + 1) != 0) rc = -1;
    if (dos_chdir(saved) != 0) rc = -1;
    return rc;
}

int dos_to_host(const char* dos_path, char* host, std::size_t host_size) {
    Resolved r;
    if (resolve(dos_path, &r) != 0) return -1;
    return copy_out(r.host, host, host_size);
}

int dos_resolve_for_create(const char* dos_path, char* host, std::size_t host_size) {
    Resolved r;
    if (resolve_for_create(dos_path, &r) != 0) return -1;
    return copy_out(r.host, host, host_size);
}

int dos_host_cwd(char* host, std::size_t host_size) {
    ensure_ready();
    const Drive& d = dos().drives[dos().current];
    if (!host_drive_ready(d.root)) return -1;
    std::string path = d.root;
    for (const std::string& name : d.directory)
        path = host_join(path, name);
    return copy_out(path, host, host_size);
}

int dos_stat(const char* dos_path, DosStat* out) {
    DosStat result{DOS_MISSING, 0, false};
    Resolved r;
    int rc = -1;
    if (resolve(dos_path, &r) == 0) {
        struct stat st;
        if (r.directory_only &&
            (r.device || (stat(r.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)))) {
            errno = ENOTDIR; // "FILE.TXT\\" names no file, as on the host
        } else if (r.device) {
            result.kind = DOS_DEVICE;
            rc = 0;
        } else if (stat(r.host.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                result.kind = DOS_DIRECTORY;
            else if (S_ISREG(st.st_mode))
                result.kind = DOS_FILE;
            else if (S_ISCHR(st.st_mode))
                result.kind = DOS_DEVICE;
            else
                result.kind = DOS_OTHER;
            result.size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
            result.read_only = access(r.host.c_str(), W_OK) != 0;
            rc = 0;
        } else {
            dos_report_host_error(errno);
        }
    }
    if (out) *out = result;
    return rc;
}

int dos_mkdir(const char* dos_path) {
    Resolved r;
    if (resolve_for_create(dos_path, &r) != 0) return -1;
    if (r.device || r.existing == r.names.size()) {
        errno = EEXIST;
        return -1;
    }
    if (mkdir(r.host.c_str(), 0777) != 0) {
        dos_report_host_error(errno);
        return -1;
    }
    return 0;
}

int dos_open_host(const char* dos_path, int flags, int mode) {
    Resolved r;
    const int rc = (flags & O_CREAT) ? resolve_for_create(dos_path, &r) : resolve(dos_path, &r);
    if (rc != 0) return -1;
    if (r.directory_only) {
        errno = ENOTDIR; // only a directory is written so, and none opens
        return -1;
    }
    const int fd = open(r.host.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) {
        dos_report_host_error(errno);
        return -1;
    }
    // The host opens a directory for reading; DOS opens no directory as a file.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

int dos_open_whole(const char* dos_path, std::int64_t* size, DosFolderCache* cache) {
    Resolved r;
    if (resolve_cached(dos_path, &r, cache) != 0) return -1;
    if (r.directory_only || r.device) {
        errno = r.device ? ENODEV : ENOTDIR;
        return -1;
    }
    const int fd = open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        dos_report_host_error(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    *size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

int dos_rename(const char* from_dos_path, const char* to_dos_path) {
    Resolved from, to;
    if (resolve(from_dos_path, &from) != 0 || resolve_for_create(to_dos_path, &to) != 0) return -1;
    if (from.device || to.device) {
        errno = EACCES;
        return -1;
    }
    // DOS refuses a new name that exists; the host would replace that file.
    // Only another spelling of the same file may be renamed onto itself.
    struct stat from_st, to_st;
    if (lstat(to.host.c_str(), &to_st) == 0 &&
        (lstat(from.host.c_str(), &from_st) != 0 || from_st.st_dev != to_st.st_dev ||
         from_st.st_ino != to_st.st_ino)) {
        errno = EEXIST;
        return -1;
    }
    if (rename(from.host.c_str(), to.host.c_str()) != 0) {
        dos_report_host_error(errno);
        return -1;
    }
    return 0;
}

int dos_remove(const char* dos_path) {
    Resolved r;
    if (resolve(dos_path, &r) != 0) return -1;
    if (r.device) {
        errno = EACCES;
        return -1;
    }
    if (unlink(r.host.c_str()) != 0) {
        dos_report_host_error(errno);
        return -1;
    }
    return 0;
}

std::int64_t dos_free_space(int drive) {
    ensure_ready();
    if (drive == 0) drive = dos().current;
    if (drive < 1 || drive > DRIVE_COUNT || !dos().drives[drive].exists) return -1;
    const Drive& d = dos().drives[drive];
    if (!host_drive_ready(d.root)) {
        raise_critical(CRIT_NOT_READY);
        return -1;
    }
    struct statvfs vfs;
    if (statvfs(d.root.c_str(), &vfs) != 0) {
        dos_report_host_error(errno);
        return -1;
    }
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

} // namespace pc
