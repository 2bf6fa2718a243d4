// Definition file reader: a file is read whole, with one read, into the
// block that becomes its text block; one pass splits its lines, normalises
// each to the front of the block and packs them there. include lines load
// further files into the following slots, top-level set lines run at once.
#include "base/definition_files.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/base_state.h"
#include "base/hooks.h"
#include "base/messages.h"
#include "pc/dos.h"
#include "text/cp437.h"
#include "text/scanner.h"

namespace base {

const char* const RUN_MODE_WORDS[4] = {"unknown", "menu", "script", ""};

namespace {

using Block = DefinitionBlock;

constexpr std::size_t MAX_READ = 4096; // longest read: 4095 characters
constexpr std::size_t END_MARKER = 4;  // NUL bytes after the last line's NUL
constexpr const char* INCLUDE_FAILED = "can not read include file.\n";

DefinitionTexts& texts() {
    return base_state().definitions;
}

void run_set_line(const char* statement) {
    Hooks& h = hooks();
    if (h.set_line != nullptr) h.set_line(h.set_line_context, statement);
}

// ---- normalising ----

// The scanner's white-space class, cached for the per-character loops below;
// and the same without the line feed, for lines read straight out of a file,
// which end at their line feed.
constexpr std::array<bool, 256> make_space(bool line_feed) {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '})
        t[c] = line_feed || c != '\n';
    return t;
}
constexpr std::array<bool, 256> SPACE = make_space(true);
constexpr std::array<bool, 256> SPACE_IN_FILE = make_space(false);
// Characters that trimming and collapsing copy unchanged: not blank, not a
// double quote, not the end of the line.
constexpr std::array<bool, 256> PLAIN = [] {
    std::array<bool, 256> t{};
    for (int c = 1; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = c != '"' && !SPACE[static_cast<std::size_t>(c)];
    return t;
}();
static_assert(SPACE[' '] && SPACE['\n'] && !SPACE_IN_FILE['\n'] && SPACE_IN_FILE['\r']);

bool blank(char c) {
    return SPACE[static_cast<unsigned char>(c)];
}

void invert(char* line) {
    if (static_cast<unsigned char>(line[0]) < 0x80) return;
    std::size_t len = std::strlen(line);
    for (std::size_t i = 0; i < len; ++i)
        if (line[i] != '\n') line[i] = static_cast<char>(~line[i]);
}

bool comment_starts(const char* p) {
    return p[0] == '\t' && p[1] == '#';
}

// Whether any of the eight bytes of w is below 0x23: white space, a double
// quote, a NUL (every byte that is not PLAIN), or a few plain ones (never
// missing one of the others). Bytes of 0x80 and above count as plain.
bool any_below_0x23(std::uint64_t w) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    return ((w - ONES * 0x23) & ~w & (ONES * 0x80)) != 0;
}

// Copies the run of PLAIN characters at in to out, eight at a time while it
// lasts; gives the position after the run. The bytes at in may be read eight
// past the run's end (the reader's blocks have room for that), and out never
// passes in.
char* plain_run(const char*& in, char* out) {
    for (;;) {
        std::uint64_t w;
        std::memcpy(&w, in, 8);
        if (any_below_0x23(w)) break;
        std::memcpy(out, &w, 8);
        in += 8;
        out += 8;
    }
    while (PLAIN[static_cast<unsigned char>(*in)])
        *out++ = *in++;
    return out;
}

// Removes the comment, trims the line and, outside double quotes, makes every
// run of white space one space, all in one pass; gives the new length.
// A line whose first non-blank character is '#' becomes empty; otherwise the
// first TAB directly before a '#' ends the line, inside quotes too. A quoted
// string is copied as written; one without its closing quote runs to the
// (trimmed) end of the line.
// The result is written from out on, which is line or lies before it (the
// writing never passes the reading). The line ends at its NUL, and with
// in_file at a line feed too (which is then no white space). *stopped, when
// given, receives where the reading stopped: at the end, or at a comment.
template <bool in_file>
std::size_t comment_trim_collapse(const char* line, char* out, const char** stopped = nullptr) {
    constexpr const std::array<bool, 256>& blanks = in_file ? SPACE_IN_FILE : SPACE;
    auto is_blank = [](char c) { return blanks[static_cast<unsigned char>(c)]; };
    auto ends = [](char c) { return c == '\0' || (in_file && c == '\n'); };
    char* const start = out;
    const char* in = line;
    while (is_blank(*in))
        ++in;
    if (*in == '#') {
        if (stopped != nullptr) *stopped = in;
        *out = '\0';
        return 0;
    }
    for (;;) {
        // A run of ordinary characters; while nothing has been removed yet
        // the text is already in place and is only passed over.
        if (!in_file) {
            // A text of its own: no bytes may be read past its end.
            if (out == in) {
                while (PLAIN[static_cast<unsigned char>(*in)])
                    ++in;
                out = const_cast<char*>(in);
            } else {
                while (PLAIN[static_cast<unsigned char>(*in)])
                    *out++ = *in++;
            }
        } else {
            out = plain_run(in, out);
        }
        if (ends(*in)) break;
        if (*in == '"') {
            char* quote = out;
            *out++ = *in++;
            while (!ends(*in) && *in != '"' && !comment_starts(in))
                *out++ = *in++;
            if (*in == '"') {
                *out++ = *in++;
                continue;
            }
            // Unclosed: the string ends with the line, its trailing blanks trimmed.
            while (out > quote + 1 && blank(out[-1]))
                --out;
            break;
        }
        while (is_blank(*in) && !comment_starts(in))
            ++in;
        if (ends(*in) || comment_starts(in)) break;
        *out++ = ' ';
    }
    if (stopped != nullptr) *stopped = in;
    *out = '\0';
    return static_cast<std::size_t>(out - start);
}

std::size_t normalise(char* line) {
    invert(line);
    return comment_trim_collapse<false>(line, line);
}

// ---- reading ----

} // namespace

bool read_as_utf8(text::Utf8Fit fit) {
    const char* forced = std::getenv("MENU_ENCODING");
    if (forced != nullptr) {
        if (text::word_is(forced, "utf8") || text::word_is(forced, "utf-8")) return true;
        if (text::word_is(forced, "cp437")) return false;
    }
    return fit == text::UTF8_CP437;
}

namespace {

void report_include(const char* name) {
    base::show_message2("%s: %s", name, INCLUDE_FAILED);
}

int load_slot(pc::DosFolderCache* folders);

// include NAME: loads NAME into the next slot; a name that cannot be loaded
// (missing, unreadable, too long, or no slot left) is reported.
void include_file(const char* line, pc::DosFolderCache* folders) {
    const char* name = text::next_word(line);
    std::size_t len = static_cast<std::size_t>(text::skip_to_space(name) - name);
    std::array<char, 2 * DEFINITION_PATH_SIZE> shown{};
    text::copy_plain_word(shown.data(), shown.size(), name);
    if (len == 0 || len >= DEFINITION_PATH_SIZE || texts().files.count >= MAX_DEFINITION_FILES) {
        report_include(shown.data());
        return;
    }
    text::copy_plain_word(texts().files.path[texts().files.count], DEFINITION_PATH_SIZE, name);
    if (load_slot(folders) == 0) report_include(shown.data());
}

// What becomes of one normalised line: stored (true) or used up here.
bool handle_line(const char* line, bool* block_begun, pc::DosFolderCache* folders) {
    if (*line == '\0') return false;
    // Only a line that starts with the letter of one of the words is one.
    const char first = static_cast<char>(*line | 0x20);
    if (first != 'i' && first != 's' && first != 'm') return true;
    if (text::word_is(line, "include")) {
        include_file(line, folders);
        return false;
    }
    if (!*block_begun && text::word_is(line, "set")) {
        run_set_line(text::next_word(line));
        return false;
    }
    if (text::word_is(line, "menu") || text::word_is(line, "script")) *block_begun = true;
    return true;
}

// One file being read. Its block holds the file's bytes, read once, behind
// the stored lines, which are normalised out of those bytes to the write
// position at the block's start; the writing never reaches the bytes not yet
// read (see load_definition_file).
struct FileLoad {
    int slot;
    char* buffer;
    std::size_t limit;                     // a part holds at most limit - 1 characters
    char* in;                              // the next byte of the file
    char* end;                             // the end of its bytes (a Ctrl-Z ends them)
    bool utf8;                             // read as UTF-8
    std::size_t write = 0;                 // end of the stored lines
    int stored = 0;                        // lines stored
    bool block_begun = false;              // a menu or script line was seen
    std::int32_t line_number = 1;          // source line of the next part
    pc::DosFolderCache* folders = nullptr; // the load's folders, for its includes
};

// A part of the file as DOS text mode reads it: at most limit - 1
// characters (CR LF counting as one, a line feed) up to and including a line
// feed, which is dropped (with the CR before it). [*start, *stop) receives
// its characters in place.
bool next_part(FileLoad& f, char** start, char** stop) {
    char* p = f.in;
    if (p >= f.end) return false;
    const auto left = static_cast<std::size_t>(f.end - p);
    const std::size_t most = f.limit - 1;
    // The usual line: its line feed within reach, and short enough.
    const std::size_t reach = left < most + 1 ? left : most + 1;
    if (char* lf = static_cast<char*>(std::memchr(p, '\n', reach))) {
        const bool cr = lf > p && lf[-1] == '\r';
        if (static_cast<std::size_t>(lf - p) + 1 - (cr ? 1 : 0) <= most) {
            *start = p;
            *stop = cr ? lf - 1 : lf;
            f.in = lf + 1;
            ++f.line_number;
            return true;
        }
    }
    // A part of a longer line (or of the last one): the characters one by
    // one, CR LF made a line feed in place.
    char* out = p;
    std::size_t taken = 0;
    bool line_feed = false;
    while (taken + 1 < f.limit && p < f.end) {
        char c = *p++;
        if (c == '\r' && p < f.end && *p == '\n') {
            c = '\n';
            ++p;
        }
        ++taken;
        if (c == '\n') {
            line_feed = true;
            break;
        }
        *out++ = c;
    }
    *start = f.in;
    *stop = out;
    f.in = p;
    if (line_feed) ++f.line_number;
    return true;
}

// One part becomes a normalised line at the write position, and is stored
// or used up there. The byte after the part is lent for its NUL meanwhile.
void take_part(FileLoad& f, char* part, char* stop, std::int32_t source_line) {
    const char lent = *stop;
    *stop = '\0';
    if (f.utf8) {
        text::utf8_to_cp437(part, static_cast<std::size_t>(stop - part));
    } else {
        invert(part);
    }
    char* line = f.buffer + f.write;
    const std::size_t kept = comment_trim_collapse<false>(part, line);
    *stop = lent;
    texts().position = {f.slot, source_line};
    if (handle_line(line, &f.block_begun, f.folders)) {
        f.write += kept + 1;
        ++f.stored;
        if (texts().record_lines)
            texts().line_numbers[static_cast<std::size_t>(f.slot)].push_back(source_line);
    }
}

// The usual line, normalised straight out of the file's bytes: a line of a
// file not read as UTF-8 whose first byte is below 0x80 (nothing to invert).
// It ends at its line feed (a CR before it is trailing white space), and a
// part holds at most limit - 1 characters: the byte there is lent for a NUL.
void take_line(FileLoad& f) {
    char* part = f.in;
    const std::int32_t source_line = f.line_number;
    const std::size_t most = f.limit - 1;
    char* const stop = static_cast<std::size_t>(f.end - part) > most ? part + most : f.end;
    const char lent = *stop;
    *stop = '\0';
    char* line = f.buffer + f.write;
    const char* stopped = nullptr;
    const std::size_t kept = comment_trim_collapse<true>(part, line, &stopped);
    // A comment or a NUL stopped the reading before the line's end.
    if (*stopped != '\n' && stopped != stop) {
        const void* lf = std::memchr(stopped, '\n', static_cast<std::size_t>(stop - stopped));
        stopped = lf != nullptr ? static_cast<const char*>(lf) : stop;
    }
    *stop = lent;
    if (*stopped == '\n' && stopped != stop) {
        ++f.line_number;
        ++stopped;
    }
    f.in = const_cast<char*>(stopped);
    texts().position = {f.slot, source_line};
    if (handle_line(line, &f.block_begun, f.folders)) {
        f.write += kept + 1;
        ++f.stored;
        if (texts().record_lines)
            texts().line_numbers[static_cast<std::size_t>(f.slot)].push_back(source_line);
    }
}

} // namespace

DefinitionFiles& definition_files() {
    return texts().files;
}

void normalise_line(char* line) {
    if (line) normalise(line);
}

namespace {

// Loads path[count] into slot count, finding its folder through the load's folders.
int load_slot(pc::DosFolderCache* folders) {
    const int i = texts().files.count;
    if (i < 0 || i >= MAX_DEFINITION_FILES) return 0;
    const char* path = texts().files.path[i];
    if (strnlen(path, DEFINITION_PATH_SIZE) >= DEFINITION_PATH_SIZE) return 0;

    std::int64_t file_size = 0;
    const int fd = pc::dos_open_whole(path, &file_size, folders);
    if (fd < 0) return 0;
    const auto size = static_cast<std::size_t>(file_size);
    // Lines are never split in a file shorter than one read; longer lines are
    // read in parts of limit - 1 characters, each part a line of its own.
    const std::size_t limit = size < MAX_READ ? size + 2 : MAX_READ;
    // A part stores at most its bytes (its NUL where its line feed was),
    // one more when it has no line feed: a part of a long line, or the last
    // line. That many bytes in front of the file's bytes keep the writing
    // behind the reading; one byte after them is lent for a NUL.
    const std::size_t front = size / (limit - 1) + 2;
    // Eight more bytes let the line reader look at words past the end.
    const std::size_t capacity = front + size + 1 + END_MARKER + 8;
    Block block(static_cast<char*>(std::malloc(capacity)));
    if (!block) {
        pc::dos_close_whole(fd);
        return 0;
    }
    char* bytes = block.get() + front;
    const std::size_t got = pc::dos_read_whole(fd, bytes, size);
    pc::dos_close_whole(fd);
    std::memset(bytes + got, 0, capacity - front - got); // what the reader may look at past the end
    texts().files.count = static_cast<std::int16_t>(i + 1);
    texts().files.text[i] = block.get();
    texts().blocks[i] = std::move(block);
    texts().line_numbers[i].clear();

    // DOS text mode ends the file at a Ctrl-Z.
    char* end = bytes + got;
    if (char* eof = static_cast<char*>(std::memchr(bytes, 0x1A, got))) end = eof;
    const bool utf8 = read_as_utf8(text::utf8_fit(bytes, static_cast<std::size_t>(end - bytes)));
    FileLoad f{i, texts().blocks[i].get(), limit, bytes, end, utf8};
    f.folders = folders;
    *end = '\0'; // the byte after the file's bytes ends the last line
    const LoadPosition outer = texts().position;
    while (f.in < f.end) {
        if (!f.utf8 && static_cast<unsigned char>(*f.in) < 0x80) {
            take_line(f);
            continue;
        }
        char* part = nullptr;
        char* stop = nullptr;
        const std::int32_t source_line = f.line_number;
        if (!next_part(f, &part, &stop)) break;
        take_part(f, part, stop, source_line);
    }
    char* buffer = f.buffer;
    const std::size_t write = f.write;
    const int stored = f.stored;
    texts().position = outer;
    std::memset(buffer + write, 0, END_MARKER);
    if (char* shrunk = static_cast<char*>(std::realloc(buffer, write + END_MARKER))) {
        (void)texts().blocks[i].release();
        texts().blocks[i].reset(shrunk);
        texts().files.text[i] = shrunk;
    }
    return stored + 1;
}

} // namespace

int load_definition_file() {
    pc::DosFolderCache folders;
    return load_slot(&folders);
}

bool load_position(int* slot, std::int32_t* line) {
    if (texts().position.slot < 0) return false;
    *slot = texts().position.slot;
    *line = texts().position.line;
    return true;
}

void set_line_recording(bool on) {
    texts().record_lines = on;
}

std::span<const std::int32_t> stored_line_numbers(int slot) {
    if (slot < 0 || slot >= MAX_DEFINITION_FILES) return {};
    return texts().line_numbers[static_cast<std::size_t>(slot)];
}

void definition_files_reset() {
    for (Block& b : texts().blocks)
        b.reset();
    for (std::vector<std::int32_t>& numbers : texts().line_numbers)
        numbers.clear();
    texts().files = DefinitionFiles{};
    texts().position = {-1, 0};
    texts().record_lines = false;
}

} // namespace base
