// Definition file reader: normalisation tables, and whole files read from a
// temporary directory (absolute host paths are DOS paths on drive C:).
#include "base/definition_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/hooks.h"
#include "base/messages.h"
#include "pc/dos.h"

using namespace std::string_literals;

namespace {

// Each test writes small definition files into a fresh temporary directory, loads them and
// compares the stored text, the return value, the slot count, the statements handed to the
// set_line hook and the messages shown. The fixture resets the reader and points both hooks at the
// two lists below, which it clears before each test. A load takes its path from the first free
// slot of the shared DefinitionFiles record, so several loads in one test fill slots 0, 1, 2 and
// so on until a reset. The return value is the number of stored lines plus one, and 0 when the
// file can not be loaded.
std::vector<std::string> g_set_lines;
std::vector<std::string> g_messages;

// The set_line hook of the tests: records the statement in the list it is given.
const char* record_set(void* lines, const char* statement) {
    static_cast<std::vector<std::string>*>(lines)->emplace_back(statement);
    // Points at the terminating NUL, so the whole statement counts as consumed.
    return statement + std::strlen(statement);
}
// The presenter is handed the text alone, with no context pointer, so the list has to be a global.
void record_message(const char* text) {
    g_messages.emplace_back(text);
}

// normalise_line edits its argument in place and needs a terminating NUL, hence the writable copy.
// The result is read back as a C string, up to the first NUL.
std::string normalised(std::string line) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    base::normalise_line(buf.data());
    return buf.data();
}

// Flips every bit, so applying it twice gives the text back. An ASCII character always lands at
// 0x80 or above: 'm' is 0x6D and becomes 0x92.
std::string inverted(const std::string& s) {
    std::string out;
    for (char c : s)
        out += static_cast<char>(~c);
    return out;
}

TEST(NormaliseLine, Table) {
    struct Case {
        std::string in, out;
    };
    // A # opens a comment at the start of a line, after leading blanks or after a tab. After a
    // space or a letter it is text, so "item x # note" stays whole. Blanks inside quotes are kept,
    // also when the closing quote is missing. A first character above ASCII marks the line as
    // inverted.
    const Case cases[] = {
        {"   MENU   main  ", "MENU main"},
        {"item \"a   b\"   c", "item \"a   b\" c"},
        {"item \"open   to end", "item \"open   to end"},
        {"item x\t# note", "item x"},
        {"item x # note", "item x # note"},
        {"  # comment", ""},
        {"#", ""},
        {"a#b\t#c", "a#b"},
        {"\t\v\f\r\n", ""},
        {"a\t\tb\n", "a b"},
        {inverted("menu main"), "menu main"},
        {inverted("item x\t# note") + "\n", "item x"}, // line feed kept, then trimmed
        {"\xC4\xC4 box", inverted("\xC4\xC4 box")},    // a box character inverts too
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalised(c.in), c.out) << "input '" << c.in << "'";
}

class DefinitionFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::dos_reset();
        base::definition_files_reset();
        base::hooks().set_line = record_set;
        // record_set casts this pointer back to a vector of strings, so the context and the hook
        // must be changed together.
        base::hooks().set_line_context = &g_set_lines;
        base::set_message_box_presenter(record_message);
        g_set_lines.clear();
        g_messages.clear();
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/deffilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        base::definition_files_reset();
        // Also takes out the presenter that RecordsSourceLineNumbers installs, which writes to a
        // local variable of that test.
        base::set_message_box_presenter(nullptr);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // The length comes from the string and not from a terminator, so NUL bytes reach the file. The
    // name may contain a folder, which must exist already.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return path;
    }

    int load(const std::string& path) {
        base::DefinitionFiles& d = base::definition_files();
        // With every slot taken there is no free entry to put a path in, so the loader is called
        // as it is; SelfIncludeStopsAtEightSlots expects 0 from this.
        if (d.count >= base::MAX_DEFINITION_FILES) return base::load_definition_file();
        // The loader finds its file name in the entry at index count, so the path has to be there
        // before the call.
        std::snprintf(d.path[d.count], sizeof d.path[0], "%s", path.c_str());
        return base::load_definition_file();
    }

    // The stored lines of a slot, up to its empty line.
    static std::vector<std::string> lines(int slot) {
        std::vector<std::string> out;
        // The lines lie one after another, each with its own NUL: "a", NUL, "b", NUL, NUL gives a
        // and b. The slot must be loaded, as text is null for a free one.
        for (const char* p = base::definition_files().text[slot]; *p; p += std::strlen(p) + 1)
            out.emplace_back(p);
        return out;
    }

    std::string dir_;
};

