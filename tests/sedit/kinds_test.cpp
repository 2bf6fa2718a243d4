// The long-option front on files as their own readers read them: separators
// and continuation lines, headers wherever they are indented, whole keys,
// repeated keys and sections, where new keys go, byte-order marks, inline
// comments, the kinds from names, files a kind cannot read, and a file
// replaced by another program during the edit.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "fixture.h"
#include "sedit/file_kind.h"
#include "sedit/key_engine.h"
#include "sedit/long_options.h"

#include "../support/program_args.h"

namespace sedit_test {
namespace {

// Writes small files into the fixture's directory, runs one long-option command on them, and
// compares the status, the captured output and the whole file with literal text. The helper get
// folds status and output into one string, so reads are checked in one line. Two FileOps
// subclasses change the target in the middle of an edit; a test installs them with set_file_ops
// and has to put null back before the object goes away. The last test calls edit_keys directly to
// look at its report.
class SeditKinds : public SeditFixture {
  protected:
    static int modern(std::vector<std::string> words) {
        captured_out.clear();
        captured_err.clear();
        test_args::Argv args(test_args::words("sedit", words));
        return sedit::long_options_main(args.argc(), args.argv());
    }

    // --get's output for the words after --get, or "<status N>".
    std::string get(std::vector<std::string> words) {
        // The other words may begin with options such as --kind=git or --all, which then stand
        // between --get and the file. The vector is this function's own copy, so the caller's
        // words stay as they were.
        words.insert(words.begin(), "--get");
        int status = modern(words);
        // A printed value ends in a newline and "<status 1>" does not, so a failure cannot pass
        // for a value.
        return status == 0 ? captured_out : "<status " + std::to_string(status) + ">";
    }
};

// ---- each fault, on a small file ---------------------------------------------

TEST_F(SeditKinds, ColonSeparatesAKeyAndIsKept) {
    write_file("hg.cfg", "[ui]\nuser: hg\nmerge : meld\n");
    const std::string file = host("hg.cfg");
    EXPECT_EQ(get({file, "ui", "user"}), "hg\n");
    EXPECT_EQ(modern({"--set", file, "ui", "user", "git"}), 0) << captured_err;
    // The new key copies the form of the section's last key, "merge : meld", and not that of
    // "user: git" above it; hence " : " with a blank on both sides.
    EXPECT_EQ(modern({"--set", file, "ui", "editor", "vi"}), 0) << captured_err;
    EXPECT_EQ(read_file("hg.cfg"), "[ui]\nuser: git\nmerge : meld\neditor : vi\n");
    // In an INI file too.
    write_file("a.ini", "[a]\nname: x\n");
    EXPECT_EQ(modern({"--set", host("a.ini"), "a", "name", "y"}), 0);
    EXPECT_EQ(read_file("a.ini"), "[a]\nname: y\n");
}

TEST_F(SeditKinds, ContinuationLinesBelongToTheirKey) {
    const std::string text = "[options]\npackages = find:\ninstall_requires =\n    requests\n"
                             "    # a comment\n\n    click\nzip_safe = no\n";
    write_file("setup.cfg", text);
    const std::string file = host("setup.cfg");
    // Nothing follows the '=', so the first line of the value is empty. The indentation is
    // stripped, the comment line is left out, and the blank line between the two names is kept as
    // an empty line.
    EXPECT_EQ(get({file, "options", "install_requires"}), "\nrequests\n\nclick\n");
    EXPECT_EQ(get({file, "options", "zip_safe"}), "no\n");
    // The new value replaces the key's line and all its further lines, with the comment and the
    // blank line among them. Left behind, "    click" would be read as part of the new value.
    EXPECT_EQ(modern({"--set", file, "options", "install_requires", "rich"}), 0);
    EXPECT_EQ(read_file("setup.cfg"),
              "[options]\npackages = find:\ninstall_requires = rich\nzip_safe = no\n");
    // Starts again from the full text, since the set above has taken the further lines away.
    write_file("setup.cfg", text);
    EXPECT_EQ(modern({"--del", file, "options", "install_requires"}), 0);
    EXPECT_EQ(read_file("setup.cfg"), "[options]\npackages = find:\nzip_safe = no\n");
    // Not in php.ini: an indented line there is a key of its own.
    write_file("php.ini", "[PHP]\nengine = On\n  memory_limit = 1G\n");
    EXPECT_EQ(get({host("php.ini"), "PHP", "memory_limit"}), "1G\n");
    EXPECT_EQ(get({host("php.ini"), "PHP", "engine"}), "On\n");
}

TEST_F(SeditKinds, IndentedHeadersEndTheSectionBefore) {
    write_file("config", "[a]\n\tx = 1\n  [b]\n\ty = 2\n");
    const std::string file = host("config");
    // y stands under the indented [b], so a search in [a] must end there and report a missing key.
    EXPECT_EQ(get({"--kind=git", file, "a", "y"}), "<status 1>");
    EXPECT_EQ(get({"--kind=git", file, "b", "y"}), "2\n");
    // The new key goes before the indented header and copies the tab of x.
    EXPECT_EQ(modern({"--kind=git", "--set", file, "a", "new", "1"}), 0) << captured_err;
    EXPECT_EQ(read_file("config"), "[a]\n\tx = 1\n\tnew = 1\n  [b]\n\ty = 2\n");
    // With no key given, --del removes the section with its header and keys. The next header keeps
    // its indentation, as no key is left above it.
    EXPECT_EQ(modern({"--kind=ini", "--del", file, "a"}), 0);
    EXPECT_EQ(read_file("config"), "  [b]\n\ty = 2\n");
}

// configparser takes a line more indented than the key above it into that
// key's value before anything else. An indented header after an edit stays
// a header: a key added to an empty section is indented as deep as the header
// after it, and a header that a removed section leaves below a key loses its
// indentation.
TEST_F(SeditKinds, IndentedHeadersStayHeadersAfterAnEdit) {
    write_file("setup.cfg", "[core]\n\t[a]\nk = 1\n");
    const std::string file = host("setup.cfg");
    // At column 0 the new key would swallow the line "\t[a]" as a further line of its value.
    // Indented by the same tab, the header is no deeper than the key and stays a header.
    EXPECT_EQ(modern({"--set", file, "core", "editor", "vi"}), 0) << captured_err;
    EXPECT_EQ(read_file("setup.cfg"), "[core]\n\teditor = vi\n\t[a]\nk = 1\n");
    EXPECT_EQ(get({file, "core", "editor"}), "vi\n");
    EXPECT_EQ(get({file, "a", "k"}), "1\n");
    // An INI file has no further lines: the key keeps the form of the others.
    write_file("a.ini", "[core]\n\t[a]\nk=1\n");
    EXPECT_EQ(modern({"--set", host("a.ini"), "core", "editor", "vi"}), 0) << captured_err;
    EXPECT_EQ(read_file("a.ini"), "[core]\neditor=vi\n\t[a]\nk=1\n");

    struct {
        const char* before;
        const char* after;
    } const removals[] = {
        {"[a]\nk = 1\n[s]\n   [b]\ny = 3\n", "[a]\nk = 1\n[b]\ny = 3\n"},
        {"[a]\nk = 1\n  more\n[s]\n# c\n[s]\n\t [b]\ny = 3\n", "[a]\nk = 1\n  more\n[b]\ny = 3\n"},
        {"[a]\n  k = 1\n[s]\n  [b]\ny = 3\n", "[a]\n  k = 1\n  [b]\ny = 3\n"},
        {"[a]\n[s]\n  [b]\ny = 3\n", "[a]\n  [b]\ny = 3\n"},
    };
    for (const auto& c : removals) {
        write_file("setup.cfg", c.before);
        EXPECT_EQ(modern({"--del", file, "s"}), 0) << captured_err;
        EXPECT_EQ(read_file("setup.cfg"), c.after) << c.before;
        // Reading y through [b] shows that the line is still taken as a header, which the
        // comparison of the text alone does not.
        EXPECT_EQ(get({file, "b", "y"}), "3\n") << c.before;
    }
}

TEST_F(SeditKinds, KeysMatchWhole) {
    // The longer key comes first on purpose of the check: a search by prefix would stop there and
    // give 0 instead of 1.
    write_file("sysctl.conf", "net.ipv4.ip_forward_use_pmtu = 0\nnet.ipv4.ip_forward = 1\n");
    const std::string file = host("sysctl.conf");
    EXPECT_EQ(get({"--kind=config", file, "net.ipv4.ip_forward"}), "1\n");
    EXPECT_EQ(modern({"--kind=config", "--set", file, "net.ipv4.ip_forward", "0"}), 0);
    EXPECT_EQ(read_file("sysctl.conf"),
              "net.ipv4.ip_forward_use_pmtu = 0\nnet.ipv4.ip_forward = 0\n");
    // A part of a key that ends at a dot is no key either.
    EXPECT_EQ(get({"--kind=config", file, "net.ipv4"}), "<status 1>");
    // Letter case as the kind's readers: systemd and desktop entries keep it.
    write_file("u.service", "[Service]\nUser=www\n");
    EXPECT_EQ(get({host("u.service"), "Service", "user"}), "<status 1>");
    EXPECT_EQ(get({host("u.service"), "service", "User"}), "<status 1>");
    write_file("a.ini", "[Main]\nUser=www\n");
    EXPECT_EQ(get({host("a.ini"), "main", "user"}), "www\n");
    write_file("g", "[Core]\n\tFileMode = true\n[remote \"Origin\"]\n\turl = x\n");
    EXPECT_EQ(get({"--kind=git", host("g"), "core", "filemode"}), "true\n");
    // In git files the section word and the key are matched without regard to letter case, while
    // the quoted part keeps it: "Origin" is found here and "origin" below is not.
    EXPECT_EQ(get({"--kind=git", host("g"), "REMOTE \"Origin\"", "URL"}), "x\n");
    EXPECT_EQ(get({"--kind=git", host("g"), "remote \"origin\"", "url"}), "<status 1>");
}

TEST_F(SeditKinds, RepeatedKeysAndSections) {
    const std::string text = "[Service]\nEnvironment=A=1\nExecStart=/bin/x\nEnvironment=B=2\n"
                             "[Install]\nWantedBy=x\n[Service]\nEnvironment=C=3\n";
    write_file("r.service", text);
    const std::string file = host("r.service");
    // Without --all the last occurrence counts, here the one in the second [Service].
    EXPECT_EQ(get({file, "Service", "Environment"}), "C=3\n");
    EXPECT_EQ(get({"--all", file, "Service", "Environment"}), "A=1\nB=2\nC=3\n");
    EXPECT_EQ(get({file, "Service", "ExecStart"}), "/bin/x\n");
    // A plain set changes that same last line and leaves A=1 and B=2 in place.
    EXPECT_EQ(modern({"--set", file, "Service", "Environment", "D=4"}), 0);
    std::string last_set = text;
    last_set.replace(last_set.find("C=3"), 3, "D=4");
    EXPECT_EQ(read_file("r.service"), last_set);
    // With --all one line is left to hold the new value: the two earlier lines are removed and the
    // last one is rewritten.
    EXPECT_EQ(modern({"--set", "--all", file, "Service", "Environment", "E=5"}), 0);
    EXPECT_EQ(read_file("r.service"), "[Service]\nExecStart=/bin/x\n[Install]\nWantedBy=x\n"
                                      "[Service]\nEnvironment=E=5\n");
    write_file("r.service", text);
    // Deleting needs no --all to reach the three lines in both occurrences. The headers stay, even
    // the last one, which now has no keys.
    EXPECT_EQ(modern({"--del", file, "Service", "Environment"}), 0);
    EXPECT_EQ(read_file("r.service"),
              "[Service]\nExecStart=/bin/x\n[Install]\nWantedBy=x\n[Service]\n");
    // A new key goes into the section's last occurrence.
    EXPECT_EQ(modern({"--set", file, "Service", "User", "u"}), 0);
    EXPECT_EQ(read_file("r.service"),
              "[Service]\nExecStart=/bin/x\n[Install]\nWantedBy=x\n[Service]\nUser=u\n");
}

TEST_F(SeditKinds, NewKeysGoAfterTheLastKeyAndBlankLinesDoNotPileUp) {
    const std::string text = "[a]\nx=1\n; about b\n\n[b]\ny=2\n\n\n";
    write_file("a.ini", text);
    const std::string file = host("a.ini");
    // Odd numbers go to [a] and even ones to [b], so each section gets 50 keys in turn, and a
    // blank line added or lost per edit would show up many times over.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(modern({"--set", file, i % 2 ? "a" : "b", "k" + std::to_string(i), "v"}), 0);
    std::string after = read_file("a.ini");
    std::string a_keys, b_keys;
    for (int i = 0; i < 100; ++i)
        (i % 2 ? a_keys : b_keys) += "k" + std::to_string(i) + "=v\n";
    // The keys of [a] stand directly after x=1, ahead of the comment on [b]. Those of [b] stand
    // before the two blank lines that ended the file, and there are still two.
    EXPECT_EQ(after, "[a]\nx=1\n" + a_keys + "; about b\n\n[b]\ny=2\n" + b_keys + "\n\n");
    // A new section gets one blank line before it, and no more.
    write_file("a.ini", "[a]\nx=1\n");
    EXPECT_EQ(modern({"--set", file, "c", "k", "v"}), 0);
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=1\n\n[c]\nk=v\n");
    // The blank line at the end already separates the new section, so none is added.
    write_file("a.ini", "[a]\nx=1\n\n");
    EXPECT_EQ(modern({"--set", file, "c", "k", "v"}), 0);
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=1\n\n[c]\nk=v\n");
    // An empty file has nothing to separate from, so the header becomes the first line, and with
    // no key to copy the form is k=v.
    write_file("a.ini", "");
    EXPECT_EQ(modern({"--set", file, "c", "k", "v"}), 0);
    EXPECT_EQ(read_file("a.ini"), "[c]\nk=v\n");
}

TEST_F(SeditKinds, ByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    write_file("a.ini", bom + "# settings\nport=1\n[a]\nx=1\n");
    const std::string file = host("a.ini");
    // The '#' is taken from the first line, which begins with the mark. If the mark counted as
    // part of that line, it would not be seen as a comment there.
    EXPECT_EQ(modern({"--comment", file, "a", "x"}), 0);
    EXPECT_EQ(read_file("a.ini"), bom + "# settings\nport=1\n[a]\n# x=1\n");
    write_file("b.ini", bom + "[a]\nx=1\n");
    EXPECT_EQ(get({host("b.ini"), "a", "x"}), "1\n");
    write_file("c.cfg", bom + "[a]\nx=1\n");
    // A mark read as text would hide the header, and x would then be a key before the first
    // section, which this kind refuses.
    EXPECT_EQ(modern({"--set", host("c.cfg"), "a", "x", "2"}), 0) << captured_err;
    EXPECT_EQ(read_file("c.cfg"), bom + "[a]\nx=2\n");
}

TEST_F(SeditKinds, InlineCommentsWhereTheKindHasThem) {
    const struct {
        const char* file;
        // Passed as --kind; left empty, the file's name decides.
        const char* kind;
        const char* line;
        const char* value; // --get
        // In an INI file ';' begins a comment after a blank, so "8080;note" is all value and is
        // replaced whole. Git's quotes keep the ';' of "80;80" in the value, and 9090 is written
        // without quotes. For the systemd, desktop and configparser rows the note is part of the
        // value and goes with it.
        const char* after; // the line after --set 9090
    } cases[] = {
        {"php.ini", "", "port = 8080 ; note", "8080", "port = 9090 ; note"},
        {"x.ini", "", "port=8080;note", "8080;note", "port=9090"},
        {"g", "git", "\tport = 8080 # note", "8080", "\tport = 9090 # note"},
        {"g", "git", "\tport = \"80;80\" ; note", "80;80", "\tport = 9090 ; note"},
        {"u.service", "", "port = 8080 ; note", "8080 ; note", "port = 9090"},
        {"a.desktop", "", "port=8080 # note", "8080 # note", "port=9090"},
        {"s.cfg", "", "port = 8080 ; note", "8080 ; note", "port = 9090"},
    };
    for (const auto& c : cases) {
        write_file(c.file, std::string("[a]\n") + c.line + "\n");
        std::vector<std::string> words = {host(c.file), "a", "port"};
        if (c.kind[0]) words.insert(words.begin(), std::string("--kind=") + c.kind);
        EXPECT_EQ(get(words), std::string(c.value) + "\n") << c.file << " " << c.line;
        // The words used for the read are turned into a set: the verb goes in front of any --kind,
        // and the new value goes last.
        words.insert(words.begin(), "--set");
        words.push_back("9090");
        EXPECT_EQ(modern(words), 0) << captured_err;
        EXPECT_EQ(read_file(c.file), std::string("[a]\n") + c.after + "\n") << c.line;
    }
}

TEST_F(SeditKinds, KindsFromNames) {
    const struct {
        const char* path;
        sedit::FileKind kind;
    } cases[] = {
        {"/home/u/.gitconfig", sedit::KIND_GIT},
        {"repo/.git/config", sedit::KIND_GIT},
        {"/etc/gitconfig", sedit::KIND_GIT},
        {"config", sedit::KIND_NONE},
        {"/etc/systemd/system/web.service", sedit::KIND_SYSTEMD},
        {"x.TIMER", sedit::KIND_SYSTEMD},
        {"app.desktop", sedit::KIND_DESKTOP},
        {"setup.cfg", sedit::KIND_CONFIGPARSER},
        {"php.ini", sedit::KIND_INI},
        {"smb.conf", sedit::KIND_INI},
        {"CONFIG.SYS", sedit::KIND_CONFIG},
        {"AUTOEXEC.BAT", sedit::KIND_BATCH},
        {"notes.txt", sedit::KIND_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sedit::kind_from_name(c.path), c.kind) << c.path;
    // --kind overrides the name.
    write_file("x.cfg", "[a]\nx=1 ; c\n");
    // As INI the "; c" is a comment; by its name the file is read as configparser, where it
    // belongs to the value.
    EXPECT_EQ(get({"--kind=ini", host("x.cfg"), "a", "x"}), "1\n");
    EXPECT_EQ(get({host("x.cfg"), "a", "x"}), "1 ; c\n");
}

TEST_F(SeditKinds, FilesTheKindCannotReadAreLeftAlone) {
    const struct {
        const char* file;
        const char* kind;
        const char* text;
        // The number in front is the line the reader stopped at, counted from 1.
        const char* message; // after "sedit: FILE:"
    } cases[] = {
        {"a.cfg", "", "x = 1\n[a]\ny = 2\n", "1: a key before the first section header"},
        {"a.desktop", "", "# c\nName=x\n[Desktop Entry]\n",
         "2: a key before the first section header"},
        {"g", "git", "[a]\n\tx = \"open\n\ty = 2\n", "2: a quote is not closed"},
        {"g", "git", "[a]\n\tx y z\n", "2: not a key, a section header or a comment"},
        {"b.cfg", "", "[a]\nno separator here\n", "2: not a key, a section header or a comment"},
    };
    for (const auto& c : cases) {
        write_file(c.file, c.text);
        const std::string file = host(c.file);
        // The read is refused like the write, with the same status and message. --set needs one
        // more word, its value.
        for (const char* verb : {"--get", "--set"}) {
            std::vector<std::string> w = {verb, file, "a", "x"};
            if (std::string(verb) == "--set") w.push_back("2");
            if (c.kind[0]) w.insert(w.begin(), std::string("--kind=") + c.kind);
            EXPECT_EQ(modern(w), sedit::STATUS_FAILED) << c.text;
            EXPECT_EQ(captured_err, "sedit: " + file + ":" + c.message + "\n");
            EXPECT_EQ(read_file(c.file), c.text);
        }
    }
    // Where the kind allows it, a key before the first header is no error.
    write_file("a.ini", "x = 1\n[a]\ny = 2\n");
    EXPECT_EQ(get({host("a.ini"), "a", "y"}), "2\n");
    EXPECT_EQ(names().count(".a.ini.sedit-new"), 0u);
}

TEST_F(SeditKinds, GitValuesAreQuotedWhereGitNeedsIt) {
    write_file("g", "[a]\n\tx = 1\n");
    const std::string file = host("g");
    // Each value has to survive being written and read back. Written bare, the leading blank would
    // be dropped, '#' and ';' would begin a comment, and the quote and the backslash would have a
    // meaning of their own. The empty value must come back as an empty line.
    for (const char* value :
         {"plain", " lead", "a # b", "semi;colon", "q\"uote", "back\\slash", "tab\there", ""}) {
        EXPECT_EQ(modern({"--kind=git", "--set", file, "a", "x", value}), 0) << value;
        EXPECT_EQ(get({"--kind=git", file, "a", "x"}), std::string(value) + "\n") << value;
    }
    // Git allows letters, digits and '-' in a key, so the underscore is turned down as a usage
    // error.
    EXPECT_EQ(modern({"--kind=git", "--set", file, "a", "bad_key", "1"}), sedit::STATUS_USAGE);
}

// ---- a file replaced by another program during the edit ---------------------

// Renames a new file over the target at the editor's first fsync (while it
// writes its output), as a package manager or an editor's save would.
struct RenameOverOps : sedit::FileOps {
    std::string target, replacement;
    // Mutable because fsync is const in the base class. It makes the swap happen once; later calls
    // just sync.
    mutable bool done = false;
    int fsync(int fd) const override {
        if (!done) {
            done = true;
            std::FILE* f = std::fopen(replacement.c_str(), "w");
            std::fputs("[a]\nx=theirs\n", f);
            std::fclose(f);
            // Both paths are in the same directory, so the rename swaps the file in one step and
            // the target becomes another file under the same name.
            std::rename(replacement.c_str(), target.c_str());
        }
        return sedit::FileOps::fsync(fd);
    }
};

TEST_F(SeditKinds, AFileReplacedDuringTheEditIsLeftAlone) {
    for (bool dos : {false, true}) {
        write_file("a.ini", "[a]\nx=1\n");
        RenameOverOps ops;
        ops.target = host("a.ini");
        ops.replacement = host("new.tmp");
        sedit::set_file_ops(&ops);
        captured_err.clear();
        // The two fronts differ in how they report the failure: the DOS-style one gives -1 and the
        // short name, the other STATUS_FAILED and the full path.
        int status = dos ? run("sedit -Iwq D:\\ a.ini a x 2 s")
                         : modern({"--set", host("a.ini"), "a", "x", "2"});
        // ops lives in this loop's body, so the pointer has to be taken back before the body ends.
        sedit::set_file_ops(nullptr);
        std::string shown = dos ? "a.ini" : host("a.ini");
        EXPECT_EQ(status, dos ? -1 : sedit::STATUS_FAILED);
        // Takes the first line with its newline. If there is no newline, find gives npos, npos + 1
        // wraps to 0, and the empty string fails the comparison.
        EXPECT_EQ(captured_err.substr(0, captured_err.find('\n') + 1),
                  "sedit: " + shown + " changed while it was being edited\n");
        EXPECT_EQ(read_file("a.ini"), "[a]\nx=theirs\n");
        EXPECT_EQ(names(), std::set<std::string>{"a.ini"}) << "the output is removed";
    }
}

// A file written in place by a program that takes no lock: same size, new time.
struct WriteInPlaceOps : sedit::FileOps {
    std::string target;
    mutable bool done = false;
    int fsync(int fd) const override {
        if (!done) {
            done = true;
            // "r+" writes over the old bytes without emptying the file. It remains the same file,
            // and 8 bytes replace 8, so neither its identity nor its size tells of the change.
            std::FILE* f = std::fopen(target.c_str(), "r+");
            std::fputs("[a]\nx=9\n", f);
            // Closed before the time is set, since the buffered text reaches the file here and
            // would set a new time afterwards.
            std::fclose(f);
            // The access time is left alone. The modification time becomes one second after the
            // epoch, so it differs from the old one even where the file system's clock is coarse.
            struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
            ::utimensat(AT_FDCWD, target.c_str(), times, 0);
        }
        return sedit::FileOps::fsync(fd);
    }
};

TEST_F(SeditKinds, AFileWrittenInPlaceDuringTheEditIsLeftAlone) {
    write_file("a.ini", "[a]\nx=1\n");
    WriteInPlaceOps ops;
    ops.target = host("a.ini");
    sedit::set_file_ops(&ops);
    EXPECT_EQ(modern({"--set", host("a.ini"), "a", "x", "2"}), sedit::STATUS_FAILED);
    sedit::set_file_ops(nullptr);
    // The other program's 9 stays, not the 1 from before and not the 2 from the edit.
    EXPECT_EQ(read_file("a.ini"), "[a]\nx=9\n");
}

// ---- the key engine's own report ------------------------------------------------

TEST(KeyEngine, ReportsTheLinesItChanges) {
    const sedit::FileKindRecord& ini = sedit::kind_record(sedit::KIND_INI);
    std::string out;
    sedit::KeyReport report;
    sedit::KeyEdit set{sedit::VERB_SET, false, "a", "x", "9", nullptr};
    ASSERT_EQ(sedit::edit_keys("[a]\nx=1\ny=2\nx=3\n", ini, set, out, report), 0);
    EXPECT_EQ(out, "[a]\nx=1\ny=2\nx=9\n");
    EXPECT_EQ(report.changed_lines, std::vector<std::size_t>{4});
    // The values found before the edit, in file order, including the one that was not changed.
    EXPECT_EQ(report.values, (std::vector<std::string>{"1", "3"}));
    sedit::KeyEdit del{sedit::VERB_DEL, false, "a", "x", "", nullptr};
    // The last line has no line end here. Deleting it leaves y=2 with the newline it had. The same
    // out and report are used again, and the result of the call before must not show in them.
    ASSERT_EQ(sedit::edit_keys("[a]\nx=1\ny=2\nx=3", ini, del, out, report), 0);
    EXPECT_EQ(out, "[a]\ny=2\n");
    EXPECT_EQ(report.changed_lines, (std::vector<std::size_t>{2, 4}));
    sedit::KeyEdit add{sedit::VERB_SET, false, "a", "z", "1", nullptr};
    // The new line takes its CR LF from the file, and x=1 receives one to separate the two. The
    // file ended without a line end, and still does.
    ASSERT_EQ(sedit::edit_keys("[a]\r\nx=1", ini, add, out, report), 0);
    EXPECT_EQ(out, "[a]\r\nx=1\r\nz=1");
    EXPECT_EQ(report.added_at, 3u);
}

} // namespace
} // namespace sedit_test
