// sedit file layer: buffered line reading and checked writing on host file
// descriptors, exclusive creation of numbered files, and the seam through
// which tests inject read and write failures.
//
// Bytes are opaque: a line is the bytes up to and including a line feed (a CR
// directly before it is remembered, not kept in the text), whatever its
// length: a physical line is always one line. Lines copied unchanged are
// written back exactly as read, so CR LF, LF, a missing last line end, NUL
// bytes and any code page survive.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sedit {

// The system calls the editor's file work goes through: the system's own, or
// those of a test that derives from it to simulate a full disk, an I/O error,
// a short write or another program at work on the file.
class LineWriter;

class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual ssize_t read(int fd, void* buf, std::size_t len) const;
    virtual ssize_t write(int fd, const void* buf, std::size_t len) const;
    virtual int fsync(int fd) const;
    virtual int close(int fd) const;
    virtual int rename(const char* from, const char* to) const;
    virtual int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) const;
    virtual int open(const char* path, int flags, mode_t mode) const; // files the editor creates
};
// Installs ops in the editor's state (the caller keeps it alive); nullptr
// restores the system calls, as the run state's reset does.
void set_file_ops(const FileOps* ops);
const FileOps& file_ops();

// The most characters of a line that the script command stores at a receive
// address (its line feed included), and the NUL after them.
constexpr std::size_t LINE_SIZE = 512;

struct Line {
    std::string text; // the whole line, its line feed included; may hold NUL bytes
    bool had_cr;      // the line feed was preceded by a CR in the file
    std::string_view view() const { return text; }
    std::size_t length() const { return text.size(); }
    bool has_newline() const { return !text.empty() && text.back() == '\n'; }
};

class LineReader {
  public:
    // block_size: bytes read at a time (tests use small ones to cross blocks).
    explicit LineReader(std::size_t block_size = 256 * 1024);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Starts reading fd from its current offset (the reader does not own fd).
    void attach(int fd);
    // Reads a text held in memory (tests, and nothing else).
    void attach_text(std::string_view text);
    // Gives false at the end of the input or on a read error (see failed()).
    bool read_line(Line& line);
    // Skips a UTF-8 byte-order mark at the current position; true when there was one.
    bool skip_bom();
    // Writes out, exactly as read, the lines whose first non-blank character
    // is not first, and stops at the start of any other line. What read_line
    // would give, only faster.
    void pass_lines_not_starting_with(char first, LineWriter& out);
    // Hands out the rest of the input in blocks: a view of the next bytes, or
    // an empty view at the end or on error.
    std::string_view next_block();

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    // The line end of the file's first line: true for CR LF.
    bool crlf() const { return crlf_; }

  private:
    bool fill();

    int fd_ = -1;
    std::string_view memory_;
    bool from_memory_ = false;
    std::vector<char> buf_;
    std::size_t block_size_;
    std::size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    bool eol_known_ = false;
    bool crlf_ = false;
    int error_ = 0;
};

class LineWriter {
  public:
    LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes to fd (not owned); attach_sink discards everything (a dry run);
    // attach_string collects into a string (tests).
    void attach(int fd);
    void attach_sink();
    void attach_string(std::string* out);

    // Bytes as given.
    void write_raw(std::string_view bytes);
    // Text made by the editor: every '\n' becomes the file's line end.
    void write_text(std::string_view text);
    // A UTF-8 byte-order mark: written, but the first line still starts after it.
    void write_bom();
    // A line exactly as it was read.
    void write_line(const Line& line);
    // Writes out the buffer; 0, or -1 when a write failed (now or earlier).
    int flush();
    // Forgets everything written: buffer, error, line state (the caller empties the file).
    void restart();

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    // Whether the next byte starts a line (nothing written yet, or a '\n' last).
    bool at_line_start() const { return at_line_start_; }
    void set_crlf(bool crlf) { crlf_ = crlf; }
    bool crlf() const { return crlf_; }

  private:
    void put(std::string_view bytes);
    void emit(const char* data, std::size_t len); // to the file, checked

    int fd_ = -1;
    bool sink_ = false;
    std::string* string_ = nullptr;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    std::size_t written_ = 0, kicked_ = 0; // bytes written; bytes handed to writeback
    bool at_line_start_ = true;
    bool crlf_ = false;
    int error_ = 0;
};

} // namespace sedit