using Lines = std::vector<std::string>;

TEST_F(DefinitionFilesTest, StoresNormalisedLinesAndRunsTopLevelSets) {
    std::string path = write("main.dat", "# heading\r\n"
                                         "set a = 1\r\n"
                                         "\r\n"
                                         "   SET   b  =  \"x  y\"\r\n"
                                         "   MENU   main  \r\n"
                                         "item \"a   b\"   x\t# note\r\n"
                                         "set c = 3\r\n"
                                         "script s\n"
                                         "set d = 4");
    // Five stored lines plus one. The heading, the empty line and the first two set statements are
    // not stored.
    EXPECT_EQ(load(path), 6);
    EXPECT_EQ(base::definition_files().count, 1);
    // set c and set d come after the first menu, so they belong to a block and are stored, not
    // run. The last line is kept although the file ends without a line feed.
    EXPECT_EQ(lines(0),
              (Lines{"MENU main", "item \"a   b\" x", "set c = 3", "script s", "set d = 4"}));
    // The hook gets the statement without its keyword, which matches in either case, and with
    // blanks already reduced outside the quotes.
    EXPECT_EQ(g_set_lines, (Lines{"a = 1", "b = \"x  y\""}));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DefinitionFilesTest, BlockEndsWithFourNulBytes) {
    std::string path = write("only.dat", "# nothing\n\nset x = 1\n   \n");
    EXPECT_EQ(load(path), 1);
    const char* t = base::definition_files().text[0];
    // memcmp is used because a string comparison would stop at the first NUL and miss the other
    // three.
    EXPECT_EQ(std::memcmp(t, "\0\0\0\0", 4), 0);
    EXPECT_EQ(g_set_lines, (Lines{"x = 1"}));

    path = write("one.dat", "a\n");
    EXPECT_EQ(load(path), 2);
    // Six bytes: the letter, the NUL that ends its line, and the four that end the block.
    EXPECT_EQ(std::memcmp(base::definition_files().text[1], "a\0\0\0\0\0", 6), 0);
}

TEST_F(DefinitionFilesTest, IncludesLoadIntoFollowingSlotsInOrder) {
    write("b.dat", "menu b\ninclude " + dir_ + "/c.dat\nitem b\n");
    write("c.dat", "set fromc = 1\nmenu c\n");
    write("d.dat", "menu d\n");
    // An include is loaded at the point where it is met, nested ones first: b takes slot 1, its
    // own include c takes slot 2, and d, named later in the main file, takes slot 3.
    std::string main = write("main.dat", "menu main\ninclude " + dir_ +
                                             "/b.dat\nitem m\n"
                                             "INCLUDE " +
                                             dir_ + "/d.dat\n");
    // The result counts the lines of the main file only, here two plus one; included lines and the
    // include statements do not add to it.
    EXPECT_EQ(load(main), 3);
    const base::DefinitionFiles& d = base::definition_files();
    ASSERT_EQ(d.count, 4);
    EXPECT_EQ(lines(0), (Lines{"menu main", "item m"}));
    EXPECT_EQ(lines(1), (Lines{"menu b", "item b"}));
    EXPECT_EQ(lines(2), (Lines{"menu c"}));
    EXPECT_EQ(lines(3), (Lines{"menu d"}));
    EXPECT_EQ(std::string(d.path[1]), dir_ + "/b.dat");
    EXPECT_EQ(g_set_lines, (Lines{"fromc = 1"})); // top level of its own file
}

