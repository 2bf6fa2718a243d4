// The long-option front, and both fronts on configuration files as Linux has
// them: git, systemd, PHP, desktop entries, Python's configparser and Samba.
#include <sys/stat.h>

#include <vector>

#include "fixture.h"
#include "sedit/long_options.h"
#include "version.h"

#include "../support/program_args.h"

namespace sedit_test {
namespace {

// Runs the long-option front and the DOS-style grammar on the same configuration files and
// compares the results byte for byte. RealFiles repeats its tests for the rows of REAL_FILES:
// SetUp copies the fixture into the test's directory, words and dos_words phrase a command for one
// front or the other, and with_line builds the text expected afterwards. Where a test tries both
// fronts it writes the original back in between, so the second starts from the same bytes. The
// SeditLong tests after that cover the options, messages and diffs of the long front.
class SeditLong : public SeditFixture {
  protected:
    // Runs the long-option front with these words after the program name.
    static int modern(std::vector<std::string> words) {
        captured_out.clear();
        captured_err.clear();
        test_args::Argv args(test_args::words("sedit", words));
        return sedit::long_options_main(args.argc(), args.argv());
    }

    // Runs the DOS-style grammar, as the script command does.
    static int dos(const std::string& command) {
        // Cleared here as well, so a test can mix the two fronts and read what the last command
        // printed.
        captured_out.clear();
        captured_err.clear();
        return run("sedit " + command);
    }

