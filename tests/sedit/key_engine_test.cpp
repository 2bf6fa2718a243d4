// The key engine on a file read in blocks: any cut of the file into blocks
// gives what the whole text gives; the lines of other sections, which the
// engine passes over, still lend an edit the forms and markers it takes from
// them; and a file larger than the file job's blocks, with a line longer than
// a block, is edited in its two passes without loss.
#include <string>
#include <vector>

#include "fixture.h"
#include "sedit/file_kind.h"
#include "sedit/key_engine.h"
#include "sedit/long_options.h"

#include "../support/program_args.h"

namespace sedit_test {
namespace {

using namespace std::string_literals;

// Checks the key engine at three depths. The first table runs an edit on a whole text with
// edit_keys, then plans and writes the same edit in blocks, and wants the same report and the same
// bytes from both. The second table compares edit_keys with results written out by hand, for texts
// where another section decides the outcome. Both tables describe their edits as EngineCase, which
// edit_of turns into the engine's KeyEdit. The last fixture goes through long_options_main
// instead, on a generated file on disk.
struct EngineCase {
    const char* name;
    sedit::FileKind kind;
    // A std::string and not a C string, because ConfigFirstWords holds a zero byte in its text,
    // where a C string would end.
    std::string text;
    sedit::KeyVerb verb;
    bool all;
    // Null for a kind without sections, as in ConfigFirstWords.
    const char* section;
    // Null where the edit is meant for the sections themselves, as in IniWholeSectionsGo.
    const char* key;
    const char* value;
};

void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.name;
}

// Hands out a text in blocks of a fixed size.
struct Blocks {
    // A view into the case's text, shortened from the front as blocks go out. The text has to
    // outlive it and the blocks cut from it.
    std::string_view rest;
    // Must be above 0: with 0 the blocks would be empty while rest never got shorter.
    std::size_t size;
};

// With "abcde" and a size of 2 this gives "ab", "cd", "e" and then empty views. The context is the
// Blocks object that the caller passes next to the function.
std::string_view next_block(void* context) {
    Blocks* b = static_cast<Blocks*>(context);
    std::string_view block = b->rest.substr(0, b->size);
    // Takes off what was handed out and not b->size: the last block may be shorter, and
    // remove_prefix must not go past the end of the view.
    b->rest.remove_prefix(block.size());
    return block;
}

// The output end of a ChangeWriter; the context is the std::string that collects the new text.
void append(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

sedit::KeyEdit edit_of(const EngineCase& c) {
    return {c.verb, c.all, c.section, c.key, c.value, nullptr};
}

// The table holds no results, since the run on the whole text supplies them. The texts put a cut
// where it hurts: inside the byte-order mark, between CR and LF, between a backslash and the line
// it joins, inside an open quote, and in a last line without a line end.
const EngineCase BLOCK_CASES[] = {
    {"IniWithBomAndCrLf", sedit::KIND_INI,
     "\xEF\xBB\xBF; top\r\n[b]\r\nk = 1\r\n[a]\r\nx = 1 ; note\r\n\r\n[b]\r\n[a]\r\ny=2",
     sedit::VERB_SET, false, "a", "x", "9"},
    {"IniNewKeyAfterTheLastOccurrence", sedit::KIND_INI,
     "[a]\nx=1\n[b]\nv = [x]\n  [c]\nk: 3\n[a]\n\n; tail\n", sedit::VERB_SET, false, "a", "n", "4"},
    {"IniNewSectionInTheFormOfTheLastKey", sedit::KIND_INI, "[a]\nx = 1\n[b]\n  k : 2\n; c",
     sedit::VERB_SET, false, "z", "n", "3"},
    {"IniWholeSectionsGo", sedit::KIND_INI, "[a]\nx=1\n[b]\nx=2\n  [A] ; c\nx=3\n[c]\n",
     sedit::VERB_DEL, false, "a", nullptr, ""},
    {"IniRepeatedKeysSetAll", sedit::KIND_INI, "[a]\nx=1\n[b]\nx=5\n[a]\nx=2\nx=3\n",
     sedit::VERB_SET, true, "a", "x", "9"},
    {"DesktopCommentMarkerFromAnotherGroup", sedit::KIND_DESKTOP,
     "[Other]\n# note\n[Desktop Entry]\nName=x\n", sedit::VERB_COMMENT, false, "Desktop Entry",
     "Name", ""},
    {"ConfigparserContinuation", sedit::KIND_CONFIGPARSER,
     "[o]\nreq =\n    a\n    # c\n\n    b\nz = 1\n", sedit::VERB_GET, false, "o", "req", ""},
    {"ConfigparserContinuationReplaced", sedit::KIND_CONFIGPARSER,
     "[o]\nreq =\n    a\n\n    b\n\nz = 1\n", sedit::VERB_SET, false, "o", "req", "c"},
    {"GitQuotesAndJoinedLines", sedit::KIND_GIT,
     "[core]\n\tx = \"a ; b\" # c\n[remote \"o\"]\n\turl = u\\\n v\n[core]\n\tbare\n",
     sedit::VERB_GET, true, "core", "x", ""},
    {"GitKeyJoinedToTheEnd", sedit::KIND_GIT, "[core]\n\tx = a\\", sedit::VERB_SET, false, "core",
     "y", "1"},
    {"GitQuoteLeftOpen", sedit::KIND_GIT, "[core]\n\tx = 1\n\ty = \"a\\\nb\n", sedit::VERB_GET,
     false, "core", "x", ""},
    {"SystemdJoinedLinesCommentedOut", sedit::KIND_SYSTEMD,
     "[Service]\nExecStart=/a \\\n  b\n[Install]\nWantedBy=x\n", sedit::VERB_COMMENT, false,
     "Service", "ExecStart", ""},
    {"ConfigFirstWords", sedit::KIND_CONFIG, "rem x\nfiles=40\nREM\0y\nbuffers 20"s,
     sedit::VERB_SET, false, nullptr, "rem2", "1"},
};

class BlockTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(BlockTable, AnyCutIntoBlocksGivesWhatTheWholeTextGives) {
    const EngineCase& c = GetParam();
    const sedit::FileKindRecord& kind = sedit::kind_record(c.kind);
    const sedit::KeyEdit edit = edit_of(c);
    std::string whole;
    sedit::KeyReport expected;
    // The yardstick for the block runs below. rc is not required to be 0, as GitQuoteLeftOpen has
    // a quote that is never closed; the block runs then have to fail in the same way, on the same
    // line.
    int rc = sedit::edit_keys(c.text, kind, edit, whole, expected);
    // Size 1 cuts between all neighbouring bytes, while 64 takes the shorter texts in one block.
    for (std::size_t size : {1, 2, 3, 5, 8, 64}) {
        SCOPED_TRACE("blocks of " + std::to_string(size));
        Blocks blocks{c.text, size};
        std::vector<sedit::KeyChange> changes;
        sedit::KeyReport report;
        ASSERT_EQ(sedit::plan_key_edit(next_block, &blocks, kind, edit, changes, report), rc);
        EXPECT_EQ(report.error_line, expected.error_line);
        EXPECT_EQ(report.values, expected.values);
        EXPECT_EQ(report.section_found, expected.section_found);
        // A get writes no text, and after a failure there is none to compare, so the report was
        // all there was to check for this size.
        if (rc != 0 || c.verb == sedit::VERB_GET) continue;
        // The changes made on the file in blocks of another size.
        std::string out;
        sedit::ChangeWriter writer{changes, append, &out};
        // For the sizes 1, 2, 3, 5, 8 and 64 this gives 4, 7, 3, 2, 4 and 4, which differs from
        // the size each time. So a change has to be placed by its position in the file, not by the
        // blocks it was planned from. The + 1 keeps the step above 0, without which the loop would
        // not move on.
        std::size_t step = size * 3 % 7 + 1;
        for (std::size_t at = 0; at < c.text.size(); at += step)
            sedit::write_changed_block(writer, std::string_view(c.text).substr(at, step));
        // Needed after the last block: a change at the very end, such as a new section, has no
        // byte of the old text behind it.
        sedit::finish_changes(writer);
        EXPECT_EQ(out, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BlockTable, ::testing::ValuesIn(BLOCK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- lines of other sections, passed over -----------------------------------------

struct PassedOverCase {
    const char* name;
    // Its own name stays empty; the name of the PassedOverCase labels the test.
    EngineCase edit;
    const char* expected; // the file after the edit, or --get's values one a line
};

void PrintTo(const PassedOverCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first case [a] has no key, so z takes the two blanks and the " : " of k in [b]. In
// BracketsThatBeginNoHeader neither "v = [x]" nor the unclosed bracket ends [b], but the indented
// "  [a]" does, so x is 1. In CommentMarkerOfAnotherSection the file's first marker, the '#' in
// [b], wins over the nearer ';' in [a].
const PassedOverCase PASSED_OVER_CASES[] = {
    {"NewKeyTakesTheFormOfAKeyInAnotherSection",
     {"", sedit::KIND_INI, "[a]\n[b]\n  k : 1\n", sedit::VERB_SET, false, "a", "z", "9"},
     "[a]\n  z : 9\n[b]\n  k : 1\n"},
    {"NewSectionTakesTheFormOfTheLastKey",
     {"", sedit::KIND_INI, "[a]\nx = 1\n[b]\nk: 2\n; c\n\n", sedit::VERB_SET, false, "c", "n", "3"},
     "[a]\nx = 1\n[b]\nk: 2\n; c\n\n[c]\nn: 3\n"},
    {"BracketsThatBeginNoHeader",
     {"", sedit::KIND_INI, "[b]\nv = [x]\n  [not a header\n  [a]\nx=1\n[c]\nx=2\n", sedit::VERB_GET,
      false, "a", "x", ""},
     "1\n"},
    {"CommentMarkerOfAnotherSection",
     {"", sedit::KIND_INI, "[b]\n# note\n[c]\n; other\n[a]\n; more\nx=1\n", sedit::VERB_COMMENT,
      false, "a", "x", ""},
     "[b]\n# note\n[c]\n; other\n[a]\n; more\n# x=1\n"},
    {"RepeatedSectionAfterOthers",
     {"", sedit::KIND_INI, "; top\n[a]\nx=1\n[b]\nx=2\n[a]\ny=3\n\n[c]\n", sedit::VERB_SET, false,
      "a", "y", "9"},
     "; top\n[a]\nx=1\n[b]\nx=2\n[a]\ny=9\n\n[c]\n"},
    {"DesktopGroupWithoutKeys",
     {"", sedit::KIND_DESKTOP, "[Desktop Entry]\n[Other]\nk =v\n", sedit::VERB_SET, false,
      "Desktop Entry", "Exec", "y"},
     "[Desktop Entry]\nExec =y\n[Other]\nk =v\n"},
};

class PassedOverTable : public ::testing::TestWithParam<PassedOverCase> {};

TEST_P(PassedOverTable, LinesOfOtherSectionsStillCount) {
    const PassedOverCase& c = GetParam();
    std::string out;
    sedit::KeyReport report;
    ASSERT_EQ(sedit::edit_keys(c.edit.text, sedit::kind_record(c.edit.kind), edit_of(c.edit), out,
                               report),
              0);
    if (c.edit.verb == sedit::VERB_GET) {
        std::string values;
        // The newline after each value keeps an empty value visible as an empty line.
        for (const std::string& v : report.values)
            values += v + "\n";
        EXPECT_EQ(values, c.expected);
    } else {
        EXPECT_EQ(out, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PassedOverTable, ::testing::ValuesIn(PASSED_OVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a file larger than the blocks ------------------------------------------------

class SeditLargeFile : public SeditFixture {
  protected:
    static int modern(std::vector<std::string> words) {
        captured_out.clear();
        captured_err.clear();
        test_args::Argv args(test_args::words("sedit", words));
        return sedit::long_options_main(args.argc(), args.argv());
    }

    // Sections of keys with CR LF line ends, one value in the middle longer
    // than a block of the file job, and the last key's value as given.
    static std::string large_ini(const std::string& last_value, const std::string& added = "") {
        std::string text;
        for (int s = 0; s < 3000; ++s) {
            text += "[s" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 12; ++k) {
                std::string value = "v" + std::to_string(s) + "_" + std::to_string(k);
                if (s == 2999 && k == 11) value = last_value;
                if (s == 1500 && k == 0) value = std::string(300000, 'L');
                text += "key" + std::to_string(k) + " = " + value + "\r\n";
            }
            // Goes between the last key and the blank line that closes the section, which is where
            // the engine puts a new key.
            if (s == 2999) text += added;
            text += "\r\n";
        }
        return text;
    }
};

TEST_F(SeditLargeFile, EditedWholeInTwoPasses) {
    write_file("big.ini", large_ini("v2999_11"));
    const std::string file = host("big.ini");
    EXPECT_EQ(modern({"--get", file, "s1500", "key0"}), 0);
    EXPECT_EQ(captured_out, std::string(300000, 'L') + "\n");
    EXPECT_EQ(modern({"--get", file, "s2000", "key7"}), 0);
    EXPECT_EQ(captured_out, "v2000_7\n");
    ASSERT_EQ(modern({"--set", file, "s2999", "key11", "NEW"}), 0) << captured_err;
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two files of this
    // size.
    EXPECT_TRUE(read_file("big.ini") == large_ini("NEW"));
    ASSERT_EQ(modern({"--set", file, "s2999", "added", "1"}), 0) << captured_err;
    EXPECT_TRUE(read_file("big.ini") == large_ini("NEW", "added = 1\r\n"));
    // Setting the value the key already has must neither add a second line nor change a byte.
    ASSERT_EQ(modern({"--set", file, "s2999", "added", "1"}), 0) << captured_err;
    EXPECT_TRUE(read_file("big.ini") == large_ini("NEW", "added = 1\r\n"));
}

} // namespace
} // namespace sedit_test
