// sedit long-option front: the words, the request they make, the run through
// the file job, and what is printed: the value of --get, the unified diff of
// --dry-run, and messages that name the file, section or key.
#include "sedit/long_options.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "sedit/file_job.h"
#include "sedit/sedit.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"
#include "version.h"

namespace sedit {

namespace {

// Printed through a "%s" format by long_options_main. The exit status numbers are written out by
// hand here, so a change to the STATUS_ values needs a matching change in this text.
constexpr const char* HELP =
    "Usage: sedit --get FILE SECTION KEY\n"
    "       sedit --set FILE SECTION KEY VALUE\n"
    "       sedit --del FILE SECTION [KEY]\n"
    "       sedit --comment FILE SECTION KEY\n"
    "       sedit [-adnqw] -{I,B,C} path file [section] keyword[=[+]name] value [action]\n"
    "Read or change one key of a configuration file in place.\n"
    "\n"
    "  --get          print the key's value (exit status 1 when it is missing)\n"
    "  --set          give the key the value; a missing key or section is added\n"
    "  --del          remove the key, or without KEY the whole section\n"
    "  --comment      comment the key's line out\n"
    "  --kind KIND    ini, config or batch (default from the name: .ini, .conf and\n"
    "                 .cfg are ini, config.sys is config, .bat is batch); config\n"
    "                 and batch files have no SECTION argument\n"
    "  --dry-run      change nothing; print a unified diff of what would change\n"
    "  --backup       keep the old file as NAME.000, NAME.001, ... beside it\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 done, 1 not found, 2 usage error, 3 the file could not be\n"
    "read or replaced.\n";

// The values are indexes into NAMES, WITH, WITHOUT and ACTIONS below, so a new or moved command
// means the same change in those four tables. CMD_NONE must stay 0: a zeroed LongRequest starts
// with it.
enum Command : int { CMD_NONE, CMD_GET, CMD_SET, CMD_DEL, CMD_COMMENT };

// One more than the longest form needs (FILE SECTION KEY VALUE is 4), so a fifth word is still
// stored and the count alone shows the excess.
constexpr std::size_t MAX_POSITIONAL = 5;

// What the words asked for.
struct LongRequest {
    Command command;
    const char* kind_word; // --kind, or nullptr
    bool dry_run;
    bool backup;
    bool help;
    bool version;
    // Pointers into the program's own words, not copies; slots from positional_count on are null.
    std::array<const char*, MAX_POSITIONAL> positional;
    std::size_t positional_count;
    // Set when a word finds the array full. positional_count then stays at MAX_POSITIONAL and no
    // longer tells how many words there were.
    bool too_many;
};

// ---- options ----------------------------------------------------------------

using OptionHandler = int (*)(LongRequest&, const char* value);

// Repeating the same command is accepted ("--get --get"); a second, different one gives -1, which
// ends parsing.
int set_command(LongRequest& r, Command command) {
    if (r.command != CMD_NONE && r.command != command) {
        print_out(pc::CONSOLE_STDERR, "sedit: only one of --get, --set, --del, --comment\n");
        return -1;
    }
    r.command = command;
    return 0;
}

int opt_get(LongRequest& r, const char*) {
    return set_command(r, CMD_GET);
}
int opt_set(LongRequest& r, const char*) {
    return set_command(r, CMD_SET);
}
int opt_del(LongRequest& r, const char*) {
    return set_command(r, CMD_DEL);
}
int opt_comment(LongRequest& r, const char*) {
    return set_command(r, CMD_COMMENT);
}
// Stores the word unchecked; kind_of judges it later. With two --kind options the last one counts.
int opt_kind(LongRequest& r, const char* value) {
    r.kind_word = value;
    return 0;
}
int opt_dry_run(LongRequest& r, const char*) {
    r.dry_run = true;
    return 0;
}
int opt_backup(LongRequest& r, const char*) {
    r.backup = true;
    return 0;
}
int opt_help(LongRequest& r, const char*) {
    r.help = true;
    return 0;
}
int opt_version(LongRequest& r, const char*) {
    r.version = true;
    return 0;
}

struct LongOption {
    const char* name;
    // Decides whether parse_option may use up the following word, and whether "=value" is an
    // error.
    bool takes_value;
    OptionHandler handler;
};
constexpr LongOption LONG_OPTIONS[] = {
    {"get", false, opt_get},         {"set", false, opt_set},   {"del", false, opt_del},
    {"comment", false, opt_comment}, {"kind", true, opt_kind},  {"dry-run", false, opt_dry_run},
    {"backup", false, opt_backup},   {"help", false, opt_help}, {"version", false, opt_version},
};

// One "--name" or "--name=value" word (the value may be the next word).
int parse_option(LongRequest& r, int& i, int word_count, char** words) {
    // The caller has checked that the word begins with two dashes, so skipping two characters
    // stays inside it.
    std::string_view word(words[i] + 2);
    std::size_t eq = word.find('=');
    // Without '=' eq is npos and substr gives the whole word. For "--kind=ini" eq is 4, the name
    // is "kind" and the value starts at offset 2 + 4 + 1 = 7 of the word.
    std::string_view name = word.substr(0, eq);
    for (const LongOption& option : LONG_OPTIONS) {
        // Names match whole and in exact case; a shortened form such as "--dry" ends up as an
        // unknown option.
        if (name != option.name) continue;
        const char* value = nullptr;
        if (option.takes_value) {
            if (eq != std::string_view::npos)
                value = words[i] + 2 + eq + 1;
            else if (i + 1 < word_count)
                value = words[++i];
            else {
                print_out(pc::CONSOLE_STDERR, "sedit: --%s needs a value\n", option.name);
                return -1;
            }
        } else if (eq != std::string_view::npos) {
            print_out(pc::CONSOLE_STDERR, "sedit: --%s takes no value\n", option.name);
            return -1;
        }
        return option.handler(r, value);
    }
    print_out(pc::CONSOLE_STDERR, "sedit: unknown option %s\n", words[i]);
    return -1;
}

// Options and positional words may be mixed in any order. Other than -h, a word with a single dash
// is positional, so a value of "-1" needs no special care, while a value of "--x" must come after
// a bare "--".
int parse_words(LongRequest& r, int word_count, char** words) {
    bool options_done = false;
    for (int i = 1; i < word_count; ++i) {
        const char* word = words[i];
        // Must be tested before the "--" prefix below, which it would also match: parse_option
        // would then see an empty name and refuse it.
        if (!options_done && std::strcmp(word, "--") == 0) {
            options_done = true;
        } else if (!options_done && std::strncmp(word, "--", 2) == 0) {
            if (parse_option(r, i, word_count, words) != 0) return -1;
        } else if (!options_done && std::strcmp(word, "-h") == 0) {
            r.help = true;
        } else if (r.positional_count < MAX_POSITIONAL) {
            r.positional[r.positional_count++] = word;
        } else {
            // Only noted here, not refused, so that a --help further along is still honoured;
            // make_request turns it into the usage error.
            r.too_many = true;
        }
    }
    return 0;
}

// ---- the request ------------------------------------------------------------

bool ends_with_folded(std::string_view name, std::string_view end) {
    // remove_prefix below needs this: a name shorter than the ending would make the subtraction
    // wrap.
    if (name.size() < end.size()) return false;
    name.remove_prefix(name.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (text::upper_case(name[i]) != text::upper_case(end[i])) return false;
    return true;
}

// The kind from --kind, or from the file's name; KIND_NONE when neither tells.
FileKind kind_of(const char* kind_word, const char* file) {
    if (kind_word) {
        const struct {
            const char* word;
            FileKind kind;
        } kinds[] = {{"ini", KIND_INI}, {"config", KIND_CONFIG}, {"batch", KIND_BATCH}};
        for (const auto& k : kinds)
            if (std::strcmp(kind_word, k.word) == 0) return k.kind;
        // An unknown word does not fall back to the file's name. make_request sees that kind_word
        // is set and names the word, not the file, in its message.
        return KIND_NONE;
    }
    const char* slash = std::strrchr(file, '/');
    // Only the last path component counts, so a directory called "x.ini" does not decide the kind.
    std::string_view base(slash ? slash + 1 : file);
    if (ends_with_folded(base, ".ini") || ends_with_folded(base, ".conf") ||
        ends_with_folded(base, ".cfg"))
        return KIND_INI;
    // The length makes this a match of the whole name: "CONFIG.SYS" passes, "myconfig.sys" with 12
    // characters does not.
    if (base.size() == 10 && ends_with_folded(base, "config.sys")) return KIND_CONFIG;
    if (ends_with_folded(base, ".bat")) return KIND_BATCH;
    return KIND_NONE;
}

const char* command_name(Command c) {
    constexpr const char* NAMES[] = {"", "--get", "--set", "--del", "--comment"};
    return NAMES[c];
}

// The arguments each command takes after FILE, with and without sections.
const char* arguments_of(Command c, bool sections) {
    constexpr const char* WITH[] = {"", "SECTION KEY", "SECTION KEY VALUE", "SECTION [KEY]",
                                    "SECTION KEY"};
    // Indexed by Command like WITH. For --del KEY is not optional here, since without sections
    // there is nothing larger to remove.
    constexpr const char* WITHOUT[] = {"", "KEY", "KEY VALUE", "KEY", "KEY"};
    return sections ? WITH[c] : WITHOUT[c];
}

// Gives STATUS_USAGE so that callers can return the call itself. A format may use neither, one or
// both of the texts.
int usage_error(const char* format, const char* a = "", const char* b = "") {
    print_out(pc::CONSOLE_STDERR, format, a, b);
    print_out(pc::CONSOLE_STDERR, "Try 'sedit --help'.\n");
    return STATUS_USAGE;
}

// A text that goes into the file as part of one line.
bool one_line(const char* text) {
    return std::strpbrk(text, "\r\n") == nullptr;
}

// Section, key and value must each fit in their line. STATUS_OK or STATUS_USAGE.
int check_texts(const SeditRequest& req) {
    // section is null for config and batch files, which skips the test. A ']' inside the name
    // would end the section header early.
    if (req.section &&
        (req.section[0] == '\0' || !one_line(req.section) || std::strchr(req.section, ']')))
        return usage_error("sedit: bad section name '%s'\n", req.section);
    // An '=' would end the key (the DOS-style grammar's key=name form).
    if (req.keyword && (req.keyword[0] == '\0' || !one_line(req.keyword) ||
                        (req.kind != KIND_BATCH && std::strchr(req.keyword, '='))))
        return usage_error("sedit: bad key '%s'\n", req.keyword);
    // value is never null here: make_request puts "" where no value was given, and an empty value
    // passes.
    if (!one_line(req.value)) return usage_error("sedit: a value is one line\n");
    return STATUS_OK;
}

// Declared early because make_request needs it, while its body uses Mapped, which is defined
// further down.
const char* ini_comment_marker(const char* file);

// Fills the engine's request from the words. STATUS_OK or STATUS_USAGE.
int make_request(const LongRequest& r, SeditRequest& req) {
    // long_options_main has already refused an empty list, so the first word exists.
    const char* file = r.positional[0];
    req.kind = kind_of(r.kind_word, file);
    if (req.kind == KIND_NONE) {
        if (r.kind_word)
            return usage_error("sedit: unknown kind %s (ini, config or batch)\n", r.kind_word);
        return usage_error("sedit: cannot tell the kind of %s: give --kind ini, config or batch\n",
                           file);
    }
    bool sections = req.kind == KIND_INI;
    // Counts include FILE. For an ini file --set needs 4 words, --get and --comment 3, and --del 2
    // or 3; for config and batch files --set needs 3 and the others 2.
    std::size_t needed = (sections ? 3 : 2) + (r.command == CMD_SET ? 1 : 0);
    std::size_t least = r.command == CMD_DEL && sections ? 2 : needed;
    if (r.too_many || r.positional_count < least || r.positional_count > needed)
        return usage_error("sedit: %s needs FILE %s\n", command_name(r.command),
                           arguments_of(r.command, sections));
    // Starts after FILE and moves along as section, key and value are taken in that order. The
    // count check above guarantees the section and, except for --del on a section, the key.
    std::size_t at = 1;
    if (sections) req.section = r.positional[at++];
    req.keyword = at < r.positional_count ? r.positional[at++] : nullptr;
    req.value = at < r.positional_count ? r.positional[at++] : "";
    if (int status = check_texts(req); status != STATUS_OK) return status;
    constexpr const char* ACTIONS[] = {"", "p", "s", "erase", "disable"};
    // The engine's action word for the command, found by its number.
    req.action = ACTIONS[r.command];
    req.path = ".";
    req.file = file;
    // --get and a dry run leave this off, so the job hands back the engine's own result and does
    // not replace the file.
    req.write_back = r.command != CMD_GET && !r.dry_run;
    req.no_backup = !r.backup;
    // Makes the job give 1 when the edit changes nothing; run_request counts that as done.
    req.check_changes = true;
    req.literal_value = true;
    req.key_needs_equals = true;
    // Reads the file once on its own, before the job opens it. Only --comment on an ini file
    // writes a marker, so the other commands skip this.
    if (r.command == CMD_COMMENT && sections) req.comment_marker = ini_comment_marker(file);
    return STATUS_OK;
}

// ---- results ----------------------------------------------------------------

// The value of the found line: after its key's separator, an '=' and the
// blanks around it, without the line end and trailing blanks.
std::string value_of(const EditReport& report, FileKind kind) {
    std::string_view line = report.found_line;
    while (!line.empty() && (line.back() == '\n' || text::is_space(line.back())))
        line.remove_suffix(1);
    // A batch line is shown whole, as it has no key and separator to cut off.
    if (kind == KIND_BATCH) return std::string(line);
    // For "name = a b" with position 4 the steps go to 5 past the blank, 6 past the '=', 7 past
    // the next blank, and give "a b". Only one '=' is skipped, so "k==v" gives "=v".
    std::size_t at = static_cast<std::size_t>(report.found_position);
    while (at < line.size() && text::is_space(line[at]))
        ++at;
    if (at < line.size() && line[at] == '=') ++at;
    while (at < line.size() && text::is_space(line[at]))
        ++at;
    // Trimming the line may leave it shorter than the found position; substr would throw for a
    // start beyond the end, so the start is held to the length.
    return std::string(line.substr(std::min(at, line.size())));
}

// A missing section is named before a missing key, since the key cannot be there without it. Reads
// the report left by the run, so nothing may run the engine in between.
int report_missing(const SeditRequest& req) {
    const EditReport& report = edit_report();
    if (req.kind == KIND_INI && !report.section_found)
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no section [%s]\n", req.file, req.section);
    else if (req.kind == KIND_INI)
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no key %s in section [%s]\n", req.file,
                  req.keyword, req.section);
    else if (req.kind == KIND_CONFIG)
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no key %s\n", req.file, req.keyword);
    else
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no line matches %s\n", req.file, req.keyword);
    return STATUS_MISSING;
}

// ---- the unified diff of a dry run ------------------------------------------

// A file's bytes, mapped for reading.
struct Mapped {
    const char* data = nullptr;
    std::size_t size = 0;
    // A copy would unmap the same range a second time when it is destroyed.
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    Mapped() = default;
    ~Mapped() {
        if (data) ::munmap(const_cast<char*>(data), size);
    }
    // Meant for one call per object, as an earlier mapping is not released. The descriptor stays
    // the caller's and may be closed right after, because a mapping outlives it.
    int map(int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return -1;
        size = static_cast<std::size_t>(st.st_size);
        // mmap refuses a length of zero, so an empty file succeeds with data left null and view()
        // gives an empty text.
        if (size == 0) return 0;
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // Keeps view() empty after a failure; otherwise it would pair the "" fallback with the
            // file's length.
            size = 0;
            return -1;
        }
        data = static_cast<const char*>(p);
        return 0;
    }
    std::string_view view() const { return {data ? data : "", size}; }
};

// The comment marker an INI-style file uses itself: that of its first
// comment line ('#' or ';'); without one '#' in a desktop entry, which knows
// no other; else null (the kind's ';'). Readers of git, systemd and Python
// files take both, PHP and desktop entries only their own.
const char* ini_comment_marker(const char* file) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the check for a regular
    // file then drops it. A file that cannot be read counts as empty, and its name decides.
    int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    Mapped m;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) m.map(fd);
        ::close(fd);
    }
    std::string_view text = m.view();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // The search stops at a line end, so on a blank line first equals end, and past the last
        // text it is npos; both fail the test below. A comment after a value, as in "k=v ; x",
        // does not count.
        std::size_t first = text.find_first_not_of(" \t", at);
        if (first < end && (text[first] == '#' || text[first] == ';'))
            return text[first] == '#' ? "#" : ";";
        at = end + 1;
    }
    return ends_with_folded(file, ".desktop") ? "#" : nullptr;
}

