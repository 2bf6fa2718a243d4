// sedit file layer: line reader, checked writer, system-call seam.
#include "sedit/file_io.h"

#include "text/scanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace sedit {

namespace {

// Size of the writer's buffer; put sends pieces of half this size or more past the buffer when it
// is empty. The reader's block size is set separately, by its constructor.
constexpr std::size_t BLOCK_SIZE = 256 * 1024;
constexpr std::size_t WRITEBACK_STEP = 8 * 1024 * 1024;

} // namespace

// The leading :: picks the system call; without it each of these wrappers would call itself.
ssize_t FileOps::read(int fd, void* buf, std::size_t len) const {
    return ::read(fd, buf, len);
}
ssize_t FileOps::write(int fd, const void* buf, std::size_t len) const {
    return ::write(fd, buf, len);
}
int FileOps::fsync(int fd) const {
    return ::fsync(fd);
}
int FileOps::close(int fd) const {
    return ::close(fd);
}
int FileOps::rename(const char* from, const char* to) const {
    return ::rename(from, to);
}
int FileOps::linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) const {
    return ::linkat(from_dir, from, to_dir, to, flags);
}
int FileOps::open(const char* path, int flags, mode_t mode) const {
    return ::open(path, flags, mode);
}

// ---- LineReader -------------------------------------------------------------

LineReader::LineReader(std::size_t block_size) : buf_(block_size), block_size_(block_size) {}

// Reads the first block at once, so crlf() can answer before any line is taken. It also means the
// descriptor's offset is already ahead of what callers have consumed.
void LineReader::attach(int fd) {
    fd_ = fd;
    from_memory_ = false;
    pos_ = len_ = 0;
    eof_ = false;
    error_ = 0;
    eol_known_ = crlf_ = false;
    fill();
    // The file's line end is that of its first line, when it lies in the first block.
    if (const void* nl = std::memchr(buf_.data(), '\n', len_)) {
        std::size_t at = static_cast<const char*>(nl) - buf_.data();
        crlf_ = at > 0 && buf_[at - 1] == '\r';
        eol_known_ = true;
    }
}

void LineReader::attach_text(std::string_view text) {
    fd_ = -1;
    from_memory_ = true;
    // The text is copied, so the caller's storage may go away afterwards. Setting eof_ below keeps
    // fill from ever reading a descriptor.
    buf_.assign(text.begin(), text.end());
    pos_ = 0;
    len_ = text.size();
    eof_ = true;
    error_ = 0;
    eol_known_ = crlf_ = false;
    if (const void* nl = std::memchr(buf_.data(), '\n', len_)) {
        std::size_t at = static_cast<const char*>(nl) - buf_.data();
        crlf_ = at > 0 && buf_[at - 1] == '\r';
        eol_known_ = true;
    }
}

bool LineReader::fill() {
    // Refills only when every buffered byte is consumed, since a read overwrites the block from
    // its start. End of input and errors are sticky until the next attach.
    if (pos_ < len_) return true;
    pos_ = len_ = 0;
    if (eof_ || error_ != 0 || from_memory_) return false;
    // attach_text leaves the buffer as long as its text, so a later attach has to restore the
    // block size.
    if (buf_.size() != block_size_) buf_.resize(block_size_);
    for (;;) {
        ssize_t n = file_ops().read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A zero errno still becomes an error code, because failed() tests for nonzero.
            error_ = errno ? errno : EIO;
            return false;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        len_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool LineReader::read_line(Line& line) {
    line.text.clear();
    line.had_cr = false;
    // A line longer than the rest of the block is gathered over several refills.
    while (fill()) {
        const char* from = buf_.data() + pos_;
        std::size_t n = len_ - pos_;
        const void* nl = std::memchr(from, '\n', n);
        std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - from) + 1 : n;
        line.text.append(from, take);
        pos_ += take;
        if (nl) break;
    }
    std::size_t length = line.text.size();
    // Tested on the gathered line, not the block, so a CR ending one block and a line feed opening
    // the next still pair up: "ab\r" then "\n" gives "ab\n" with had_cr set.
    if (length >= 2 && line.text[length - 1] == '\n' && line.text[length - 2] == '\r') {
        line.text.erase(length - 2, 1);
        line.had_cr = true;
    }
    // Reached when attach found no line feed in the first block.
    if (!eol_known_ && line.has_newline()) {
        crlf_ = line.had_cr;
        eol_known_ = true;
    }
    // A last line without a line feed still counts. If a read fails midway, the bytes gathered so
    // far are returned with true, so failed() must be checked as well.
    return !line.text.empty();
}

bool LineReader::skip_bom() {
    if (!fill() || len_ - pos_ < 3) return false;
    if (std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) != 0) return false;
    pos_ += 3;
    return true;
}