    static std::string fixture(const std::string& name) {
        // Read as bytes, since the tests compare line ends too. A file that cannot be opened gives
        // an empty text, which the ASSERT in RealFiles::SetUp catches.
        std::ifstream f(std::string(MENU_SOURCE_DIR) + "/tests/sedit/fixtures/" + name,
                        std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Tells a file that was replaced from one that was left alone: a new file renamed over the old
    // name brings its own inode.
    ino_t inode(const std::string& name) const {
        struct stat st {};
        ::stat(host(name).c_str(), &st);
        return st.st_ino;
    }
};

// One key of a fixture: the line it is on, and the line after --set NEW.
struct RealFileCase {
    // Also the name the copy gets in the test's directory, so that the kind can be told from it.
    const char* file;
    const char* kind; // --kind, or "" for the kind the name gives
    const char* section;
    const char* key;
    const char* value; // what --get prints
    const char* line;  // the key's line
    const char* new_value;
    const char* new_line; // the line after the value is set
    const char* marker;   // what --comment writes: the file's own comment marker
    const char* last_key; // the section's last key line: a new key goes after it
    const char* indent;   // the form of the keys: an added key is written so
    // The separator together with the blanks around it.
    const char* sep;
};

void PrintTo(const RealFileCase& c, std::ostream* os) {
    *os << c.file << " [" << c.section << "] " << c.key;
}

// The gitconfig fixture appears twice: by its name as git, where --comment writes '#', and as ini,
// where it writes ';'. The lines are copied from the fixtures with their newline and have to match
// them exactly.
const RealFileCase REAL_FILES[] = {
    {"gitconfig", "", "core", "filemode", "true", "\tfilemode = true\n", "false",
     "\tfilemode = false\n", "#", "\tlogallrefupdates = true\n", "\t", " = "},
    {"web.service", "", "Service", "ExecStart", "/usr/bin/example-web --port 8080",
     "ExecStart=/usr/bin/example-web --port 8080\n", "/usr/bin/example-web --port 9090",
     "ExecStart=/usr/bin/example-web --port 9090\n", "#", "Environment=LANG=C.UTF-8\n", "", "="},
    {"php.ini", "", "PHP", "memory_limit", "128M", "memory_limit = 128M\n", "256M",
     "memory_limit = 256M\n", ";", "display_errors = Off\n", "", " = "},
    {"app.desktop", "", "Desktop Entry", "Categories", "Utility;TextEditor;",
     "Categories=Utility;TextEditor;\n", "Development;", "Categories=Development;\n", "#",
     "Actions=new-window;\n", "", "="},
    {"setup.cfg", "", "metadata", "version", "1.4.2", "version = 1.4.2\n", "1.5.0",
     "version = 1.5.0\n", "#", "description = An example package\n", "", " = "},
    {"smb.conf", "", "global", "workgroup", "WORKGROUP", "   workgroup = WORKGROUP\n", "EXAMPLE",
     "   workgroup = EXAMPLE\n", "#", "   map to guest = bad user\n", "   ", " = "},
    {"gitconfig", "ini", "core", "filemode", "true", "\tfilemode = true\n", "false",
     "\tfilemode = false\n", ";", "\tlogallrefupdates = true\n", "\t", " = "},
};

class RealFiles : public SeditLong, public ::testing::WithParamInterface<RealFileCase> {
  protected:
    // The fixture's bytes, from which the expected texts are built.
    std::string original;

    void SetUp() override {
        // The base class's SetUp does not run by itself once it is overridden.
        SeditLong::SetUp();
        original = fixture(GetParam().file);
        // with_line relies on this: without the line, find would give npos and replace would
        // throw.
        ASSERT_NE(original.find(GetParam().line), std::string::npos);
        write_file(GetParam().file, original);
    }

    // The long-option words for a command on the fixture.
    std::vector<std::string> words(const char* command, std::vector<std::string> rest) const {
        const RealFileCase& c = GetParam();
        std::vector<std::string> w = {command, host(c.file), c.section};
        // Put in front, which moves the section one place to the right. Counted from the end its
        // place does not change, and the test that adds a section makes use of that.
        if (c.kind[0] != '\0') w.insert(w.begin(), std::string("--kind=") + c.kind);
        w.insert(w.end(), rest.begin(), rest.end());
        return w;
    }

    // The DOS-style command on the fixture in D:\.
    std::string dos_words(const std::string& flags, const std::string& rest) const {
        const RealFileCase& c = GetParam();
        return flags + " D:\\ " + c.file + " \"" + c.section + "\" " + rest;
    }

    std::string with_line(const std::string& replacement) const {
        std::string text = original;
        // Replaces the first match. The line includes its newline, so an empty replacement takes
        // the line out without leaving a blank one.
        text.replace(text.find(GetParam().line), std::strlen(GetParam().line), replacement);
        return text;
    }
};

TEST_P(RealFiles, Get) {
    const RealFileCase& c = GetParam();
    EXPECT_EQ(modern(words("--get", {c.key})), 0) << captured_err;
    EXPECT_EQ(captured_out, std::string(c.value) + "\n");
    // A missing key has a status of its own, prints nothing on standard output, and is named
    // together with its section in the message.
    EXPECT_EQ(modern(words("--get", {"nosuchkey"})), sedit::STATUS_MISSING);
    EXPECT_EQ(captured_out, "");
    EXPECT_EQ(captured_err,
              "sedit: " + host(c.file) + ": no key nosuchkey in section [" + c.section + "]\n");
    // The DOS-style grammar shows the whole line.
    EXPECT_EQ(dos(dos_words("-I", std::string(c.key) + " x")), 0) << captured_err;
    EXPECT_EQ(captured_out, c.line);
    EXPECT_EQ(dos(dos_words("-I", std::string(c.key) + " x l")), 1);
    EXPECT_TRUE(read_file(c.file) == original);
}

TEST_P(RealFiles, SetThroughBothFronts) {
    const RealFileCase& c = GetParam();
    EXPECT_EQ(modern(words("--set", {c.key, c.new_value})), 0) << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line(c.new_line)) << read_file(c.file);
    EXPECT_EQ(names(), std::set<std::string>{c.file}); // no backup unless asked for

    write_file(c.file, original);
    // The value is quoted because the one for web.service contains blanks.
    EXPECT_EQ(dos(dos_words("-Iwq", std::string(c.key) + " \"" + c.new_value + "\" s")), 0)
        << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line(c.new_line)) << read_file(c.file);
}

TEST_P(RealFiles, AddKeyAndSectionThroughBothFronts) {
    const RealFileCase& c = GetParam();
    // The value has a blank and an '=' in it, so the read below shows that the line is split at
    // its first separator.
    EXPECT_EQ(modern(words("--set", {"seditadded", "a b=c"})), 0) << captured_err;
    // Right after the section's last key, in the form of the keys.
    std::string expected = original;
    // find gives the start of the last key's line, and adding its length, newline included, gives
    // the start of the line after it.
    expected.insert(expected.find(c.last_key) + std::strlen(c.last_key),
                    std::string(c.indent) + "seditadded" + c.sep + "a b=c\n");
    EXPECT_TRUE(read_file(c.file) == expected) << read_file(c.file);
    EXPECT_EQ(modern(words("--get", {"seditadded"})), 0);
    EXPECT_EQ(captured_out, "a b=c\n");

    write_file(c.file, original);
    EXPECT_EQ(dos(dos_words("-Iwq", "seditadded yes s")), 0) << captured_err;
    EXPECT_EQ(modern(words("--get", {"seditadded"})), 0);
    EXPECT_EQ(captured_out, "yes\n");

    write_file(c.file, original);
    std::vector<std::string> w = words("--set", {"k", "v"});
    // The words end in section, key and value, so the section is third from the end whether or not
    // --kind stands in front.
    w[w.size() - 3] = "Added Section"; // the section argument
    EXPECT_EQ(modern(w), 0) << captured_err;
    // One blank line separates the new section, and its key takes the indentation and separator
    // used in the rest of the file.
    EXPECT_TRUE(read_file(c.file) ==
                original + "\n[Added Section]\n" + c.indent + "k" + c.sep + "v\n")
        << read_file(c.file);
}

TEST_P(RealFiles, DeleteThroughBothFronts) {
    const RealFileCase& c = GetParam();
    EXPECT_EQ(modern(words("--del", {c.key})), 0) << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line("")) << read_file(c.file);
    // The deleted key must be gone for a reader too, not just from the line that was compared.
    EXPECT_EQ(modern(words("--get", {c.key})), sedit::STATUS_MISSING);

