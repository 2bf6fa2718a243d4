// Real files read back by their own readers after every verb of the long
// options: Python's configparser, git config, systemd-analyze verify and
// desktop-file-validate, where they are installed. What sedit --get prints
// must be what the reader gives.
#include <cstdio>
#include <vector>

#include "fixture.h"
#include "sedit/long_options.h"

#include "../support/program_args.h"

namespace sedit_test {
namespace {

// Applies one fixed series of sedit edits to a file per table row and, after each edit, compares
// sedit's view of the file with that of an installed tool. SetUp picks the tool from the row's
// Reader, skips the row if the tool is absent, and writes the file whose location path holds. The
// edits run in this process through modern(), while the tools run as shell commands through
// capture(). agree() compares values for the two readers and asks for acceptance from the two
// checkers. The edits pile up in one file, so their order matters.
enum Reader : int { READ_CONFIGPARSER, READ_GIT, CHECK_SYSTEMD, CHECK_DESKTOP };

// A row sets either fixture or text. SetUp looks at text first, so a row whose text is null must
// name a fixture.
struct ReaderCase {
    const char* name;
    const char* file;    // written into the test directory
    const char* fixture; // the fixture's text, or null: the text below
    const char* text;    // when no fixture
    Reader reader;
    const char* section; // an existing section
    const char* key;     // an existing key in it
    const char* new_key; // a key the reader accepts
    const char* new_section;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages; without it the struct would appear as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

// The inline texts hold repeated sections, indented headers and continued values. In git_repeated,
// bare is false in the first [core] and true in the second; git gives the last one, so sedit must
// give true as well.
const ReaderCase READER_CASES[] = {
    {"configparser", "setup.cfg", "setup.cfg", nullptr, READ_CONFIGPARSER, "options",
     "install_requires", "zip_safe", "tool:sedit"},
    {"configparser_colons", "hg.cfg", nullptr,
     "[ui]\nusername: A. Developer\nmerge : meld\n\n[extensions]\n  [paths]\ndefault = x\n"
     "   more\n[ui]\nverbose = True\n",
     READ_CONFIGPARSER, "ui", "username", "editor", "web"},
    {"php_as_configparser", "php.ini", "php.ini", nullptr, READ_CONFIGPARSER, "PHP", "memory_limit",
     "max_input_time", "opcache"},
    {"git", "gitconfig", "gitconfig", nullptr, READ_GIT, "remote \"origin\"", "url", "pushurl",
     "alias"},
    {"git_repeated", ".gitconfig", nullptr,
     "[core]\n\tbare = false\n  [user]\n\tname = \"A. Developer\" # me\n[core]\n\tbare = true\n"
     "\teditor = vi \\\n\t  -n\n",
     READ_GIT, "core", "bare", "pager", "color"},
    {"systemd", "web.service", nullptr,
     "[Unit]\nDescription=Example web service\n\n[Service]\nType=simple\nExecStart=/bin/true\n"
     "Environment=LANG=C.UTF-8\nEnvironment=TZ=UTC\n\n[Install]\nWantedBy=multi-user.target\n",
     CHECK_SYSTEMD, "Service", "Environment", "Restart", "X-Sedit"},
    {"desktop", "app.desktop", "app.desktop", nullptr, CHECK_DESKTOP, "Desktop Entry",
     "GenericName", "X-Sedit-Added", "X-Sedit Section"},
};

// The name goes into the shell line unquoted, so it has to be a plain word, as the four names in
// SetUp are.
bool have(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Standard output of a shell command, and its exit status.
std::string capture(const std::string& command, int* status) {
    std::string out;
    // popen passes on standard output only; callers that also want error messages add 2>&1 to the
    // command.
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    // pclose waits for the shell and gives a wait status, which has to be unpacked. A command
    // ended by a signal has no exit status and is reported as -1, like a failed popen.
    int rc = ::pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Section
// names such as remote "origin" need this for their space and double quotes.
std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class Readers : public SeditFixture, public ::testing::WithParamInterface<ReaderCase> {
  protected:
    std::string path;

    void SetUp() override {
        SeditFixture::SetUp();
        const ReaderCase& c = GetParam();
        const char* program = c.reader == READ_CONFIGPARSER ? "python3"
                              : c.reader == READ_GIT        ? "git"
                              : c.reader == CHECK_SYSTEMD   ? "systemd-analyze"
                                                            : "desktop-file-validate";
        if (!have(program)) GTEST_SKIP() << program << " is not installed";
        std::string text = c.text ? c.text : fixture(c.fixture);
        write_file(c.file, text);
        path = host(c.file);
        if (c.reader == CHECK_SYSTEMD && !file_is_valid())
            GTEST_SKIP() << "systemd-analyze verify does not run here";
    }

    static std::string fixture(const std::string& name) {
        std::ifstream f(std::string(MENU_SOURCE_DIR) + "/tests/sedit/fixtures/" + name,
                        std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Both captures are emptied first, so captured_out holds the output of this call alone when
    // sedit_get() returns it.
    static int modern(std::vector<std::string> words) {
        captured_out.clear();
        captured_err.clear();
        test_args::Argv args(test_args::words("sedit", words));
        return sedit::long_options_main(args.argc(), args.argv());
    }

    // What sedit --get prints, or "<missing>".
    std::string sedit_get(const std::string& section, const std::string& key) {
        int status = modern({"--get", path, section, key});
        return status == 0 ? captured_out : status == 1 ? "<missing>" : "<error>";
    }

    // What the reader gives for the key, or "<missing>" ("" for a checker).
    std::string reader_get(const std::string& section, const std::string& key) {
        int status = 0;
        std::string out;
        if (GetParam().reader == READ_CONFIGPARSER) {
            // The script stands in single quotes and so may contain none. Section and key arrive
            // through sys.argv and need no Python quoting. strict=False accepts repeated sections
            // and keys, and interpolation=None leaves percent signs alone.
            out = capture("python3 -c '\n"
                          "import configparser, sys\n"
                          "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
                          "c.read(sys.argv[1])\n"
                          "s, k = sys.argv[2], sys.argv[3]\n"
                          "print(c[s][k] if c.has_option(s, k) else \"<missing>\", end=\"\")\n"
                          "' " +
                              shell_quoted(path) + " " + shell_quoted(section) + " " +
                              shell_quoted(key) + " 2>&1",
                          &status);
            // The script prints no line end, so a value gets the one that sedit --get prints.
            // After a failure the text is Python's own message, which then shows up in the
            // comparison.
            return out == "<missing>" || status != 0 ? out : out + "\n";
        }
        // git wants dots instead of a quoted subsection. For remote "origin", 15 characters long,
        // quote is 6, and the 15 - 6 - 3 = 6 characters from position 8 are origin, giving
        // remote.origin.
        std::string name = section;
        std::size_t quote = name.find(" \"");
        if (quote != std::string::npos)
            name = name.substr(0, quote) + "." + name.substr(quote + 2, name.size() - quote - 3);
        out = capture("git config --file " + shell_quoted(path) + " --get " +
                          shell_quoted(name + "." + key) + " 2>&1",
                      &status);
        // git config --get exits with 1 and prints nothing when the key is absent; any message is
        // returned as it is, so that it appears in the failure.
        return status == 1 && out.empty() ? "<missing>" : out;
    }

    bool file_is_valid() {
        int status = 0;
        std::string command = GetParam().reader == CHECK_SYSTEMD
                                  ? "systemd-analyze verify --man=no " + shell_quoted(path)
                                  : "desktop-file-validate " + shell_quoted(path);
        std::string out = capture(command + " 2>&1", &status);
        if (status != 0) ADD_FAILURE() << out << read_file(GetParam().file);
        return status == 0;
    }

    // After a verb: the reader agrees with sedit on the keys, or accepts the file.
    void agree(const std::vector<std::pair<std::string, std::string>>& keys) {
        // The checkers give no values, so for them the keys are not looked at and only the exit
        // status of the tool counts.
        if (GetParam().reader == CHECK_SYSTEMD || GetParam().reader == CHECK_DESKTOP) {
            file_is_valid();
            return;
        }
        for (const auto& [section, key] : keys)
            EXPECT_EQ(sedit_get(section, key), reader_get(section, key))
                << "[" << section << "] " << key << " in\n"
                << read_file(GetParam().file);
    }
};

TEST_P(Readers, AgreeAfterEveryVerb) {
    const ReaderCase& c = GetParam();
    const std::vector<std::pair<std::string, std::string>> keys = {
        {c.section, c.key}, {c.section, c.new_key}, {c.new_section, c.new_key}};
    // Comparing before the first edit separates a disagreement about the original text from one
    // caused by a verb.
    agree(keys);
    // Each verb builds on those before it: new_key is added, replaced, commented out and set
    // again, and new_section has to exist before the last verb deletes it.
    const std::vector<std::vector<std::string>> verbs = {
        {"--set", path, c.section, c.key, "new value"},
        {"--set", path, c.section, c.new_key, "1"},
        {"--set", path, c.section, c.new_key, "two words"},
        {"--set", path, c.new_section, c.new_key, "x"},
        {"--set", "--all", path, c.section, c.key, "one"},
        {"--comment", path, c.section, c.new_key},
        {"--set", path, c.section, c.new_key, "again"},
        {"--del", path, c.section, c.key},
        {"--del", path, c.new_section},
    };
    for (const auto& verb : verbs) {
        // A failed verb ends the test, since the verbs after it would start from the wrong file.
        ASSERT_EQ(modern(verb), 0)
            << verb[0] << " " << verb[verb.size() - 1] << ": " << captured_err;
        SCOPED_TRACE(verb[0] + " " + verb[verb.size() - 1]);
        agree(keys);
    }
    // The key must be gone even where the file had it twice, as in git_repeated, while the key set
    // again after being commented out must have survived both deletions.
    EXPECT_EQ(sedit_get(c.section, c.key), "<missing>");
    EXPECT_EQ(sedit_get(c.section, c.new_key), "again\n");
}

// The row names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Debian, Readers, ::testing::ValuesIn(READER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sedit_test