// Includes of one folder, found once for the load: names in another case
// (of the file and of the folder), a DOS path with backslashes, a missing
// name and a device in a known folder, and a file of a subfolder.
TEST_F(DefinitionFilesTest, IncludesOfOneFolderInAnyCase) {
    ASSERT_EQ(mkdir((dir_ + "/Sub").c_str(), 0755), 0);
    write("Sub/Inner.dat", "menu inner\n");
    write("Part.dat", "menu part\n");
    std::string dos = dir_;
    for (char& c : dos)
        if (c == '/') c = '\\';
    const std::string main =
        write("main.dat", "menu main\ninclude " + dir_ + "/part.dat\ninclude " + dir_ +
                              "/SUB/inner.DAT\ninclude " + dos + "\\Part.dat\ninclude " + dir_ +
                              "/missing.dat\ninclude " + dir_ + "/nul\ninclude " + dir_ +
                              "/sub/INNER.dat\n");
    EXPECT_EQ(load(main), 2);
    const base::DefinitionFiles& d = base::definition_files();
    // The main file and four includes. The two names that fail take no slot, so the last include
    // follows directly in slot 4, and a file named twice is loaded twice.
    ASSERT_EQ(d.count, 5);
    EXPECT_EQ(lines(1), (Lines{"menu part"}));
    EXPECT_EQ(lines(2), (Lines{"menu inner"}));
    EXPECT_EQ(lines(3), (Lines{"menu part"}));
    EXPECT_EQ(lines(4), (Lines{"menu inner"}));
    EXPECT_EQ(g_messages.size(), 2u); // the missing name and the device
}

TEST_F(DefinitionFilesTest, UnreadableIncludesAreReportedAndLoadingGoesOn) {
    std::string long_name(300, 'n');
    std::string main = write("main.dat", "include " + dir_ +
                                             "/missing.dat\n"
                                             "include " +
                                             dir_ +
                                             "\n" // a directory
                                             "include " +
                                             long_name +
                                             "\n"
                                             "include\n"
                                             "menu main\n");
    EXPECT_EQ(load(main), 2);
    // The four failed includes use up no slot, and the line after them is still stored.
    EXPECT_EQ(base::definition_files().count, 1);
    EXPECT_EQ(lines(0), (Lines{"menu main"}));
    ASSERT_EQ(g_messages.size(), 4U);
    EXPECT_EQ(g_messages[0], dir_ + "/missing.dat: can not read include file. ");
    EXPECT_EQ(g_messages[1], dir_ + ": can not read include file. ");
    // Only the start of the 300 character name is compared, so the test does not fix how much of
    // it the message shows.
    EXPECT_EQ(g_messages[2].substr(0, 10), "nnnnnnnnnn");
    EXPECT_EQ(g_messages[3], ": can not read include file. ");
    EXPECT_EQ(base::definition_files().text[1], nullptr);
}

TEST_F(DefinitionFilesTest, MissingMainFileGivesZero) {
    // 0 sets a missing file apart from an empty one, which gives 1. Unlike a failed include, it
    // shows no message.
    EXPECT_EQ(load(dir_ + "/nothere.dat"), 0);
    EXPECT_EQ(base::definition_files().count, 0);
    EXPECT_EQ(base::definition_files().text[0], nullptr);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DefinitionFilesTest, SelfIncludeStopsAtEightSlots) {
    std::string path = dir_ + "/loop.dat";
    write("loop.dat", "menu loop\ninclude " + path + "\nitem after\n");
    // Every copy meets the include before its last line, so the nesting goes on until slot 7 is
    // filled. The include in that copy fails with the single message, and then each copy goes on
    // to store "item after".
    EXPECT_EQ(load(path), 3);
    EXPECT_EQ(base::definition_files().count, base::MAX_DEFINITION_FILES);
    for (int i = 0; i < base::MAX_DEFINITION_FILES; ++i)
        EXPECT_EQ(lines(i), (Lines{"menu loop", "item after"}));
    ASSERT_EQ(g_messages.size(), 1U);
    EXPECT_EQ(g_messages[0], path + ": can not read include file. ");
    EXPECT_EQ(load(path), 0); // no ninth slot for a main file either
}

