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
#include "sedit/file_job.h"
#include "sedit/file_kind.h"
#include "sedit/long_options.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"

namespace sedit {

namespace {

constexpr const char* USAGE =
    "sedit [-dnqw] -{I,B,C} path file [section] keyword[=[+]name] value action\n";
constexpr const char* USAGE_STDOUT_NOTE =
    "action p writes the found line to standard output (no receive address is needed)\n";

// The editor's state: one record, made fresh by the run state's reset.
struct EditorState {
    SeditRequest request;
    std::string command;                          // the split command text
    std::array<char*, SEDIT_MAX_WORDS + 1> words; // pointers into command
    EditReport report;                            // what the last engine pass met
    std::string reason; // why the arguments were refused, for the line after the message
    ReceiveMode receive_mode = RECEIVE_MEMORY;
    PathMode path_mode = PATHS_DOS;
    // Seams: where the standard streams' text goes (null: the console) and
    // the system calls of the file work.
    OutputSink* output = nullptr;
    const FileOps* ops = nullptr;
};

EditorState editor;
const FileOps system_ops;

// ---- argument parsing -------------------------------------------------------

// One flag letter; false for a letter not in the list.
bool apply_flag(SeditRequest& req, char letter) {
    if (FileKind kind = kind_by_flag(letter); kind != KIND_NONE) {
        req.kind = kind;
        return true;
    }
    switch (letter) {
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
    if (has_sections(req.kind)) {
        for (const char** f : ini)
            if (!*f) return f;
    } else {
        for (const char** f : other)
            if (!*f) return f;
    }
    return nullptr;
}

// With -d: the request on standard error.
void echo_request(const SeditRequest& req) {
    print_out(pc::CONSOLE_STDERR, "%s %s ", req.path, req.file);
    if (has_sections(req.kind)) print_out(pc::CONSOLE_STDERR, "%s ", req.section);
    print_out(pc::CONSOLE_STDERR, "%s %s \n", req.keyword, req.value);
}

// The first positional field the kind needs that is missing: a code 2 to 7, or 0.
int missing_field(const SeditRequest& req) {
    if (req.kind == KIND_NONE) return SEDIT_NO_KIND;
    if (!req.path) return SEDIT_NO_PATH;
    if (!req.file) return SEDIT_NO_FILE;
    if (has_sections(req.kind) && !req.section) return SEDIT_NO_SECTION;
    if (!req.keyword) return SEDIT_NO_KEYWORD;
    if (!req.value) return SEDIT_NO_VALUE;
    return 0;
}

// What the line after "Unknown error." says for codes 2 to 7.
constexpr const char* MISSING_REASONS[] = {
    "sedit: no kind: give -I, -B or -C before the third word",
    "sedit: no path: give the directory that holds the file",
    "sedit: no file: give the file's name after its directory",
    "sedit: no section: an INI file (-I) needs the section after the file",
    "sedit: no keyword: give the key or command to find",
    "sedit: no value: give the value to add or set (\"\" for none)",
};

// The host path of the file named in the request, in the current DOS
// directory. In the standalone tool a name that DOS would take for a device
// (aux.ini, con.cfg) is the host file of that name. 0 or -1.
int host_path_of(const char* file, char* host, std::size_t size) {
    if (pc::dos_to_host(file, host, size) != 0) return -1;
    if (editor.path_mode != PATHS_HOST) return 0;
    pc::DosStat st{};
    if (pc::dos_stat(file, &st) != 0 || st.kind != pc::DOS_DEVICE) return 0;
    // The directory part as DOS finds it, the name exactly as written.
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::string dir(file, static_cast<std::size_t>(base - file));
    char dir_host[PATH_MAX];
    int rc = dir.empty() || dir.back() == ':'
                 ? pc::dos_host_cwd(dir_host, sizeof dir_host)
                 : pc::dos_to_host(dir.c_str(), dir_host, sizeof dir_host);
    if (rc != 0) return -1;
    int n = std::snprintf(host, size, "%s/%s", dir_host, base);
    return n < 0 || static_cast<std::size_t>(n) >= size ? -1 : 0;
}

// Everything done in the file's directory: backup, output, edit and replacement.
// Gives the result.
int edit_in_directory(const SeditRequest& req) {
    bool dos_names = editor.path_mode == PATHS_DOS;
    if (dos_names && req.write_back && !req.no_backup) {
        char name[pc::PATH_SIZE];
        if (!make_numbered_name(req.file, name, sizeof name)) {
            print_out(pc::CONSOLE_STDERR, "sedit: every name up to %s is taken\n", name);
            return SEDIT_NO_BACKUP_NAME;
        }
    }
    char host[PATH_MAX];
    if (host_path_of(req.file, host, sizeof host) != 0) {
        report_error("cannot read", req.file, ENOENT);
        return SEDIT_CANNOT_READ;
    }
    return run_file_job(req, JobFile{req.file, host, dos_names, -1});
}

} // namespace

namespace {

// Keeps what a check would print, instead of the console.
struct CheckOutput final : OutputSink {
    std::string text;
    void write(int stream, const char* data, std::size_t len) override {
        if (stream == pc::CONSOLE_STDERR) text.append(data, len);
    }
};

// Splits text into words in place, as sedit_command does; the count, or -1
// when there are more than SEDIT_MAX_WORDS.
int split_words(char* p, std::array<char*, SEDIT_MAX_WORDS + 1>& words) {
    int count = 0;
    for (;;) {
        p = text::skip_space(p);
        if (*p == '\0') return count;
        bool quoted = *p == '"';
        char* start = quoted ? p + 1 : p;
        char* end = quoted ? std::strchr(start, '"') : text::skip_to_space(p);
        if (!end) end = start + std::strlen(start);
        if (count == SEDIT_MAX_WORDS) {
            *end = '\0'; // the first word past the list, for the message
            words[SEDIT_MAX_WORDS] = start;
            return -1;
        }
        words[static_cast<std::size_t>(count++)] = start;
        p = end;
        if (*p != '\0') *p++ = '\0';
    }
}

} // namespace

SeditRequest& request() {
    return editor.request;
}

EditReport& edit_report() {
    return editor.report;
}

void report_error(const char* what, const char* name, int error, bool raise) {
    if (raise) pc::dos_report_host_error(error);
    print_out(pc::CONSOLE_STDERR, "sedit: %s %s: %s\n", what, name, std::strerror(error));
}

void set_path_mode(PathMode mode) {
    editor.path_mode = mode;
}

ReceiveMode receive_mode() {
    return editor.receive_mode;
}

void set_output_sink(OutputSink* sink) {
    editor.output = sink;
}

void set_file_ops(const FileOps* ops) {
    editor.ops = ops;
}

const FileOps& file_ops() {
    return editor.ops ? *editor.ops : system_ops;
}

void editor_state_reset() {
    editor = EditorState{};
}

void write_out(int stream, const char* data, std::size_t len) {
    if (editor.output)
        editor.output->write(stream, data, len);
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
    editor.receive_mode = mode;
}

void sedit_reset() {
    editor.request = SeditRequest{};
    editor.receive_mode = RECEIVE_MEMORY;
    editor.path_mode = PATHS_DOS;
    editor.report = EditReport{};
    editor.reason.clear();
    editor.command.clear();
    editor.command.shrink_to_fit();
    editor.words.fill(nullptr);
}

int sedit_fail(int code) {
    print_out(pc::CONSOLE_STDERR, "Unknown error.\n");
    if (!editor.reason.empty()) print_out(pc::CONSOLE_STDERR, "%s\n", editor.reason.c_str());
    return code;
}

int sedit_command(const char* command_text) {
    sedit_reset();
    editor.command = command_text ? command_text : "";
    int count = split_words(editor.command.data(), editor.words);
    if (count < 0) {
        // The word list is full: a word would be lost, so refuse the command.
        // The first word past the list is shown, as the split left it.
        const char* extra = editor.words[SEDIT_MAX_WORDS];
        write_out(pc::CONSOLE_STDERR, extra, std::strlen(extra));
        editor.reason = "sedit: more than 20 words";
        return sedit_fail(SEDIT_BAD_ARGUMENT);
    }
    if (is_long_options(count, editor.words.data()))
        return long_options_command(count, editor.words.data());
    return sedit_main(count, editor.words.data());
}

int check_command(const char* arguments, std::string& reason) {
    std::string line = std::string("sedit ") + (arguments ? arguments : "");
    std::array<char*, SEDIT_MAX_WORDS + 1> words{};
    int count = split_words(line.data(), words);
    reason.clear();
    if (count < 0) {
        reason = "sedit: more than 20 words";
        return SEDIT_BAD_ARGUMENT;
    }
    if (count <= 1) return 0; // the usage line: what a run shows, no fault of the line
    // The editor's state is the run's: keep it, check on the side, put it back.
    SeditRequest saved_request = editor.request;
    std::string saved_reason = editor.reason;
    OutputSink* saved_output = editor.output;
    CheckOutput out;
    editor.output = &out;
    editor.request = SeditRequest{};
    editor.reason.clear();
    int code = 0;
    if (is_long_options(count, words.data())) {
        code = check_long_options(count, words.data());
        if (code != 0) reason = out.text.substr(0, out.text.find('\n'));
    } else {
        for (int i = 1; i < count; ++i) // a substituted word is no flag group
            if (words[static_cast<std::size_t>(i)][0] == '-' &&
                std::strpbrk(words[static_cast<std::size_t>(i)], "$%"))
                words[static_cast<std::size_t>(i)][0] = 'x';
        code = sedit_parse_arguments(count, words.data());
        if (code != 0) reason = editor.reason.empty() ? "sedit: bad arguments" : editor.reason;
    }
    editor.output = saved_output;
    editor.request = saved_request;
    editor.reason = saved_reason;
    return code;
}

int sedit_parse_arguments(int word_count, char** words) {
    SeditRequest& req = request();
    bool ignored = false; // words read while no kind was known
    for (int i = 1; i < word_count; ++i) {
        const char* word = words[i];
        if (word[0] == '-') {
            for (const char* f = word + 1; *f != '\0'; ++f) {
                if (!apply_flag(req, *f)) {
                    print_out(pc::CONSOLE_STDERR, "%c in %s: ", *f, word);
                    editor.reason = std::string("sedit: -") + *f +
                                    " is no flag: the flags are -a -d -n -q -w, the kinds -I -B -C";
                    return SEDIT_BAD_ARGUMENT;
                }
            }
            continue;
        }
        bool ignore = false;
        const char** field = next_field(req, &ignore);
        if (ignore) {
            ignored = true;
            continue;
        }
        if (!field) {
            print_out(pc::CONSOLE_STDERR, "%s", word);
            editor.reason = std::string("sedit: one word too many: ") + word;
            return SEDIT_BAD_ARGUMENT;
        }
        *field = word;
    }
    if (int code = missing_field(req); code != 0) {
        editor.reason = MISSING_REASONS[code - SEDIT_NO_KIND];
        if (ignored && req.kind != KIND_NONE)
            editor.reason = "sedit: the kind flag (-I, -B or -C) must come before the third word";
        return code;
    }
    if (!req.action) req.action = "display";
    if (req.show_progress) echo_request(req);
    return 0;
}

int sedit_main(int word_count, char** words) {
    if (word_count <= 1) {
        print_out(pc::CONSOLE_STDOUT, "%s", USAGE);
        if (editor.receive_mode == RECEIVE_STDOUT)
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
    // A bare "D:" names the drive's current directory, which must be there too.
    if (pc::dos_chdir(req.path) != 0) {
        report_error("cannot change to", req.path, errno ? errno : ENOENT, false);
        pc::dos_return_to(start_directory); // the drive's directory did not change
        return sedit_fail(SEDIT_BAD_DIRECTORY);
    }

    int result = edit_in_directory(req);
    if (result == SEDIT_FILE_CHANGED) result = -1;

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