    write_file(c.file, original);
    EXPECT_EQ(dos(dos_words("-Iwq", std::string(c.key) + " x erase")), 0) << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line(""));
}

TEST_P(RealFiles, CommentThroughBothFronts) {
    const RealFileCase& c = GetParam();
    std::string line = c.line;
    // An indented line already has a gap, so the marker goes directly before it, as in
    // "#\tfilemode = true". Other lines get a blank, as in "; memory_limit = 128M".
    const char* gap = line[0] == ' ' || line[0] == '\t' ? "" : " ";
    // The parentheses make gap + line a std::string first; c.marker + gap would add two pointers,
    // which does not compile.
    std::string commented = c.marker + (gap + line);
    EXPECT_EQ(modern(words("--comment", {c.key})), 0) << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line(commented)) << read_file(c.file);
    // The line is a comment now, so a second --comment finds no key.
    EXPECT_EQ(modern(words("--comment", {c.key})), sedit::STATUS_MISSING);

    // The DOS-style grammar keeps the INI kind's ';'.
    write_file(c.file, original);
    EXPECT_EQ(dos(dos_words("-Iwq", std::string(c.key) + " x disable")), 0) << captured_err;
    EXPECT_TRUE(read_file(c.file) == with_line(std::string(";") + gap + line));
}