// Gives at itself when it already is a line start: in "ab\ncd\n", 3 stays 3 and 2 goes to 0. To
// move up a line the caller passes a position one less.
std::size_t line_start_before(std::string_view text, std::size_t at) {
    while (at > 0 && text[at - 1] != '\n')
        --at;
    return at;
}

std::size_t line_end_after(std::string_view text, std::size_t at) {
    std::size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

std::size_t count_lines(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    // A last line without a newline counts too: "a\nb" is 2, "a\n" is 1 and an empty text is 0.
    return n + (!text.empty() && text.back() != '\n');
}

// The lines of text with a mark before each.
void print_lines(char mark, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = line_end_after(text, 0);
        std::string line(1, mark);
        line.append(text.substr(0, end));
        // Only the end of a file can lack the newline. The extra line is the usual diff notice for
        // that, and its own newline keeps the output in whole lines.
        if (line.back() != '\n') line += "\n\\ No newline at end of file\n";
        write_out(pc::CONSOLE_STDOUT, line.data(), line.size());
        text.remove_prefix(end);
    }
}

// One hunk: the single edit of a run is one stretch of changed lines.
void print_diff(const char* file, std::string_view a, std::string_view b) {
    if (a == b) return;
    std::size_t prefix = 0, limit = std::min(a.size(), b.size());
    while (prefix < limit && a[prefix] == b[prefix])
        ++prefix;
    // b shares everything before prefix, so start is a line start in both texts. Changing
    // "x=1\ny=2\nz=3\n" to y=5 gives prefix 6 and start 4.
    std::size_t start = line_start_before(a, prefix);
    std::size_t suffix = 0;
    // The bound stops the common tail from reaching back over start. Going from "k\n" to "k\nk\n",
    // start is 2 and no tail is taken, which leaves one clean added line.
    while (suffix < limit - start && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    std::size_t end_a = a.size() - suffix, end_b = b.size() - suffix;
    // The common tail begins on a line start in both texts.
    auto line_start = [start](std::string_view t, std::size_t i) {
        // start is accepted first because it is a line start in both texts, and because index 0
        // has no character before it.
        return i == start || t[i - 1] == '\n';
    };
    // Both ends move together, so the tails stay equal and reach the ends of their texts at the
    // same time. In the y=5 example the tail first begins at 7, before the newline, and moves to
    // 8, giving the whole lines "y=2" and "y=5".
    while (end_a < a.size() && !(line_start(a, end_a) && line_start(b, end_b))) {
        ++end_a;
        ++end_b;
    }
    std::size_t before = start;
    // before - 1 is the newline ending the line above, so each round takes in one more line of
    // context, up to three.
    for (int n = 0; n < 3 && before > 0; ++n)
        before = line_start_before(a, before - 1);
    std::size_t after = end_a;
    for (int n = 0; n < 3 && after < a.size(); ++n)
        after = line_end_after(a, after);
    std::size_t first_line = count_lines(a.substr(0, before)) + 1;
    // Context and tail are the same in both texts, so they are counted in a and used for both
    // sides.
    std::size_t context = count_lines(a.substr(before, start - before));
    std::size_t tail = count_lines(a.substr(end_a, after - end_a));
    std::size_t old_count = context + count_lines(a.substr(start, end_a - start)) + tail;
    std::size_t new_count = context + count_lines(b.substr(start, end_b - start)) + tail;
    print_out(pc::CONSOLE_STDOUT, "--- %s\n+++ %s\n", file, file);
    // By diff convention a side with no lines names the line before the hunk: filling an empty
    // file with one line gives "@@ -0,0 +1,1 @@". The y=5 example gives "@@ -1,3 +1,3 @@".
    std::string header = "@@ -" + std::to_string(old_count ? first_line : first_line - 1) + "," +
                         std::to_string(old_count) + " +" +
                         std::to_string(new_count ? first_line : first_line - 1) + "," +
                         std::to_string(new_count) + " @@\n";
    write_out(pc::CONSOLE_STDOUT, header.data(), header.size());
    print_lines(' ', a.substr(before, start - before));
    print_lines('-', a.substr(start, end_a - start));
    print_lines('+', b.substr(start, end_b - start));
    print_lines(' ', a.substr(end_a, after - end_a));
}

// A file of no name for the edited text of a dry run; -1 on failure.
int open_capture() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    // O_TMPFILE makes a file without a name, but not every file system supports it. The fallback
    // makes a named one and unlinks it at once, so it too vanishes when the descriptor is closed.
    // The caller closes it.
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = std::string(dir) + "/sedit-dry-run-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs the string's own buffer, and
    // unlink then uses the changed name.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Compares the file as it is on disk with the text the job wrote to capture, so it must run after
// the job. Where the job left the descriptor's offset does not matter, since mapping starts at the
// beginning.
int show_dry_run(const SeditRequest& req, int capture) {
    int source = ::open(req.file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    Mapped a, b;
    int rc = source >= 0 && a.map(source) == 0 && b.map(capture) == 0 ? 0 : -1;
    if (rc == 0) print_diff(req.file, a.view(), b.view());
    if (source >= 0) ::close(source);
    if (rc != 0) {
        report_error("cannot read", req.file, errno ? errno : EIO, false);
        return STATUS_FAILED;
    }
    return STATUS_OK;
}

int run_request(const LongRequest& r, const SeditRequest& req) {
    int capture = -1;
    // --get changes nothing anyway, so with --dry-run it runs as a plain --get and prints the
    // value.
    if (r.dry_run && r.command != CMD_GET) {
        capture = open_capture();
        if (capture < 0) {
            report_error("cannot create", "a file for the dry run", errno, false);
            return STATUS_FAILED;
        }
    }
    int result = run_file_job(req, JobFile{req.file, req.file, false, capture});
    // Results between these limits count as done, including 1 for an unchanged file, so setting a
    // key to the value it already has succeeds.
    int status = result == -1 || result >= SEDIT_BAD_DRIVE ? STATUS_FAILED : STATUS_OK;
    if (status == STATUS_OK && capture >= 0) status = show_dry_run(req, capture);
    if (capture >= 0) ::close(capture);
    if (status != STATUS_OK) return status;
    const EditReport& report = edit_report();
    // --set adds what is missing and --del does not check, so only these two commands report a
    // line that was not found.
    if ((r.command == CMD_GET || r.command == CMD_COMMENT) && !report.line_found)
        return report_missing(req);
    if (r.command == CMD_GET) {
        // A key with an empty value prints a blank line and succeeds, which keeps it apart from a
        // missing key.
        std::string value = value_of(report, req.kind) + "\n";
        write_out(pc::CONSOLE_STDOUT, value.data(), value.size());
    }
    return STATUS_OK;
}

} // namespace

// A word starting with "--" anywhere, even among the values, selects this front; -h does so only
// as the first word.
bool is_long_options(int word_count, char** words) {
    if (word_count >= 2 && std::strcmp(words[1], "-h") == 0) return true;
    for (int i = 1; i < word_count; ++i)
        if (std::strncmp(words[i], "--", 2) == 0) return true;
    return false;
}

int long_options_main(int word_count, char** words) {
    LongRequest r{};
    // A bad option wins over --help, and --help over --version. Both are answered before a command
    // or file is asked for.
    if (parse_words(r, word_count, words) != 0) {
        print_out(pc::CONSOLE_STDERR, "Try 'sedit --help'.\n");
        return STATUS_USAGE;
    }
    if (r.help) {
        print_out(pc::CONSOLE_STDOUT, "%s", HELP);
        return STATUS_OK;
    }
    if (r.version) {
        print_out(pc::CONSOLE_STDOUT, "sedit %s\n", MENU_VERSION);
        return STATUS_OK;
    }
    if (r.command == CMD_NONE)
        return usage_error("sedit: give one of --get, --set, --del, --comment\n");
    if (r.positional_count == 0)
        return usage_error("sedit: %s needs FILE %s\n", command_name(r.command),
                           arguments_of(r.command, true));
    // The reset must come before the request is filled: make_request leaves some fields alone,
    // such as section for config and batch files, and relies on their starting values.
    sedit_reset();
    set_receive_mode(RECEIVE_NONE);
    set_path_mode(PATHS_HOST);
    SeditRequest& req = request();
    if (int status = make_request(r, req); status != STATUS_OK) return status;
    return run_request(r, req);
}

} // namespace sedit