// Also stops at a line whose end is not in the block, so the line read_line gives next need not
// start with first. Calling this again without read_line in between makes no progress.
void LineReader::pass_lines_not_starting_with(char first, LineWriter& out) {
    // Searches for the character itself rather than walking every line: a line
    // can only qualify where it occurs. pos_ is always the start of a line.
    while (fill()) {
        const char* base = buf_.data();
        std::size_t line_start = pos_; // start of the line holding the last hit
        std::size_t from = pos_;       // where the next search begins
        std::size_t stop;              // everything before it is passed through
        for (;;) {
            const void* hit = std::memchr(base + from, first, len_ - from);
            if (!hit) {
                // Pass the complete lines; a partial one is read_line's work.
                const void* nl = memrchr(base + from, '\n', len_ - from);
                stop = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1
                          : line_start;
                break;
            }
            std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
            if (const void* nl = memrchr(base + from, '\n', at - from))
                line_start = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
            // With first '#' and the block "ab#\n  #x\n", the hit at 2 fails because 'a' is not
            // blank. The hit at 6 has its line start at 4 and only blanks before it, so 4 bytes
            // are passed and pos_ becomes 4.
            std::size_t q = line_start;
            while (q < at && text::is_space(base[q]))
                ++q;
            // A line that qualifies: stop at its start and leave it to read_line.
            if (q == at) {
                stop = line_start;
                break;
            }
            from = at + 1;
        }
        if (stop > pos_) out.write_raw(std::string_view(base + pos_, stop - pos_));
        pos_ = stop;
        // Bytes remain only at a qualifying or incomplete line; a block that ended on a line feed
        // is used up, and the next one is loaded.
        if (pos_ < len_) return;
    }
}

// The view points into the reader's own buffer and holds only until the next call that refills it.
std::string_view LineReader::next_block() {
    if (!fill()) return {};
    std::string_view block(buf_.data() + pos_, len_ - pos_);
    pos_ = len_;
    return block;
}

// ---- LineWriter -------------------------------------------------------------

LineWriter::LineWriter() : buf_(BLOCK_SIZE) {}

void LineWriter::attach(int fd) {
    fd_ = fd;
    sink_ = false;
    string_ = nullptr;
    restart();
}

void LineWriter::attach_sink() {
    fd_ = -1;
    sink_ = true;
    string_ = nullptr;
    restart();
}

void LineWriter::attach_string(std::string* out) {
    fd_ = -1;
    sink_ = false;
    string_ = out;
    restart();
}

// Unflushed bytes are dropped, not written. The crlf_ setting survives, and a target string is
// emptied.
void LineWriter::restart() {
    used_ = 0;
    written_ = kicked_ = 0;
    error_ = 0;
    at_line_start_ = true;
    if (string_) string_->clear();
}

void LineWriter::put(std::string_view bytes) {
    if (bytes.empty()) return;
    // Updated before the error and sink checks, so a dry run reports the same line starts as a
    // real one.
    at_line_start_ = bytes.back() == '\n';
    if (error_ != 0 || sink_) return;
    if (string_) {
        string_->append(bytes);
        return;
    }
    // Large pieces (whole blocks passed through) go straight to the file.
    if (bytes.size() > buf_.size() - used_ || (used_ == 0 && bytes.size() >= buf_.size() / 2)) {
        if (flush() != 0) return;
        if (bytes.size() >= buf_.size() / 2) {
            emit(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buf_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void LineWriter::write_raw(std::string_view bytes) {
    put(bytes);
}

void LineWriter::write_bom() {
    put("\xEF\xBB\xBF");
    at_line_start_ = true;
}

// Expects bare line feeds: a CR already before one is kept, and another is added.
void LineWriter::write_text(std::string_view text) {
    if (!crlf_) {
        put(text);
        return;
    }
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            put(text);
            return;
        }
        put(text.substr(0, nl));
        put("\r\n");
        text.remove_prefix(nl + 1);
    }
}

void LineWriter::write_line(const Line& line) {
    if (!line.has_newline()) {
        put(line.view());
        return;
    }
    put(std::string_view(line.text).substr(0, line.length() - 1));
    // Uses the line's own had_cr, not crlf_, so a file with mixed line ends keeps them.
    put(line.had_cr ? "\r\n" : "\n");
}

// Hands the bytes to the system but does not fsync them.
int LineWriter::flush() {
    if (error_ != 0) return -1;
    if (used_ > 0 && fd_ >= 0) emit(buf_.data(), used_);
    used_ = 0;
    return error_ != 0 ? -1 : 0;
}

// Loops because a write may take only part of the data. A result of zero is recorded as ENOSPC,
// which also keeps the loop from spinning.
void LineWriter::emit(const char* data, std::size_t len) {
    const FileOps& ops = file_ops();
    for (std::size_t done = 0; done < len;) {
        ssize_t n = ops.write(fd_, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n == 0 ? ENOSPC : errno ? errno : EIO;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += len;
    // Start writing back what is done, so that the final fsync has less to
    // wait for. Only a hint: the fsync before the rename is what counts.
    if (written_ - kicked_ >= WRITEBACK_STEP) {
        ::sync_file_range(fd_, static_cast<off_t>(kicked_), static_cast<off_t>(written_ - kicked_),
                          SYNC_FILE_RANGE_WRITE);
        kicked_ = written_;
    }
}

} // namespace sedit
