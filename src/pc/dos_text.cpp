// DOS text-mode reading and the DOS date and time.
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

DosTextReader::~DosTextReader() {
    close();
}

// Any file already open is closed first, so a failed open leaves the reader closed and read_line
// then gives 0.
int DosTextReader::open(const char* dos_path) {
    close();
    const int fd = dos_open_host(dos_path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        // Set after ::close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    fd_ = fd;
    return 0;
}

// Resets the whole reading state, so the object can be opened again and a second close does
// nothing.
void DosTextReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = false;
    pushed_back_ = -1;
    pos_ = len_ = 0;
}

int DosTextReader::next_byte() {
    if (pushed_back_ >= 0) {
        const int c = pushed_back_;
        pushed_back_ = -1;
        return c;
    }
    // Once ended_ is set it stays set until close, so bytes after a Ctrl-Z are never delivered.
    if (ended_ || fd_ < 0) return -1;
    if (pos_ == len_) {
        ssize_t n;
        do {
            n = ::read(fd_, buf_, sizeof buf_);
        } while (n < 0 && errno == EINTR);
        if (n < 0) dos_report_host_error(errno);
        if (n <= 0) {
            // A read error ends the file, as DOS text mode treats it.
            ended_ = true;
            return -1;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    // buf_ is unsigned, so byte 0xFF comes back as 255 and is not mistaken for the -1 of the end.
    const int c = buf_[pos_++];
    if (c == 0x1A) {
        ended_ = true;
        return -1;
    }
    return c;
}

std::size_t DosTextReader::read_line(char* buf, std::size_t n) {
    if (!buf || n == 0) return 0;
    std::size_t stored = 0;
    // One place is kept for the NUL. With n == 1 the loop never runs, and the result 0 looks the
    // same as the end of the file.
    while (stored + 1 < n) {
        // Plain bytes are copied straight out of the read buffer; a CR, a
        // Ctrl-Z or an empty buffer takes the byte-by-byte path below.
        if (pushed_back_ < 0 && !ended_ && pos_ < len_) {
            const std::size_t take = std::min(n - 1 - stored, len_ - pos_);
            const unsigned char* src = buf_ + pos_;
            std::size_t i = take;
            // Each search covers only the bytes before the previous hit, so i ends at the earliest
            // special byte. For "AB\rC\n" take is 5, the LF gives 4 and the CR gives 2: "AB" is
            // copied and the CR is left for next_byte.
            if (const void* lf = std::memchr(src, '\n', take))
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - src);
            if (const void* cr = std::memchr(src, '\r', i))
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - src);
            if (const void* eof = std::memchr(src, 0x1A, i))
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - src);
            std::memcpy(buf + stored, src, i);
            stored += i;
            pos_ += i;
            // i < take must be tested first, as src[take] can lie beyond the bytes read.
            if (i < take && src[i] == '\n') {
                buf[stored++] = '\n';
                ++pos_;
                break;
            }
            if (i == take) continue;
        }
        int c = next_byte();
        if (c < 0) break;
        // A CR is dropped only directly before an LF. "\r\r\n" stores the first CR, pushes the
        // second back, then joins that one with the LF, giving "\r\n". A CR at the very end is
        // kept.
        if (c == '\r') {
            const int after = next_byte();
            if (after == '\n')
                c = '\n';
            else if (after >= 0)
                pushed_back_ = after;
        }
        buf[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[stored] = '\0';
    return stored;
}

std::size_t dos_read_whole(int fd, char* buf, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, buf + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) dos_report_host_error(errno);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void dos_close_whole(int fd) {
    if (fd >= 0) ::close(fd);
}

std::FILE* dos_fopen(const char* dos_path, const char* mode) {
    if (!mode) return nullptr;
    int flags;
    switch (mode[0]) {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    bool update = false;
    for (const char* m = mode + 1; *m; ++m)
        update |= *m == '+';
    // "r+" gives O_RDWR without O_CREAT, so the file must exist; "w" gives O_CREAT | O_TRUNC |
    // O_WRONLY.
    flags |= update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    const int fd = dos_open_host(dos_path, flags);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, mode);
    // A failed fdopen does not take over the descriptor, so it is closed here; otherwise fclose
    // closes it.
    if (!f) ::close(fd);
    return f;
}

DosDate dos_get_date() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

DosTime dos_get_time() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    // A hundredth is 10,000,000 ns: 987,654,321 ns gives 98. Seconds and hundredths come from one
    // clock reading, so they belong together.
    return DosTime{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

} // namespace pc