TEST_F(DefinitionFilesTest, OddSizesAndContents) {
    // One byte, no line feed: read whole, no hang.
    EXPECT_EQ(load(write("one.dat", "x")), 2);
    EXPECT_EQ(lines(0), (Lines{"x"}));

    // A short file's last line without a line feed is not split.
    EXPECT_EQ(load(write("short.dat", "menu abc")), 2);
    EXPECT_EQ(lines(1), (Lines{"menu abc"}));

    // No lines, yet the file is loaded and takes slot 2, which is why the next one is looked for
    // in slot 3.
    EXPECT_EQ(load(write("empty.dat", "")), 1);

    // Larger than 65520 bytes: every line is kept.
    std::string big;
    // 88890 bytes in all: 10 lines of 7 bytes, 90 of 8, 900 of 9 and 8000 of 10.
    for (int i = 0; i < 9000; ++i)
        big += "item " + std::to_string(i) + "\n";
    ASSERT_GT(big.size(), 65536U);
    EXPECT_EQ(load(write("big.dat", big)), 9001);
    Lines got = lines(3);
    ASSERT_EQ(got.size(), 9000U);
    EXPECT_EQ(got.back(), "item 8999");

    // A NUL inside a line ends the stored line; Ctrl-Z ends the file.
    EXPECT_EQ(load(write("zero.dat", "ab\0cd\nef\n\x1A"
                                     "ignored\n"s)),
              3);
    // The s suffix on the literal keeps the bytes behind the NUL; a plain literal would end after
    // "ab" and the test would show nothing.
    EXPECT_EQ(lines(4), (Lines{"ab", "ef"}));
}

TEST_F(DefinitionFilesTest, LongLinesAreReadInParts) {
    std::string line(1 << 20, 'x');
    // The long line has 1048576 characters. 256 parts of 4095 hold 1048320 of them and a last part
    // holds the other 256, so 257 parts, two short lines and one make 260.
    EXPECT_EQ(load(write("long.dat", "menu m\n" + line + "\nitem y\n")), 1 + 2 + 257);
    Lines got = lines(0);
    ASSERT_EQ(got.size(), 2U + 257U);
    EXPECT_EQ(got[1].size(), 4095U);
    EXPECT_EQ(got[257].size(), (1U << 20) - 256U * 4095U);
    EXPECT_EQ(got.back(), "item y");
}

TEST_F(DefinitionFilesTest, BinaryGarbageStaysInsideTheBuffer) {
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same bytes on every run. The
        // upper bits are used because the low bits of such a generator repeat after short periods.
        x = x * 1103515245U + 12345U;
        junk += static_cast<char>(x >> 16);
    }
    // The number of lines is left open, as a Ctrl-Z among the bytes ends the file early.
    EXPECT_GE(load(write("junk.dat", junk)), 1);
    EXPECT_EQ(base::definition_files().count, 1);
}

