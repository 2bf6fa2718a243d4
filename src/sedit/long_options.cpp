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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/dos.h"
#include "sedit/file_job.h"
#include "sedit/file_kind.h"
#include "sedit/key_engine.h"
#include "sedit/sedit.h"
#include "sedit/sedit_internal.h"
#include "text/scanner.h"
#include "version.h"

namespace sedit {

namespace {

// Goes out as an argument of a "%s" format, so a percent sign added to this text would print as it
// stands.
constexpr const char* HELP =
    "Usage: sedit --get [--all] FILE SECTION KEY\n"
    "       sedit --set [--all] FILE SECTION KEY VALUE\n"
    "       sedit --del FILE SECTION [KEY]\n"
    "       sedit --comment FILE SECTION KEY\n"
    "       sedit [-adnqw] -{I,B,C} path file [section] keyword[=[+]name] value [action]\n"
    "Read or change one key of a configuration file in place.\n"
    "\n"
    "  --get          print the key's value (exit status 1 when it is missing)\n"
    "  --set          give the key the value; a missing key or section is added\n"
    "  --del          remove the key (every one of its name), or the whole section\n"
    "  --comment      comment the key's lines out\n"
    "  --all          --get: print every value of a repeated key, one a line;\n"
    "                 --set: leave one line of the key\n"
    "  --kind KIND    ini, config, batch, git, systemd, desktop or configparser\n"
    "                 (default from the name: .ini and .conf are ini, .cfg is\n"
    "                 configparser, .gitconfig git, .service systemd, .desktop\n"
    "                 desktop, config.sys config, .bat batch); config and batch\n"
    "                 files have no SECTION argument\n"
    "  --dry-run      change nothing; print a unified diff of what would change\n"
    "  --backup       keep the old file as NAME.000, NAME.001, ... beside it\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 done, 1 not found, 2 usage error, 3 the file could not be\n"
    "read or replaced.\n";

// The values index the tables in command_name, arguments_of and make_request, so a new command
// needs an entry at the same place in each. CMD_NONE has to stay 0: it is what a zeroed
// LongRequest holds, and it means that no command word has come yet.
enum Command : int { CMD_NONE, CMD_GET, CMD_SET, CMD_DEL, CMD_COMMENT };

// One more than the longest form, FILE SECTION KEY VALUE. A fifth word is stored and fails the
// count in make_request; a sixth no longer fits and sets too_many.
constexpr std::size_t MAX_POSITIONAL = 5;

// What the words asked for.
struct LongRequest {
    Command command;
    const char* kind_word; // --kind, or nullptr
    bool dry_run;
    bool backup;
    bool help;
    bool version;
    bool all;
    std::array<const char*, MAX_POSITIONAL> positional;
    std::size_t positional_count;
    // Set when a word found no slot; positional_count then stays at MAX_POSITIONAL.
    bool too_many;
};

// ---- options ----------------------------------------------------------------

using OptionHandler = int (*)(LongRequest&, const char* value);

// Giving the same command twice is harmless; two different ones are an error, whichever comes
// first.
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
// A repeated --kind overrides the one before. The word is not looked up until make_request, so a
// bad one does not stop --help.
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
int opt_all(LongRequest& r, const char*) {
    r.all = true;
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

// The handler gets a null value unless takes_value is set; parse_option sees to that before the
// call.
struct LongOption {
    const char* name;
    bool takes_value;
    OptionHandler handler;
};
constexpr LongOption LONG_OPTIONS[] = {
    {"get", false, opt_get},         {"set", false, opt_set},  {"del", false, opt_del},
    {"comment", false, opt_comment}, {"kind", true, opt_kind}, {"dry-run", false, opt_dry_run},
    {"backup", false, opt_backup},   {"all", false, opt_all},  {"help", false, opt_help},
    {"version", false, opt_version},
};

// One "--name" or "--name=value" word (the value may be the next word).
int parse_option(LongRequest& r, int& i, int word_count, char** words) {
    // The caller has already matched the two dashes, so skipping them stays inside the word.
    std::string_view word(words[i] + 2);
    std::size_t eq = word.find('=');
    // Without '=' eq is npos, and substr then gives the whole word. For "--kind=git" eq is 4, the
    // name is "kind", and the value starts 2 + 4 + 1 = 7 characters into the word.
    std::string_view name = word.substr(0, eq);
    for (const LongOption& option : LONG_OPTIONS) {
        if (name != option.name) continue;
        const char* value = nullptr;
        if (option.takes_value) {
            // "--kind=" gives an empty value and does not reach for the next word.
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

// Options and positional words may be mixed in any order. Returns -1 once an option has printed
// its error; too many words are merely noted, so that --help among them still works.
int parse_words(LongRequest& r, int word_count, char** words) {
    bool options_done = false;
    for (int i = 1; i < word_count; ++i) {
        const char* word = words[i];
        // Just the first "--" is dropped. After it every word is positional, so a value or file
        // name that begins with dashes can be given.
        if (!options_done && std::strcmp(word, "--") == 0) {
            options_done = true;
        } else if (!options_done && std::strncmp(word, "--", 2) == 0) {
            // i goes by reference: an option that takes the next word as its value moves the loop
            // past it, even if that word begins with "--".
            if (parse_option(r, i, word_count, words) != 0) return -1;
        } else if (!options_done && std::strcmp(word, "-h") == 0) {
            r.help = true;
        } else if (r.positional_count < MAX_POSITIONAL) {
            // A word with a single dash other than -h lands here too, so a value such as -1 needs
            // no "--" before it.
            r.positional[r.positional_count++] = word;
        } else {
            r.too_many = true;
        }
    }
    return 0;
}

// ---- the request ------------------------------------------------------------

// The kind from --kind, or from the file's name; KIND_NONE when neither tells.
FileKind kind_of(const char* kind_word, const char* file) {
    // An explicit kind is final: an unknown word is not made up for by the file's name.
    if (kind_word) return kind_by_word(kind_word);
    return kind_from_name(file);
}

const char* command_name(Command c) {
    constexpr const char* NAMES[] = {"", "--get", "--set", "--del", "--comment"};
    return NAMES[c];
}

// The arguments each command takes after FILE, with and without sections.
const char* arguments_of(Command c, bool sections) {
    // Both tables are indexed by Command; their first entry stands for CMD_NONE.
    constexpr const char* WITH[] = {"", "SECTION KEY", "SECTION KEY VALUE", "SECTION [KEY]",
                                    "SECTION KEY"};
    constexpr const char* WITHOUT[] = {"", "KEY", "KEY VALUE", "KEY", "KEY"};
    return sections ? WITH[c] : WITHOUT[c];
}

// Prints the message and the hint and returns the status, so a caller can return the call itself.
// The format may use at most two %s, both for strings.
int usage_error(const char* format, const char* a = "", const char* b = "") {
    print_out(pc::CONSOLE_STDERR, format, a, b);
    print_out(pc::CONSOLE_STDERR, "Try 'sedit --help'.\n");
    return STATUS_USAGE;
}

// A text that goes into the file as part of one line.
bool one_line(const char* text) {
    return std::strpbrk(text, "\r\n") == nullptr;
}

// Section, key and value must each fit in their line, and a key must end
// where the kind's readers end it. STATUS_OK or STATUS_USAGE.
int check_texts(const SeditRequest& req) {
    const FileKindRecord& k = kind_record(req.kind);
    // A null section (a kind without sections) passes. A ']' is refused because it would close the
    // header early.
    if (req.section &&
        (req.section[0] == '\0' || !one_line(req.section) || std::strchr(req.section, ']')))
        return usage_error("sedit: bad section name '%s'\n", req.section);
    // A key must end where the kind's readers end it (in a batch file it is a
    // command pattern).
    if (req.keyword && (req.keyword[0] == '\0' || !one_line(req.keyword) ||
                        (k.key_rule != KEYS_COMMAND_PATTERN && !writable_key(k, req.keyword)))) {
        // The git message spells out the rule for keys, as git's is stricter than the mere end of
        // a key.
        if (k.values == VALUES_GIT)
            return usage_error("sedit: bad key '%s' (git: a letter, then letters, digits and "
                               "'-')\n",
                               req.keyword);
        return usage_error("sedit: bad key '%s'\n", req.keyword);
    }
    // The value is not null here: make_request puts "" in its place for commands that take none.
    if (!one_line(req.value)) return usage_error("sedit: a value is one line\n");
    return STATUS_OK;
}

// Fills the engine's request from the words. STATUS_OK or STATUS_USAGE.
int make_request(const LongRequest& r, SeditRequest& req, KeyEdit& edit) {
    // Callers have checked that there is at least one positional word.
    const char* file = r.positional[0];
    req.kind = kind_of(r.kind_word, file);
    if (req.kind == KIND_NONE) {
        if (r.kind_word)
            return usage_error("sedit: unknown kind %s (%s)\n", r.kind_word, kind_words());
        return usage_error("sedit: cannot tell the kind of %s: give --kind %s\n", file,
                           kind_words());
    }
    const FileKindRecord& k = kind_record(req.kind);
    bool sections = k.key_rule == KEYS_SECTIONED;
    // Counts FILE as well: --set on an ini file needs 3 + 1 = 4 words, --get on a config file 2.
    std::size_t needed = (sections ? 3 : 2) + (r.command == CMD_SET ? 1 : 0);
    // --del with sections may leave out KEY, so 2 or 3 words pass; for the other cases least and
    // needed are the same.
    std::size_t least = r.command == CMD_DEL && sections ? 2 : needed;
    if (r.too_many || r.positional_count < least || r.positional_count > needed)
        return usage_error("sedit: %s needs FILE %s\n", command_name(r.command),
                           arguments_of(r.command, sections));
    if (r.all && r.command != CMD_GET && r.command != CMD_SET)
        return usage_error("sedit: --all goes with --get or --set\n");
    // Walks the words after FILE. With --del FILE SECTION, at is 2 after the section and equals
    // the count, so the keyword stays null, which asks for the whole section.
    std::size_t at = 1;
    if (sections) req.section = r.positional[at++];
    req.keyword = at < r.positional_count ? r.positional[at++] : nullptr;
    req.value = at < r.positional_count ? r.positional[at++] : "";
    if (int status = check_texts(req); status != STATUS_OK) return status;
    // Indexed by Command, as is VERBS below. The entry for CMD_NONE is a filler, since callers
    // turn that command away first.
    constexpr const char* ACTIONS[] = {"", "p", "s", "erase", "disable"};
    req.action = ACTIONS[r.command];
    req.path = ".";
    req.file = file;
    // A dry run leaves the file alone; its edited text goes to the capture file that run_request
    // opens.
    req.write_back = r.command != CMD_GET && !r.dry_run;
    req.no_backup = !r.backup;
    req.check_changes = true;
    // A kind with command patterns leaves key_edit null, and run_request takes that as the sign to
    // look at the found line instead of the key values.
    if (k.key_rule != KEYS_COMMAND_PATTERN) {
        constexpr KeyVerb VERBS[] = {VERB_GET, VERB_GET, VERB_SET, VERB_DEL, VERB_COMMENT};
        edit = KeyEdit{VERBS[r.command], r.all, req.section, req.keyword, req.value, nullptr};
        // Keeps a pointer to the caller's edit, which must therefore outlive the run of the
        // request.
        req.key_edit = &edit;
    }
    return STATUS_OK;
}

// ---- results ----------------------------------------------------------------

// A batch file's found line without its line end and trailing blanks.
std::string batch_line(const EditReport& report) {
    std::string_view line = report.found_line;
    // The newline is tested by itself, so the loop does not rely on is_space to count it. A line
    // of blanks alone comes out empty.
    while (!line.empty() && (line.back() == '\n' || text::is_space(line.back())))
        line.remove_suffix(1);
    return std::string(line);
}

// Reads the report of the run just made, so it must be called before another one. The section is
// tested first: without it, a message about the key would mislead. The keyword is not null here,
// because --get and --comment both require one.
int report_missing(const SeditRequest& req) {
    const EditReport& report = edit_report();
    const FileKindRecord& k = kind_record(req.kind);
    if (k.key_rule == KEYS_SECTIONED && !report.keys.section_found)
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no section [%s]\n", req.file, req.section);
    else if (k.key_rule == KEYS_SECTIONED)
        print_out(pc::CONSOLE_STDERR, "sedit: %s: no key %s in section [%s]\n", req.file,
                  req.keyword, req.section);
    else if (k.key_rule == KEYS_FIRST_WORD)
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
    // Two copies would unmap the same range twice.
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    Mapped() = default;
    ~Mapped() {
        if (data) ::munmap(const_cast<char*>(data), size);
    }
    // Call it once for each object: the destructor unmaps just the range stored last. 0 on
    // success, -1 with errno set on failure.
    int map(int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return -1;
        size = static_cast<std::size_t>(st.st_size);
        // mmap refuses a length of zero, so an empty file counts as mapped with data left null.
        if (size == 0) return 0;
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // Keeps view() from pairing the empty string with the length of a file that was not
            // mapped.
            size = 0;
            return -1;
        }
        data = static_cast<const char*>(p);
        return 0;
    }
    std::string_view view() const { return {data ? data : "", size}; }
};

// Gives at back unchanged when it is already on a line start. In "ab\ncd" offset 4 gives 3, and so
// does 3.
std::size_t line_start_before(std::string_view text, std::size_t at) {
    while (at > 0 && text[at - 1] != '\n')
        --at;
    return at;
}

// The offset just past the next newline at or after at, or the end of the text if there is none.
std::size_t line_end_after(std::string_view text, std::size_t at) {
    std::size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

// An unterminated last line counts too: "a\nb" is 2 lines, "a\n" is 1 and an empty text 0.
std::size_t count_lines(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n + (!text.empty() && text.back() != '\n');
}

// The lines of text with a mark before each.
void print_lines(char mark, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = line_end_after(text, 0);
        std::string line(1, mark);
        line.append(text.substr(0, end));
        // The line holds at least the mark, so back() is valid. The note follows the form that
        // diff and patch use for a last line without a newline.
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
    // The texts agree up to prefix, so this line start is the same offset in both.
    std::size_t start = line_start_before(a, prefix);
    std::size_t suffix = 0;
    // The limit keeps the common tail from reaching back over start in the shorter text. With a
    // "x\nx\n" and b "x\n", start is 2 and the limit 0, so the second line shows as removed and
    // nothing is counted twice.
    while (suffix < limit - start && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    std::size_t end_a = a.size() - suffix, end_b = b.size() - suffix;
    // The common tail begins on a line start in both texts.
    auto line_start = [start](std::string_view t, std::size_t i) {
        // The test against start comes first: start is a line start by construction, and with
        // start 0 there is no byte before it to read.
        return i == start || t[i - 1] == '\n';
    };
    // Moves both ends in step, since the tail is the same bytes in both. From "[s]\nk=1\n" to
    // "[s]\nk=21\n" the tail is first "1\n", inside the line; the ends go from 6 and 7 to 8 and 9,
    // and the whole line is shown as changed. Both texts are tested because the byte before the
    // tail may differ.
    while (end_a < a.size() && !(line_start(a, end_a) && line_start(b, end_b))) {
        ++end_a;
        ++end_b;
    }
    std::size_t before = start;
    // before - 1 is the newline that ends the previous line, so each step goes back one whole
    // line, up to three.
    for (int n = 0; n < 3 && before > 0; ++n)
        before = line_start_before(a, before - 1);
    std::size_t after = end_a;
    for (int n = 0; n < 3 && after < a.size(); ++n)
        after = line_end_after(a, after);
    // Serves for both files, because everything before the hunk is the same in them.
    std::size_t first_line = count_lines(a.substr(0, before)) + 1;
    std::size_t context = count_lines(a.substr(before, start - before));
    std::size_t tail = count_lines(a.substr(end_a, after - end_a));
    std::size_t old_count = context + count_lines(a.substr(start, end_a - start)) + tail;
    // Context and tail are common to both texts, so the counts taken from a hold for b.
    std::size_t new_count = context + count_lines(b.substr(start, end_b - start)) + tail;
    print_out(pc::CONSOLE_STDOUT, "--- %s\n+++ %s\n", file, file);
    // A side with no lines is given the line before it, as the unified format wants: text added to
    // an empty file gives "-0,0 +1,n".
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
    // makes a named file and unlinks it at once; either way the space is freed when the descriptor
    // closes.
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // mkostemp writes the final name over the X's, so this has to be a writable string.
    std::string name = std::string(dir) + "/sedit-dry-run-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Compares the untouched source, opened again by its host path, with the edited text in capture.
// The caller keeps ownership of capture.
int show_dry_run(const SeditRequest& req, const char* host, int capture) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    int source = ::open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    Mapped a, b;
    // Mapping starts at offset 0 whatever the file position is, so capture needs no rewind after
    // the job wrote it.
    int rc = source >= 0 && a.map(source) == 0 && b.map(capture) == 0 ? 0 : -1;
    if (rc == 0) print_diff(req.file, a.view(), b.view());
    if (source >= 0) ::close(source);
    if (rc != 0) {
        report_error("cannot read", req.file, errno ? errno : EIO, false);
        return STATUS_FAILED;
    }
    return STATUS_OK;
}

// Written by length and not as a format, so percent signs in a value come out unchanged.
void print_value(const std::string& value) {
    write_out(pc::CONSOLE_STDOUT, value.data(), value.size());
    write_out(pc::CONSOLE_STDOUT, "\n", 1);
}

// Runs the job, then prints from the report it leaves. The capture file exists just for a dry run
// that edits; --get with --dry-run is a plain --get.
int run_request(const LongRequest& r, const SeditRequest& req, const char* host) {
    int capture = -1;
    if (r.dry_run && r.command != CMD_GET) {
        capture = open_capture();
        if (capture < 0) {
            report_error("cannot create", "a file for the dry run", errno, false);
            return STATUS_FAILED;
        }
    }
    int result = run_file_job(req, JobFile{req.file, host, false, capture});
    // This sorts out failures of the job alone. Whether the key was there is read from the report
    // further down.
    int status = result == -1 || result >= SEDIT_BAD_DRIVE ? STATUS_FAILED : STATUS_OK;
    if (status == STATUS_OK && capture >= 0) status = show_dry_run(req, host, capture);
    if (capture >= 0) ::close(capture);
    if (status != STATUS_OK) return status;
    const EditReport& report = edit_report();
    bool keys = req.key_edit != nullptr;
    bool found = keys ? !report.keys.values.empty() : report.line_found;
    // --set and --del are not held to this test: --set adds a key that is missing, and --del ends
    // with status 0 either way.
    if ((r.command == CMD_GET || r.command == CMD_COMMENT) && !found) return report_missing(req);
    if (r.command != CMD_GET) return STATUS_OK;
    if (!keys)
        print_value(batch_line(report));
    else if (r.all)
        for (const std::string& value : report.keys.values)
            print_value(value);
    else
        print_value(report.keys.values.back());
    return STATUS_OK;
}

// The words to a request, and the run. FILE is a host path, or with
// dos_paths a DOS path (the script command's).
int run_words(int word_count, char** words, bool dos_paths) {
    LongRequest r{};
    if (parse_words(r, word_count, words) != 0) {
        print_out(pc::CONSOLE_STDERR, "Try 'sedit --help'.\n");
        return STATUS_USAGE;
    }
    // Help and version come before the checks of command and arguments, so they work with an
    // incomplete command line.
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
    // Without FILE the kind is unknown, so the message shows the form with sections.
    if (r.positional_count == 0)
        return usage_error("sedit: %s needs FILE %s\n", command_name(r.command),
                           arguments_of(r.command, true));
    SeditRequest& req = request();
    // The request is shared between runs in the process; clearing it keeps fields of an earlier
    // one from leaking into this run.
    req = SeditRequest{};
    set_receive_mode(RECEIVE_NONE);
    // Declared here because the shared request points at it until run_request is done.
    KeyEdit edit{};
    if (int status = make_request(r, req, edit); status != STATUS_OK) return status;
    char host[PATH_MAX];
    if (!dos_paths)
        text::copy_text(host, sizeof host, req.file);
    else if (pc::dos_to_host(req.file, host, sizeof host) != 0) {
        report_error("cannot read", req.file, ENOENT, false);
        return STATUS_FAILED;
    }
    return run_request(r, req, host);
}

} // namespace

// Tells whether the words are for this front. -h counts as the first word alone, while a word that
// begins with "--" counts anywhere, a bare "--" included.
bool is_long_options(int word_count, char** words) {
    if (word_count >= 2 && std::strcmp(words[1], "-h") == 0) return true;
    for (int i = 1; i < word_count; ++i)
        if (std::strncmp(words[i], "--", 2) == 0) return true;
    return false;
}

// Entry for a run from the host's command line: it resets the engine's state and takes FILE as a
// host path.
int long_options_main(int word_count, char** words) {
    sedit_reset();
    set_path_mode(PATHS_HOST);
    return run_words(word_count, words, false);
}

// Entry for the script command. Unlike long_options_main it neither resets the engine nor sets the
// path mode.
int long_options_command(int word_count, char** words) {
    return run_words(word_count, words, true);
}

// Checks the words as run_words would, with the same messages, but opens no file and leaves the
// shared request alone, so it can be used ahead of a run.
int check_long_options(int word_count, char** words) {
    LongRequest r{};
    if (parse_words(r, word_count, words) != 0) return STATUS_USAGE;
    if (r.help || r.version) return STATUS_OK;
    if (r.command == CMD_NONE)
        return usage_error("sedit: give one of --get, --set, --del, --comment\n");
    if (r.positional_count == 0)
        return usage_error("sedit: %s needs FILE %s\n", command_name(r.command),
                           arguments_of(r.command, true));
    // A name a run substitutes may tell the kind only then.
    if (!r.kind_word && std::strpbrk(r.positional[0], "$%")) return STATUS_OK;
    // Local objects on purpose: the filled request and edit are thrown away and just the status is
    // kept.
    SeditRequest req{};
    KeyEdit edit{};
    return make_request(r, req, edit);
}

} // namespace sedit