// Where nothing changes the file stays byte for byte, and is not even replaced.
TEST_P(RealFiles, RoundTripLeavesTheFileAlone) {
    const RealFileCase& c = GetParam();
    ino_t before = inode(c.file);
    EXPECT_EQ(modern(words("--set", {c.key, c.value})), 0) << captured_err;
    // Deleting a key that is not there counts as done and gives 0, whereas --get and --comment
    // report it as missing.
    EXPECT_EQ(modern(words("--del", {"nosuchkey"})), 0);
    EXPECT_EQ(modern(words("--set", {c.key, c.value, "--dry-run"})), 0);
    EXPECT_EQ(captured_out, ""); // no diff
    // The DOS-style grammar answers 1 where the value is already the one asked for; the long front
    // above answers 0.
    EXPECT_EQ(dos(dos_words("-Iwn", std::string(c.key) + " \"" + c.value + "\" s")), 1)
        << captured_err;
    EXPECT_EQ(dos(dos_words("-Iwn", std::string(c.key) + " x l")), 1);
    EXPECT_TRUE(read_file(c.file) == original);
    // Equal bytes would not show a rewrite with the same content. The unchanged inode rules out
    // that a new file was renamed into place.
    EXPECT_EQ(inode(c.file), before);
    EXPECT_EQ(names(), std::set<std::string>{c.file});
}