// How a file is read: UTF-8 only when it is valid and CP437 has every
// character; CP437 files (frame glyphs, inverted lines, the mojibake that
// UTF-8 read as CP437 gives) keep their bytes; MENU_ENCODING forces either.
TEST_F(DefinitionFilesTest, EncodingIsChosenPerFile) {
    struct Case {
        const char* what;
        std::string file;
        const char* forced; // MENU_ENCODING, or nullptr
        Lines expected;
    };
    const std::string frame = "text \xC9\xCD\xCD\xBB at 1,1\n"; // CP437 frame glyphs
    // One character without a CP437 form decides for the whole file: beside the euro sign even
    // \xC3\xBC keeps its two bytes. With utf8 forced, the same pair becomes ? and \x81, and the
    // stray \xB3, which is not valid UTF-8, passes unchanged. The literals are split before "ber"
    // because a hex escape would swallow the b and the e as digits.
    const Case cases[] = {
        {"utf8",
         "menu Z\xC3\xBCrich\nitem \"\xE2\x95\x94\xE2\x95\x90 Gr\xC3\xBC\xC3\x9F\"\n",
         nullptr,
         {"menu Z\x81rich", "item \"\xC9\xCD Gr\x81\xE1\""}},
        {"cp437 frame", "menu m\n" + frame, nullptr, {"menu m", "text \xC9\xCD\xCD\xBB at 1,1"}},
        {"cp437 that is valid utf8 of a character cp437 lacks",
         "item \xC2\xB3x\n",
         nullptr,
         {"item \xC2\xB3x"}},
        {"valid utf8 without a cp437 form",
         "item \xE2\x82\xAC and \xC3\xBC\n",
         nullptr,
         {"item \xE2\x82\xAC and \xC3\xBC"}},
        {"a line starting above ascii is not inverted in utf8",
         "\xC3\x9C"
         "ber menu\n",
         nullptr,
         {"\x9A"
          "ber menu"}},
        {"inverted lines stay cp437", inverted("menu main") + "\n", nullptr, {"menu main"}},
        {"forced cp437", "menu Z\xC3\xBCrich\n", "cp437", {"menu Z\xC3\xBCrich"}},
        {"forced utf8", "item \xE2\x82\xAC \xC3\xBC \xB3\n", "utf8", {"item ? \x81 \xB3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees slot 0, so each case is loaded there again.
        base::definition_files_reset();
        // The variable is removed when nothing is forced, since the case before or the caller's
        // environment may have set it.
        if (c.forced != nullptr)
            setenv("MENU_ENCODING", c.forced, 1);
        else
            unsetenv("MENU_ENCODING");
        EXPECT_GT(load(write("enc.dat", c.file)), 0);
        EXPECT_EQ(lines(0), c.expected);
    }
    unsetenv("MENU_ENCODING");
}

// The source line of each stored line, and of the line being handled when a
// report is made, for the definition checker.
TEST_F(DefinitionFilesTest, RecordsSourceLineNumbers) {
    base::set_line_recording(true);
    std::string inc = write("inc.dat", "\n# only a comment\nmenu i\n");
    std::string main = write("main.dat", "# heading\n\nmenu m\ninclude " + inc +
                                             "\n  item a\ninclude nothere.dat\nitem b\n");
    std::vector<std::pair<int, int>> positions;
    // The presenter is a plain function pointer, so the lambda can not capture; it reaches the
    // local list through this static pointer.
    static std::vector<std::pair<int, int>>* seen = nullptr;
    seen = &positions;
    base::set_message_box_presenter([](const char*) {
        int slot = 0;
        std::int32_t line = 0;
        if (base::load_position(&slot, &line)) seen->emplace_back(slot, line);
    });
    EXPECT_EQ(load(main), 4);
    const auto numbers = base::stored_line_numbers(0);
    EXPECT_EQ(std::vector<std::int32_t>(numbers.begin(), numbers.end()),
              (std::vector<std::int32_t>{3, 5, 7}));
    const auto included = base::stored_line_numbers(1);
    EXPECT_EQ(std::vector<std::int32_t>(included.begin(), included.end()),
              (std::vector<std::int32_t>{3}));
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{0, 6}}));
    int slot = 0;
    std::int32_t line = 0;
    // There is a position only while a load is running.
    EXPECT_FALSE(base::load_position(&slot, &line));
    base::definition_files_reset();
    EXPECT_TRUE(base::stored_line_numbers(0).empty());
}

