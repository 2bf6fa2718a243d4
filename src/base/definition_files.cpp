// Definition file reader: lines are read straight into the file's text block,
// normalised in place and packed; include lines load further files into the
// following slots, top-level set lines run at once.
#include "base/definition_files.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/hooks.h"
#include "base/messages.h"
#include "pc/dos.h"
#include "pc/reset_registry.h"
#include "text/cp437.h"
#include "text/scanner.h"

namespace base {

const char* const RUN_MODE_WORDS[4] = {"unknown", "menu", "script", ""};

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Block = std::unique_ptr<char, FreeDeleter>;

constexpr std::size_t MAX_READ = 4096; // longest read: 4095 characters
constexpr std::size_t END_MARKER = 4;  // NUL bytes after the last line's NUL
constexpr const char* INCLUDE_FAILED = "can not read include file.\n";

DefinitionFiles g_files{};
std::array<Block, MAX_DEFINITION_FILES> g_blocks;

// Where reading stands (the slot and source line), for reports made while a
// line is handled; slot -1 outside loading.
struct LoadPosition {
    int slot;
    std::int32_t line;
};
LoadPosition g_position{-1, 0};
// Source line numbers of the stored lines, kept only while recording is on.
bool g_record_lines = false;
std::array<std::vector<std::int32_t>, MAX_DEFINITION_FILES> g_line_numbers;

// A runner without a context: the function itself rides in the context slot.
const char* call_plain_runner(void* context, const char* statement) {
    return reinterpret_cast<SetLineRunner>(context)(statement);
}

void run_set_line(const char* statement) {
    Hooks& h = hooks();
    if (h.set_line != nullptr) h.set_line(h.set_line_context, statement);
}

// ---- normalising ----

// The scanner's white-space class, cached for the per-character loops below.
const std::array<bool, 256> SPACE = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            text::char_class(static_cast<unsigned char>(c)) & text::CHAR_SPACE;
    return t;
}();
// Characters that trimming and collapsing copy unchanged: not blank, not a
// double quote, not the end of the line.
const std::array<bool, 256> PLAIN = [] {
    std::array<bool, 256> t{};
    for (int c = 1; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            c != '"' && !(text::char_class(static_cast<unsigned char>(c)) & text::CHAR_SPACE);
    return t;
}();
bool blank(char c) {
    return SPACE[static_cast<unsigned char>(c)];
}

const char* skip_blanks(const char* p) {
    while (blank(*p))
        ++p;
    return p;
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

// Removes the comment, trims the line and, outside double quotes, makes every
// run of white space one space, all in one pass; gives the new length.
// A line whose first non-blank character is '#' becomes empty; otherwise the
// first TAB directly before a '#' ends the line, inside quotes too. A quoted
// string is copied as written; one without its closing quote runs to the
// (trimmed) end of the line.
std::size_t comment_trim_collapse(char* line) {
    char* out = line;
    const char* in = skip_blanks(line);
    if (*in == '#') in = "";
    for (;;) {
        // A run of ordinary characters; while nothing has been removed yet
        // the text is already in place and is only passed over.
        if (out == in) {
            while (PLAIN[static_cast<unsigned char>(*in)])
                ++in;
            out = line + (in - line);
        } else {
            while (PLAIN[static_cast<unsigned char>(*in)])
                *out++ = *in++;
        }
        if (*in == '\0') break;
        if (*in == '"') {
            char* quote = out;
            *out++ = *in++;
            while (*in && *in != '"' && !comment_starts(in))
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
        while (blank(*in) && !comment_starts(in))
            ++in;
        if (*in == '\0' || comment_starts(in)) break;
        *out++ = ' ';
    }
    *out = '\0';
    return static_cast<std::size_t>(out - line);
}

std::size_t normalise(char* line) {
    invert(line);
    return comment_trim_collapse(line);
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

// include NAME: loads NAME into the next slot; a name that cannot be loaded
// (missing, unreadable, too long, or no slot left) is reported.
void include_file(const char* line) {
    const char* name = text::next_word(line);
    std::size_t len = static_cast<std::size_t>(text::skip_to_space(name) - name);
    std::array<char, 2 * DEFINITION_PATH_SIZE> shown{};
    text::copy_plain_word(shown.data(), shown.size(), name);
    if (len == 0 || len >= DEFINITION_PATH_SIZE || g_files.count >= MAX_DEFINITION_FILES) {
        report_include(shown.data());
        return;
    }
    text::copy_plain_word(g_files.path[g_files.count], DEFINITION_PATH_SIZE, name);
    if (load_definition_file() == 0) report_include(shown.data());
}

// What becomes of one normalised line: stored (true) or used up here.
bool handle_line(const char* line, bool* block_begun) {
    if (*line == '\0') return false;
    if (text::word_is(line, "include")) {
        include_file(line);
        return false;
    }
    if (!*block_begun && text::word_is(line, "set")) {
        run_set_line(text::next_word(line));
        return false;
    }
    if (text::word_is(line, "menu") || text::word_is(line, "script")) *block_begun = true;
    return true;
}

// One file being read: its buffer and where the stored lines end.
struct FileLoad {
    int slot;
    char* buffer;
    std::size_t capacity;
    std::size_t limit;            // a read takes at most limit - 1 characters
    std::size_t write = 0;        // end of the stored lines
    int stored = 0;               // lines stored
    bool block_begun = false;     // a menu or script line was seen
    std::int32_t line_number = 1; // source line of the next part
};

// Reads the next part at `at` (never beyond the buffer, even when the file
// grew since the stat): at most limit - 1 characters up to a line feed, which
// is removed. Gives its length (a NUL inside the part ends the line that
// normalising makes of it), or false at the end of the file. *source_line
// receives the part's line number.
bool read_part(pc::DosTextReader& reader, FileLoad& f, char* at, std::size_t* length,
               std::int32_t* source_line) {
    const std::size_t room = f.capacity - END_MARKER - static_cast<std::size_t>(at - f.buffer);
    const std::size_t n = room < f.limit ? room : f.limit;
    std::size_t len = n < 2 ? 0 : reader.read_line(at, n);
    if (len == 0) return false;
    *source_line = f.line_number;
    if (len > 0 && at[len - 1] == '\n') {
        at[--len] = '\0';
        ++f.line_number;
    }
    *length = len;
    return true;
}

// One part (length bytes at part, at or after the write position) becomes a
// normalised line at the write position, and is stored or used up there.
void take_part(FileLoad& f, char* part, std::size_t length, bool utf8, std::int32_t source_line) {
    if (utf8) length = text::utf8_to_cp437(part, length);
    char* line = f.buffer + f.write;
    if (line != part) std::memmove(line, part, length + 1);
    const std::size_t kept = utf8 ? comment_trim_collapse(line) : normalise(line);
    g_position = {f.slot, source_line};
    if (handle_line(line, &f.block_begun)) {
        f.write += kept + 1;
        ++f.stored;
        if (g_record_lines) g_line_numbers[static_cast<std::size_t>(f.slot)].push_back(source_line);
    }
}

} // namespace

DefinitionFiles& definition_files() {
    return g_files;
}

void normalise_line(char* line) {
    if (line) normalise(line);
}

int load_definition_file() {
    const int i = g_files.count;
    if (i < 0 || i >= MAX_DEFINITION_FILES) return 0;
    const char* path = g_files.path[i];
    if (strnlen(path, DEFINITION_PATH_SIZE) >= DEFINITION_PATH_SIZE) return 0;

    pc::DosStat st{};
    if (pc::dos_stat(path, &st) != 0 || st.kind != pc::DOS_FILE || st.size < 0) return 0;
    const auto size = static_cast<std::size_t>(st.size);
    // Lines are never split in a file shorter than one read; longer lines are
    // read in parts of limit - 1 characters, each part a line of its own.
    const std::size_t limit = size < MAX_READ ? size + 2 : MAX_READ;
    // Every part without its line feed stores one byte more than it read.
    const std::size_t capacity = size + size / (limit - 1) + 1 + END_MARKER + 16;
    Block block(static_cast<char*>(std::calloc(capacity, 1)));
    if (!block) return 0;

    auto reader = std::make_unique<pc::DosTextReader>();
    if (reader->open(path) != 0) return 0;
    g_files.count = static_cast<std::int16_t>(i + 1);
    g_files.text[i] = block.get();
    g_blocks[i] = std::move(block);
    g_line_numbers[i].clear();

    FileLoad f{i, g_blocks[i].get(), capacity, limit};
    const LoadPosition outer = g_position;
    char* part = nullptr;
    std::size_t length = 0;
    std::int32_t source_line = 0;
    // Lines of ASCII read the same either way: each is taken as it comes.
    while (read_part(*reader, f, part = f.buffer + f.write, &length, &source_line)) {
        const text::Utf8Fit first_fit = text::utf8_fit(part, length);
        if (first_fit == text::UTF8_ASCII) {
            take_part(f, part, length, false, source_line);
            continue;
        }
        // From the first byte above ASCII on, the rest of the file decides how
        // it is read: the remaining parts are read first, each after the one
        // before, then taken in order (a stored line is never longer than its
        // part, so the write position never passes them).
        struct Part {
            std::size_t offset, length;
            std::int32_t line;
        };
        std::vector<Part> parts{{static_cast<std::size_t>(part - f.buffer), length, source_line}};
        text::Utf8Fit fit = first_fit;
        char* next = part + length + 1;
        while (read_part(*reader, f, next, &length, &source_line)) {
            // Once a part rules UTF-8 out, no later part can change that.
            if (fit != text::UTF8_NO) fit = text::utf8_fit_join(fit, text::utf8_fit(next, length));
            parts.push_back({static_cast<std::size_t>(next - f.buffer), length, source_line});
            next += length + 1;
        }
        const bool utf8 = read_as_utf8(fit);
        for (const Part& p : parts)
            take_part(f, f.buffer + p.offset, p.length, utf8, p.line);
        break;
    }
    reader->close();
    char* buffer = f.buffer;
    const std::size_t write = f.write;
    const int stored = f.stored;
    g_position = outer;
    std::memset(buffer + write, 0, END_MARKER);
    if (char* shrunk = static_cast<char*>(std::realloc(buffer, write + END_MARKER))) {
        (void)g_blocks[i].release();
        g_blocks[i].reset(shrunk);
        g_files.text[i] = shrunk;
    }
    return stored + 1;
}

bool load_position(int* slot, std::int32_t* line) {
    if (g_position.slot < 0) return false;
    *slot = g_position.slot;
    *line = g_position.line;
    return true;
}

void set_line_recording(bool on) {
    g_record_lines = on;
}

std::span<const std::int32_t> stored_line_numbers(int slot) {
    if (slot < 0 || slot >= MAX_DEFINITION_FILES) return {};
    return g_line_numbers[static_cast<std::size_t>(slot)];
}

void definition_files_reset() {
    for (Block& b : g_blocks)
        b.reset();
    for (std::vector<std::int32_t>& numbers : g_line_numbers)
        numbers.clear();
    g_files = DefinitionFiles{};
    g_position = {-1, 0};
    g_record_lines = false;
}

void set_set_line_runner(SetLineRunner runner) {
    Hooks& h = hooks();
    if (runner == nullptr) {
        h.set_line = nullptr;
        h.set_line_context = nullptr;
        return;
    }
    h.set_line = call_plain_runner;
    h.set_line_context = reinterpret_cast<void*>(runner);
}

namespace {

[[maybe_unused]] const bool reset_registered =
    pc::register_reset(pc::RESET_RELEASE, 50, "definition texts", definition_files_reset);

} // namespace

} // namespace base