// GoogleTest takes letters, digits and underscores in these names and wants them unique.
// "web.service" becomes web_service, and the second gitconfig row becomes gitconfig_as_ini to keep
// it apart from the first.
INSTANTIATE_TEST_SUITE_P(Linux, RealFiles, ::testing::ValuesIn(REAL_FILES), [](const auto& info) {
    std::string name =
        std::string(info.param.file) + (info.param.kind[0] ? "_as_" : "") + info.param.kind;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// ---- the front itself -----------------------------------------------------------

TEST_F(SeditLong, SectionsWithQuotesAndWholeSections) {
    write_file("config", fixture("gitconfig"));
    const std::string file = host("config");
    // The kind may be a word of its own or be joined with '=', as in the command below. The
    // section's name is all that stands between the brackets, quotes included.
    EXPECT_EQ(modern({"--get", "--kind", "ini", file, "remote \"origin\"", "url"}), 0);
    EXPECT_EQ(captured_out, "https://example.org/project.git\n");
    EXPECT_EQ(modern({"--kind=ini", "--del", file, "remote \"origin\""}), 0) << captured_err;
    std::string after = read_file("config");
    // Searches for the end of the header and not for "origin" alone, which still stands in the
    // value under [branch "main"].
    EXPECT_EQ(after.find("origin\"]"), std::string::npos);
    EXPECT_NE(after.find("[branch \"main\"]\n\tremote = origin\n"), std::string::npos);
    EXPECT_EQ(modern({"--kind=ini", "--get", file, "remote \"origin\"", "url"}),
              sedit::STATUS_MISSING);
    // With the section gone the message names the section, not the key that was asked for.
    EXPECT_EQ(captured_err, "sedit: " + file + ": no section [remote \"origin\"]\n");
}

// Keys of several words: one word never finds a longer key's line.
TEST_F(SeditLong, KeysOfSeveralWords) {
    write_file("smb.conf", fixture("smb.conf"));
    const std::string file = host("smb.conf");
    EXPECT_EQ(modern({"--get", file, "global", "log file"}), 0);
    EXPECT_EQ(captured_out, "/var/log/samba/log.%m\n");
    EXPECT_EQ(modern({"--get", file, "global", "log"}), sedit::STATUS_MISSING);
    // Adds a key named log instead of changing one of the longer keys that begin with that word.
    EXPECT_EQ(modern({"--set", file, "global", "log", "3"}), 0);
    EXPECT_EQ(modern({"--set", file, "global", "max log size", "50"}), 0);
    EXPECT_EQ(modern({"--get", file, "global", "log file"}), 0);
    EXPECT_EQ(captured_out, "/var/log/samba/log.%m\n");
    std::string expected = fixture("smb.conf");
    // "size = 1000" is 11 characters long, so the old value goes whole.
    expected.replace(expected.find("size = 1000"), 11, "size = 50");
    // A length of 0 makes this an insertion. It lands before the newline of the blank line above
    // [homes], so the new key follows the last key of [global] and the blank line stays below it.
    expected.replace(expected.find("\n[homes]"), 0, "   log = 3\n");
    EXPECT_EQ(read_file("smb.conf"), expected);
}

TEST_F(SeditLong, ConfigAndBatchKindsHaveNoSection) {
    write_file("CONFIG.SYS", "DEVICE=C:\\DOS\\HIMEM.SYS\nFILES = 30\n");
    const std::string config = host("CONFIG.SYS");
    // Without sections the words are just the file and the key. The key is found in another letter
    // case, as FILES.
    EXPECT_EQ(modern({"--get", config, "files"}), 0);
    EXPECT_EQ(captured_out, "30\n");
    EXPECT_EQ(modern({"--set", config, "buffers", "-20"}), 0); // a value may begin with '-'
    EXPECT_EQ(modern({"--set", config, "files", "40"}), 0);
    // The new line copies " = " from the last key, FILES, and not the bare '=' of DEVICE. FILES
    // keeps its own spelling.
    EXPECT_EQ(read_file("CONFIG.SYS"), "DEVICE=C:\\DOS\\HIMEM.SYS\nFILES = 40\nbuffers = -20\n");
    EXPECT_EQ(modern({"--get", config, "shell"}), sedit::STATUS_MISSING);
    EXPECT_EQ(captured_err, "sedit: " + config + ": no key shell\n");

    write_file("start.bat", "@echo off\nPATH C:\\DOS\n  mouse /q\n");
    const std::string batch = host("start.bat");
    EXPECT_EQ(modern({"--get", batch, "mouse"}), 0);
    // For a batch file the key is the command that begins the line, and the read gives the whole
    // line with its indentation.
    EXPECT_EQ(captured_out, "  mouse /q\n");
    // The value is the new command in full. The line's indentation is kept, so it need not be
    // given.
    EXPECT_EQ(modern({"--set", batch, "mouse", "mouse /s"}), 0);
    // A batch file has no comment character, so the line is put behind "rem ".
    EXPECT_EQ(modern({"--comment", batch, "path"}), 0);
    EXPECT_EQ(read_file("start.bat"), "@echo off\nrem PATH C:\\DOS\n  mouse /s\n");
    EXPECT_EQ(modern({"--del", batch, "mouse"}), 0);
    EXPECT_EQ(read_file("start.bat"), "@echo off\nrem PATH C:\\DOS\n");
    EXPECT_EQ(modern({"--get", batch, "mouse"}), sedit::STATUS_MISSING);
    EXPECT_EQ(captured_err, "sedit: " + batch + ": no line matches mouse\n");
}

TEST_F(SeditLong, DryRunPrintsAUnifiedDiff) {
    // The last line has no newline, which the diff has to show with a marker line of its own.
    write_file("a.ini", "[a]\nx=1\ny=2\nz=3\nw=4\nv=5\n[b]\nk=1");
    const std::string file = host("a.ini");
    EXPECT_EQ(modern({"--dry-run", "--set", file, "a", "w", "40"}), 0) << captured_err;
    EXPECT_EQ(captured_out,
              "--- " + file + "\n+++ " + file +
                  "\n@@ -2,7 +2,7 @@\n x=1\n y=2\n z=3\n-w=4\n+w=40\n v=5\n [b]\n k=1\n"
                  "\\ No newline at end of file\n");
    EXPECT_EQ(modern({"--dry-run", "--set", file, "b", "k", "2"}), 0);
    EXPECT_EQ(captured_out,
              "--- " + file + "\n+++ " + file +
                  "\n@@ -5,4 +5,4 @@\n w=4\n v=5\n [b]\n-k=1\n\\ No newline at end of "
                  "file\n+k=2\n\\ No newline at end of file\n");
    // The last line needs a newline before anything can follow it, so k=1 counts as removed and
    // added though its text is the same. Four old lines become seven: three of context, k=1, the
    // blank line, the header and the new key.
    EXPECT_EQ(modern({"--dry-run", "--set", file, "c", "n", "1"}), 0);
    EXPECT_EQ(captured_out,
              "--- " + file + "\n+++ " + file +
                  "\n@@ -5,4 +5,7 @@\n w=4\n v=5\n [b]\n-k=1\n\\ No newline at end of "
                  "file\n+k=1\n+\n+[c]\n+n=1\n");
    EXPECT_EQ(modern({"--dry-run", "--del", file, "a", "x"}), 0);
    EXPECT_EQ(captured_out, "--- " + file + "\n+++ " + file +
                                "\n@@ -1,5 +1,4 @@\n [a]\n-x=1\n y=2\n z=3\n w=4\n");
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=1\ny=2\nz=3\nw=4\nv=5\n[b]\nk=1");
    EXPECT_EQ(names(), std::set<std::string>{"a.ini"});
}

TEST_F(SeditLong, BackupOnlyWhenAsked) {
    write_file("a.ini", "[a]\nx=1\n");
    const std::string file = host("a.ini");
    EXPECT_EQ(modern({"--set", file, "a", "x", "2", "--backup"}), 0);
    EXPECT_EQ(modern({"--backup", "--set", file, "a", "x", "3"}), 0);
    EXPECT_EQ(modern({"--set", file, "a", "x", "4"}), 0);
    // The number takes the place of the extension and goes up with each backup. Each one holds the
    // text from before its own edit, and the third command, without --backup, adds none.
    EXPECT_EQ(names(), (std::set<std::string>{"a.ini", "a.000", "a.001"}));
    EXPECT_EQ(read_file("a.000"), "[a]\nx=1\n");
    EXPECT_EQ(read_file("a.001"), "[a]\nx=2\n");
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=4\n");
}

TEST_F(SeditLong, HelpAndVersionOnStandardOutput) {
    EXPECT_EQ(modern({"--help"}), 0);
    // rfind with position 0 looks at the very start and nowhere else, so a result of 0 means that
    // the output begins with this line.
    EXPECT_EQ(captured_out.rfind("Usage: sedit --get [--all] FILE SECTION KEY\n", 0), 0u);
    EXPECT_EQ(captured_err, "");
    EXPECT_EQ(modern({"-h"}), 0);
    EXPECT_EQ(captured_out.rfind("Usage: sedit --get [--all] FILE SECTION KEY\n", 0), 0u);
    EXPECT_EQ(modern({"--version"}), 0);
    EXPECT_EQ(captured_out, std::string("sedit ") + MENU_VERSION + "\n");
}

// Each error names what went wrong and gives status 2 (3 for the file itself).
TEST_F(SeditLong, ErrorsNameTheirCause) {
    write_file("a.ini", "[a]\nx=1\n");
    write_file("notes.txt", "x=1\n");
    const std::string file = host("a.ini");
    // The table covers wrong counts of words, clashing or unknown options, kinds that cannot be
    // told, and values, sections and keys that would not fit on their line. The last two rows are
    // about the file itself: one is missing, and host("") is the test's directory.
    const struct {
        std::vector<std::string> words;
        int status;
        std::string message;
    } cases[] = {
        {{"--get", file, "a"}, 2, "sedit: --get needs FILE SECTION KEY\nTry 'sedit --help'.\n"},
        {{"--set", file, "a", "x"},
         2,
         "sedit: --set needs FILE SECTION KEY VALUE\nTry 'sedit --help'.\n"},
        {{"--get", file, "a", "x", "y"},
         2,
         "sedit: --get needs FILE SECTION KEY\nTry 'sedit --help'.\n"},
        {{"--get", "--set", file, "a", "x"},
         2,
         "sedit: only one of --get, --set, --del, --comment\nTry 'sedit --help'.\n"},
        {{"--frobnicate", file}, 2, "sedit: unknown option --frobnicate\nTry 'sedit --help'.\n"},
        {{"--kind"}, 2, "sedit: --kind needs a value\nTry 'sedit --help'.\n"},
        {{"--dry-run=yes"}, 2, "sedit: --dry-run takes no value\nTry 'sedit --help'.\n"},
        {{file}, 2, "sedit: give one of --get, --set, --del, --comment\nTry 'sedit --help'.\n"},
        {{"--get", host("notes.txt"), "x"},
         2,
         "sedit: cannot tell the kind of " + host("notes.txt") +
             ": give --kind ini, config, batch, git, systemd, desktop or configparser\n"
             "Try 'sedit --help'.\n"},
        {{"--kind=yaml", "--get", file, "a", "x"},
         2,
         "sedit: unknown kind yaml (ini, config, batch, git, systemd, desktop or configparser)\n"
         "Try 'sedit --help'.\n"},
        {{"--set", file, "a", "x", "two\nlines"},
         2,
         "sedit: a value is one line\nTry 'sedit --help'.\n"},
        {{"--set", file, "a]b", "x", "1"},
         2,
         "sedit: bad section name 'a]b'\nTry 'sedit --help'.\n"},
        {{"--set", file, "a", "x=1", "1"}, 2, "sedit: bad key 'x=1'\nTry 'sedit --help'.\n"},
        {{"--get", host("missing.ini"), "a", "x"},
         3,
         "sedit: cannot read " + host("missing.ini") + ": No such file or directory\n"},
        {{"--set", host(""), "a", "x", "1", "--kind=ini"},
         3,
         "sedit: cannot read " + host("") + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modern(c.words), c.status) << c.message;
        EXPECT_EQ(captured_err, c.message);
    }
    // Several rows ask for a --set on this file; a command that was refused must not have written
    // anything.
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=1\n");
}

TEST_F(SeditLong, ValuesAreWrittenAsGiven) {
    write_file("a.ini", "[a]\nx=1\n");
    const std::string file = host("a.ini");
    // Values that could be taken for something else: a second separator, a comment, an option, or
    // nothing at all. They must come back just as they were given.
    for (const char* value : {"=starts with equals", ";semicolon", "-dash", "", "a=b=c"}) {
        EXPECT_EQ(modern({"--set", file, "a", "new", value}), 0) << value;
        EXPECT_EQ(modern({"--get", file, "a", "new"}), 0) << value;
        EXPECT_EQ(captured_out, std::string(value) + "\n");
        // The same value over an existing line; the key new above took the path that adds a line.
        EXPECT_EQ(modern({"--set", file, "a", "x", value}), 0) << value;
        EXPECT_EQ(modern({"--get", file, "a", "x"}), 0) << value;
        EXPECT_EQ(captured_out, std::string(value) + "\n");
        // Removes the key so that the next round adds it afresh instead of replacing its value.
        EXPECT_EQ(modern({"--del", file, "a", "new"}), 0) << value;
    }
    EXPECT_EQ(modern({"--set", "--", file, "a", "--x", "1"}), 0); // a key that looks like an option
    // The "--" may also stand after the file and the section. The words before it are still
    // arguments, and --x after it is a key.
    EXPECT_EQ(modern({"--get", file, "a", "--", "--x"}), 0);
    EXPECT_EQ(captured_out, "1\n");
}

TEST_F(SeditLong, WordsForTheLongFront) {
    auto is_long = [](std::vector<std::string> words) {
        // The pointers lead into the strings of words, which is the lambda's own copy and lives
        // until the call has returned.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return sedit::is_long_options(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_TRUE(is_long({"sedit", "--get", "f", "s", "k"}));
    EXPECT_TRUE(is_long({"sedit", "f", "s", "k", "--get"}));
    // -h counts as a long option when it is the first word, but not behind the DOS-style flags in
    // the last line of this test.
    EXPECT_TRUE(is_long({"sedit", "-h"}));
    EXPECT_FALSE(is_long({"sedit"}));
    EXPECT_FALSE(is_long({"sedit", "-Iw", ".", "f", "s", "k", "v", "s"}));
    EXPECT_FALSE(is_long({"sedit", "-I", "-h"})); // the DOS-style flag group h
}

} // namespace
} // namespace sedit_test