TEST_F(DefinitionFilesTest, ResetFreesEverything) {
    load(write("a.dat", "menu a\n"));
    base::definition_files_reset();
    EXPECT_EQ(base::definition_files().count, 0);
    EXPECT_EQ(base::definition_files().text[0], nullptr);
    EXPECT_EQ(base::definition_files().path[0][0], '\0');
}

} // namespace

// The reader against DOS text-mode reading of the same bytes: lines of at
// most limit - 1 characters (a longer one in parts), each normalised as
// normalise_line does, on random files of lines with every kind of blank,
// quotes, comments, CR LF and lone CRs, NULs, a Ctrl-Z, bytes above ASCII
// (invalid UTF-8, so every file reads as CP437) and over-long lines.
TEST_F(DefinitionFilesTest, ReadsAsDosTextModeDoes) {
    unsigned x = 20261226;
    // Gives a number from 0 to n - 1; n must not be 0.
    auto next = [&](unsigned n) {
        x = x * 1103515245U + 12345U;
        return (x >> 16) % n;
    };
    // The NUL entry is built with a count, since a "\0" literal would convert to an empty string.
    // No words here can form set or include, so every line that is not empty after normalising is
    // stored.
    const std::string alphabet[] = {"a",    "b",     " ",    "  ",      "\t",
                                    "#",    "\t#",   "\"",   "\r",      "\r\n",
                                    "\n",   "x",     "\v",   "\f",      std::string(1, '\0'),
                                    "\xff", "\x80z", "item", "\xb6\x9a"};
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        const unsigned lines_in_file = 1 + next(60);
        for (unsigned l = 0; l < lines_in_file; ++l) {
            // About one line in four gets 800 to 4799 words, enough for some to pass the limit of
            // 4095 characters; the others get 0 to 29.
            const unsigned words = next(4) == 0 ? 800 + next(4000) : next(30);
            for (unsigned w = 0; w < words; ++w)
                bytes += alphabet[next(std::size(alphabet))];
            if (next(40) == 0) bytes += '\x1a';
            bytes += next(3) == 0 ? "\r\n" : "\n";
        }
        // The reference: parts as DOS text mode reads them.
        const std::string path = write("r.dat", bytes);
        std::vector<std::string> expected;
        std::vector<std::int32_t> expected_numbers;
        {
            pc::DosTextReader reader;
            ASSERT_EQ(reader.open(path.c_str()), 0);
            // A file under 4096 bytes gets a limit above its own size, so none of its lines is
            // split: 10 bytes give 12, which admits 11 characters. Larger files are read in parts
            // of at most 4095.
            const std::size_t limit = bytes.size() < 4096 ? bytes.size() + 2 : 4096;
            std::vector<char> part(limit + 1);
            std::int32_t number = 1;
            for (std::size_t n; (n = reader.read_line(part.data(), limit)) != 0;) {
                // Taken before the count moves on. A part without a line feed leaves the count
                // alone, so all parts of a long line carry the same number.
                const std::int32_t at = number;
                if (part[n - 1] == '\n') {
                    part[n - 1] = '\0';
                    ++number;
                }
                base::normalise_line(part.data());
                // The line feed is counted by now, so a skipped line still moves the numbers of
                // those after it.
                if (part[0] == '\0') continue;
                expected.emplace_back(part.data());
                expected_numbers.push_back(at);
            }
        }
        base::definition_files_reset();
        base::set_line_recording(true);
        SCOPED_TRACE(round);
        ASSERT_EQ(load(path), static_cast<int>(expected.size()) + 1);
        EXPECT_EQ(lines(0), expected);
        const auto numbers = base::stored_line_numbers(0);
        EXPECT_EQ(std::vector<std::int32_t>(numbers.begin(), numbers.end()), expected_numbers);
    }
}
