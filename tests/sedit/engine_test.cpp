// The editing engine, through the whole command: file before, arguments, file
// after, result and standard output.
#include "fixture.h"

namespace sedit_test {
namespace {

// The texts before and after are whole files, so line ends, a last line without one and a byte
// order mark are part of what a case checks.
struct EditCase {
    const char* name;
    const char* before;
    const char* arguments; // after "sedit "; the file is D:\T
    const char* after;
    int result;
    const char* out; // standard output, or nullptr when not checked
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// One test body serves the three tables below, which differ in the kind flag: -I for sections and
// keys, -C for keys alone, -B for commands.
class EditTable : public SeditFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTable, EditsTheFile) {
    const EditCase& c = GetParam();
    write_file("T", c.before);
    std::string command = std::string("sedit ") + c.arguments;
    // The captured error text is added to a failure because the number alone does not tell where
    // the command gave up.
    EXPECT_EQ(run(command), c.result) << captured_err;
    EXPECT_EQ(read_file("T"), c.after);
    if (c.out) {
        // The output is compared whole, so an empty string demands that the command print nothing.
        EXPECT_EQ(captured_out, c.out);
    }
    // With -q nothing but the file remains in the directory.
    EXPECT_EQ(names(), std::set<std::string>{"T"});
}

// The text before the first + of a name must begin the value, and the text after it may stand
// anywhere later: a+b+c finds axb+c but not axbxc. An indented header can be found as the section
// sought, but a section ends at a header in column one. A missing key goes before that header or
// at the end of the file, followed by an empty line. Erase, disable and l add nothing when the key
// or section is missing. Added lines take the file's line end, and a replaced last line without
// one stays without.
const EditCase INI_CASES[] = {
    {"NamePlusPrefixReplace", "[386Enh]\ndevice=vpowerd.386\nother=1\n",
     "-Iwq D:\\ T 386Enh device=+vpowerd *vpowerd s", "[386Enh]\ndevice=*vpowerd\nother=1\n", 0,
     ""},
    {"NamePlusDisable", "[386Enh]\ndevice=vpowerd.386\n",
     "-Iwq D:\\ T 386enh device=+vpowerd x disable", "[386Enh]\n; device=vpowerd.386\n", 0, ""},
    {"NameMustMatchTheStartOfTheValue", "[a]\ndevice=xvpowerd\n",
     "-Iwq D:\\ T a device=vpowerd v s", "[a]\ndevice=xvpowerd\ndevice=v\n\n", 0, ""},
    {"FirstMatchingLineOnly", "[a]\nk=1\nk=2\n", "-Iwq D:\\ T a k 9 s", "[a]\nk=9\nk=2\n", 0, ""},
    {"KeyMustBeWhole", "[a]\nkey5=1\n", "-Iwq D:\\ T a key 2 s", "[a]\nkey5=1\nkey=2\n\n", 0, ""},
    {"MissingKeyGoesBeforeNextSection", "[a]\nx=1\n\n[b]\ny=2\n", "-Iwq D:\\ T a key value s",
     "[a]\nx=1\n\nkey=value\n\n[b]\ny=2\n", 0, ""},
    {"MissingKeyAtEndOfFile", "[a]\nx=1", "-Iwq D:\\ T a key value s", "[a]\nx=1\nkey=value\n\n", 0,
     ""},
    {"MissingSectionIsAppended", "[a]\nx=1\n", "-Iwq D:\\ T new key value s",
     "[a]\nx=1\n\n[new]\nkey=value\n", 0, ""},
    {"MissingSectionAfterLastLineWithoutEnd", "[a]\nx=1", "-Iwq D:\\ T new key value s",
     "[a]\nx=1\n\n[new]\nkey=value\n", 0, ""},
    {"MissingSectionInEmptyFile", "", "-Iwq D:\\ T new key value s", "\n[new]\nkey=value\n", 0, ""},
    {"MissingSectionNotAddedByErase", "[a]\nx=1\n", "-Iwq D:\\ T new key value erase", "[a]\nx=1\n",
     0, ""},
    {"MissingSectionNotAddedByDisable", "[a]\nx=1\n", "-Iwq D:\\ T new key value disable",
     "[a]\nx=1\n", 0, ""},
    {"IndentedHeaderFoundButDoesNotEndSection", "  [a]\n  [b]\nkey=1\n", "-Iwq D:\\ T a key 2 s",
     "  [a]\n  [b]\nkey=2\n", 0, ""},
    {"HeaderInColumnOneEndsSection", "[a]\n[b]\nkey=1\n", "-Iwq D:\\ T a key 2 s",
     "[a]\nkey=2\n\n[b]\nkey=1\n", 0, ""},
    {"SectionNameIgnoresCaseAndComment", "[Win] ; main\nk=1\n", "-Iwq D:\\ T WIN k 2 s",
     "[Win] ; main\nk=2\n", 0, ""},
    {"HeaderWithoutCloseIsNoHeader", "[a\nk=1\n[a]\nk=1\n", "-Iwq D:\\ T a k 2 s",
     "[a\nk=1\n[a]\nk=2\n", 0, ""},
    {"BlankBeforeEqualsFoundByBareKey", "[a]\nkey = 1\n", "-Iwq D:\\ T a key 2 s", "[a]\nkey = 2\n",
     0, ""},
    {"BlankBeforeEqualsNotFoundWithName", "[a]\nkey = 1\n", "-Iwq D:\\ T a key=1 2 s",
     "[a]\nkey = 1\nkey=2\n\n", 0, ""},
    {"CommentHidesKeys", "[a]\n;k=1\nj=x ; k=3\nk=4\n", "-Iwq D:\\ T a k 5 s",
     "[a]\n;k=1\nj=x ; k=3\nk=5\n", 0, ""},
    {"KeyAloneNeverMatches", "[a]\nk\nk=1\n", "-Iwq D:\\ T a k 2 s", "[a]\nk\nk=2\n", 0, ""},
    {"CommentOut", "[a]\nfiles=30\n", "-Iwq D:\\ T a files 40 c", "[a]\n; files=30 \nfiles=40\n", 0,
     ""},
    {"Erase", "[a]\nx=1\ny=2\n", "-Iwq D:\\ T a x v erase", "[a]\ny=2\n", 0, ""},
    {"EraseMissingChangesNothing", "[a]\ny=2\n", "-Iwq D:\\ T a x v erase", "[a]\ny=2\n", 0, ""},
    {"DisplayWritesTheLine", "[a]\nx=1\n", "-Iwq D:\\ T a x v", "[a]\nx=1\n", 0, "x=1\n"},
    {"DisplayMissingAddsTheKey", "[a]\n", "-Iwq D:\\ T a x v display", "[a]\nx=v\n\n", 0, ""},
    {"ReportFoundWithoutWriteBack", "[a]\nx=1\n", "-I D:\\ T a x v l", "[a]\nx=1\n", 1, ""},
    {"ReportMissingWithoutWriteBack", "[a]\n", "-I D:\\ T a x v l", "[a]\n", 0, ""},
    {"ReportWithWriteBackGivesZero", "[a]\nx=1\n", "-Iwq D:\\ T a x v l", "[a]\nx=1\n", 0, ""},
    {"PlainActionAddsMissing", "[a]\n", "-Iwq D:\\ T a x v zap", "[a]\nx=v\n\n", 0, ""},
    {"PlainActionLeavesFound", "[a]\nx=1\n", "-Iwq D:\\ T a x v zap", "[a]\nx=1\n", 0, ""},
    {"AddedValueAfterEqualsOfValue", "[a]\n", "-Iwq D:\\ T a x y=5 s", "[a]\nx=5\n\n", 0, ""},
    {"AddedValueWithoutLeadingPunctuation", "[a]\n", "-Iwq D:\\ T a path ;c:\\win s",
     "[a]\npath=c:\\win\n\n", 0, ""},
    {"ByteOrderMarkBeforeHeader", "\xEF\xBB\xBF[a]\nk=1\n", "-Iwq D:\\ T a k 2 s",
     "\xEF\xBB\xBF[a]\nk=2\n", 0, ""},
    {"CrLfKept", "[a]\r\nx=1\r\ny=2\r\n", "-Iwq D:\\ T a x 2 s", "[a]\r\nx=2\r\ny=2\r\n", 0, ""},
    {"CrLfOnAddedLines", "[a]\r\nx=1\r\n\r\n[b]\r\n", "-Iwq D:\\ T a k v s",
     "[a]\r\nx=1\r\n\r\nk=v\r\n\r\n[b]\r\n", 0, ""},
    {"CrLfCommentOut", "[a]\r\nx=1\r\n", "-Iwq D:\\ T a x 2 c", "[a]\r\n; x=1 \r\nx=2\r\n", 0, ""},
    {"CrLfNewSection", "[a]\r\nx=1", "-Iwq D:\\ T b k v s", "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n", 0,
     ""},
    {"LastLineWithoutEndStaysSo", "[a]\nx=1", "-Iwq D:\\ T a x 2 s", "[a]\nx=2", 0, ""},
    {"LastLineWithoutEndDisable", "[a]\nx=1", "-Iwq D:\\ T a x 2 disable", "[a]\n; x=1", 0, ""},
    {"LastLineWithoutEndCommentOut", "[a]\nx=1", "-Iwq D:\\ T a x 2 c", "[a]\n; x=1 \nx=2", 0, ""},
    {"ProgressMessages", "[a]\nx=1\n", "-Iwqd D:\\ T a x 2 c", "[a]\n; x=1 \nx=2\n", 0,
     "Output file: .T.sedit-new\nFound Section: [a]\n\nFound Line: 'x=1\n'\n"
     "Commented out line: '; x=1 \n'\nAdded new line:     'x=2\n'\n"},
    {"ProgressOfNewSection", "", "-Iwqd D:\\ T s k v x", "\n[s]\nk=v\n", 0,
     "Output file: .T.sedit-new\nCreating Section: [s]\nAdding Value: v\nCreating Keyword: k=v\n"},
    {"ProgressOfMissingKey", "[a]\n", "-Iwqd D:\\ T a k v x", "[a]\nk=v\n\n", 0,
     "Output file: .T.sedit-new\nFound Section: [a]\n\nCreating Keyword: k=v\n\n"},
    {"OnlyTheFirstPlusOfTheNameIsSpecial", "[a]\nk=axbxc\nk=axb+c\n", "-Iwq D:\\ T a k=a+b+c 9 s",
     "[a]\nk=axbxc\nk=9\n", 0, ""},
    {"BlanksAtTheEndOfTheNameIgnored", "[a]\nk=abc\n", "-Iwq D:\\ T a \"k=ab  \" 9 s", "[a]\nk=9\n",
     0, ""},
    {"TabAfterKey", "[a]\nkey\t1\n", "-Iwq D:\\ T a key 2 s", "[a]\nkey\t2\n", 0, ""},
    {"AddToLineAfterItsComment", "[a]\nk=1 ; note\n", "-Iwq D:\\ T a k 2 r", "[a]\nk=1 ; note 2\n",
     0, ""},
    {"MakeMissingSectionCreatesIt", "[a]\n", "-Iwq D:\\ T new k v m", "[a]\n\n[new]\nk=v\n", 0, ""},
    {"ReportMissingSectionAddsNothing", "[a]\nx=1\n", "-I D:\\ T b x v l", "[a]\nx=1\n", 0, ""},
    {"DisableMissingKeywordSaysSo", "[a]\n", "-Iwqd D:\\ T a k v disable", "[a]\n", 0,
     "Output file: .T.sedit-new\nFound Section: [a]\n\nKeyword not found, but disabling, ignoring: "
     "k\n"},
};
// The prefix Ini keeps the test names apart, since the tables share case names such as CommentOut
// and KeyAloneNeverMatches.
INSTANTIATE_TEST_SUITE_P(Ini, EditTable, ::testing::ValuesIn(INI_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The key must begin the first word of a line but need not fill it, so device finds DEVICEHIGH.
// Blanks may stand before it, and a rem line is not found. A name such as +emm386 helps to pick a
// line but is not written: a missing key is added as device= and the value. Action r adds the
// value after a blank unless its text is already in the line, even inside a word, so 30 counts as
// present in FILES=300. Letter case is ignored for ASCII alone, so bytes C9 and E9 differ.
const EditCase CONFIG_CASES[] = {
    {"KeyBeginsTheFirstWord", "REM DEVICE=EMM386.EXE\nDEVICEHIGH=C:\\DOS\\EMM386.EXE\n",
     "-Cwq D:\\ T device=+emm386 x disable",
     "REM DEVICE=EMM386.EXE\nrem DEVICEHIGH=C:\\DOS\\EMM386.EXE\n", 0, ""},
    {"AddToLine", "FILES=30\n", "-Cwq D:\\ T files 40 r", "FILES=30 40\n", 0, ""},
    {"AddToLineAlreadyThere", "FILES=30 40\n", "-Cwq D:\\ T files 40 r", "FILES=30 40\n", 0, ""},
    {"CommentOut", "FILES=30\n", "-Cwq D:\\ T files 40 c", "rem FILES=30 \nFILES=40\n", 0, ""},
    {"Replace", "BUFFERS=9\nFILES=30\n", "-Cwq D:\\ T files 40 s", "BUFFERS=9\nFILES=40\n", 0, ""},
    {"BlanksAroundEquals", "FILES = 30\n", "-Cwq D:\\ T files 40 s", "FILES = 40\n", 0, ""},
    {"KeyBlankValue", "SHELL C:\\COMMAND.COM\n", "-Cwq D:\\ T shell D:\\X s", "SHELL D:\\X\n", 0,
     ""},
    {"IndentationKept", "  files=30\n", "-Cwq D:\\ T files 40 s", "  files=40\n", 0, ""},
    {"MissingKeyAtEnd", "FILES=30", "-Cwq D:\\ T buffers 20 s", "FILES=30\nbuffers=20\n\n", 0, ""},
    {"MissingKeyWithName", "FILES=30\n", "-Cwq D:\\ T device=+emm386 C:\\DOS\\EMM386.EXE s",
     "FILES=30\ndevice=C:\\DOS\\EMM386.EXE\n\n", 0, ""},
    {"MakeMissingAddsKey", "FILES=30\n", "-Cwq D:\\ T buffers 20 m", "FILES=30\nbuffers=20\n\n", 0,
     ""},
    {"RemLineNeverFound", "rem files=1\n", "-Cwq D:\\ T files 2 s", "rem files=1\nfiles=2\n\n", 0,
     ""},
    {"DisableMissingSaysSo", "A=1\n", "-Cwqd D:\\ T files 2 disable", "A=1\n", 0,
     "Output file: .T.sedit-new\nKeyword not found, but disabling, ignoring: files\n"},
    {"AsciiCaseOnly", "\xC9T\xC9=1\n", "-Cwq D:\\ T \xE9t\xE9 2 s", "\xC9T\xC9=1\n\xE9t\xE9=2\n\n",
     0, ""},
    {"ByteOrderMarkAlone", "\xEF\xBB\xBF", "-Cwq D:\\ T k v s", "\xEF\xBB\xBFk=v\n\n", 0, ""},
    {"OpaqueBytesKept", "A=\x01\xFF\x80\n\xE9=\xE0\nB=1\n", "-Cwq D:\\ T b 2 s",
     "A=\x01\xFF\x80\n\xE9=\xE0\nB=2\n", 0, ""},
    {"TabSeparator", "FILES\t30\n", "-Cwq D:\\ T files 40 s", "FILES\t40\n", 0, ""},
    {"KeyAloneNeverMatches", "FILES\nFILES=1\n", "-Cwq D:\\ T files 2 s", "FILES\nFILES=2\n", 0,
     ""},
    {"AddToLineValueInsideAWordCounts", "FILES=300\n", "-Cwq D:\\ T files 30 r", "FILES=300\n", 0,
     ""},
    {"EraseMissingChangesNothing", "FILES=30\n", "-Cwq D:\\ T buffers 20 erase", "FILES=30\n", 0,
     ""},
    {"ReportFound", "FILES=30\n", "-C D:\\ T files x l", "FILES=30\n", 1, ""},
    {"ReportMissing", "FILES=30\n", "-C D:\\ T buffers x l", "FILES=30\n", 0, ""},
    {"DisplayWritesTheLine", "A=1\nFILES=30\n", "-Cwq D:\\ T files x", "A=1\nFILES=30\n", 0,
     "FILES=30\n"},
    {"IndentedRemNeverFound", "  Rem files=1\n", "-Cwq D:\\ T files 2 s",
     "  Rem files=1\nfiles=2\n\n", 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Config, EditTable, ::testing::ValuesIn(CONFIG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The pattern may stand anywhere in a line, and + splits it into pieces that must follow in that
// order, so cddrv+/d: misses x /d: cddrv. Labels and rem lines are skipped. The value is a whole
// command. With r, a value that begins with ; counts as present when the line end, a ; or a blank
// follows it, so C:\WINDOWS is not C:\WIN. A ; at the end of the line is not doubled. Action m
// puts a missing command first, after a byte order mark, and without -w gives 1 for it, while l
// gives 1 for a found line.
const EditCase BATCH_CASES[] = {
    {"PathAddWithSeparator", "PATH C:\\DOS\n", "-Bwq D:\\ T path ;C:\\WIN r",
     "PATH C:\\DOS;C:\\WIN\n", 0, ""},
    {"PathAddAfterTrailingSeparator", "PATH C:\\DOS; \n", "-Bwq D:\\ T path ;C:\\WIN r",
     "PATH C:\\DOS;C:\\WIN\n", 0, ""},
    {"PathAlreadyAtEnd", "PATH C:\\DOS;C:\\WIN\n", "-Bwq D:\\ T path ;c:\\win r",
     "PATH C:\\DOS;C:\\WIN\n", 0, ""},
    {"PathAlreadyBeforeSeparator", "PATH C:\\WIN;C:\\DOS\n", "-Bwq D:\\ T path ;C:\\WIN r",
     "PATH C:\\WIN;C:\\DOS\n", 0, ""},
    {"PathLongerNameDoesNotCount", "PATH C:\\WINDOWS\n", "-Bwq D:\\ T path ;C:\\WIN r",
     "PATH C:\\WINDOWS;C:\\WIN\n", 0, ""},
    {"SegmentsLabelAndRem", ":CDDRV\nrem cddrv /d:x\n  C:\\TOOLS\\CDDRV.EXE /D:CD01\n",
     "-Bwq D:\\ T cddrv+/d: \"C:\\NEW.EXE /D:X\" s", ":CDDRV\nrem cddrv /d:x\n  C:\\NEW.EXE /D:X\n",
     0, ""},
    {"SegmentsInOrder", "x /d: cddrv\n", "-Bwq D:\\ T cddrv+/d: new s", "x /d: cddrv\nnew\n", 0,
     ""},
    {"BlankMatchesAnyBlank", "echo\toff\n", "-Bwq D:\\ T \"echo off\" x disable", "rem echo\toff\n",
     0, ""},
    {"DisableIndented", "  echo hi\n", "-Bwq D:\\ T echo x disable", "rem  echo hi\n", 0, ""},
    {"CommentOutKeepsIndent", "  mouse /x\n", "-Bwq D:\\ T mouse \"mouse /y\" c",
     "rem   mouse /x \n  mouse /y\n", 0, ""},
    {"MakeMissingInsertsFirst", "@echo off\nmenu\n", "-Bwq D:\\ T mouse C:\\MOUSE.COM m",
     "C:\\MOUSE.COM\n@echo off\nmenu\n", 0, ""},
    {"MakeMissingInsertsFirstCrLf", "@echo off\r\nmenu", "-Bwq D:\\ T mouse MOUSE m",
     "MOUSE\r\n@echo off\r\nmenu", 0, ""},
    {"MakeMissingKeepsByteOrderMark", "\xEF\xBB\xBFmenu\n", "-Bwq D:\\ T mouse MOUSE m",
     "\xEF\xBB\xBFMOUSE\nmenu\n", 0, ""},
    {"MakeFoundLeavesFile", "mouse\n", "-Bwq D:\\ T mouse MOUSE m", "mouse\n", 0, ""},
    {"MakeMissingDryRunGivesOne", "menu\n", "-B D:\\ T mouse MOUSE m", "menu\n", 1, ""},
    {"MissingCommandAppended", "echo hi", "-Bwq D:\\ T mouse MOUSE s", "echo hi\nMOUSE\n", 0, ""},
    {"PathAlreadyBeforeBlank", "PATH C:\\WIN C:\\DOS\n", "-Bwq D:\\ T path ;C:\\WIN r",
     "PATH C:\\WIN C:\\DOS\n", 0, ""},
    {"AddWordAfterBlank", "mouse /x\n", "-Bwq D:\\ T mouse fast r", "mouse /x fast\n", 0, ""},
    {"EmptyFirstSegment", "x /d: y\n", "-Bwq D:\\ T +/d: new s", "new\n", 0, ""},
    {"IndentedLabelNeverFound", "  :mouse\n", "-Bwq D:\\ T mouse MOUSE s", "  :mouse\nMOUSE\n", 0,
     ""},
    {"EraseFound", "echo hi\nmouse /x\necho bye\n", "-Bwq D:\\ T mouse x erase",
     "echo hi\necho bye\n", 0, ""},
    {"EraseMissingChangesNothing", "echo hi\n", "-Bwq D:\\ T mouse x erase", "echo hi\n", 0, ""},
    {"ReportFound", "echo hi\nmouse\n", "-B D:\\ T mouse x l", "echo hi\nmouse\n", 1, ""},
    {"ReportMissing", "echo hi\n", "-B D:\\ T mouse x l", "echo hi\n", 0, ""},
    {"DisplayWritesTheLine", "echo hi\n  mouse /x\n", "-Bwq D:\\ T mouse x",
     "echo hi\n  mouse /x\n", 0, "  mouse /x\n"},
    {"DisableMissingSaysSo", "echo hi\n", "-Bwqd D:\\ T mouse x disable", "echo hi\n", 0,
     "Output file: .T.sedit-new\nCommand not found, but disabling, ignoring: mouse\n"},
    {"ProgressOfAddedCommand", "echo hi\n", "-Bwqd D:\\ T mouse MOUSE s", "echo hi\nMOUSE\n", 0,
     "Output file: .T.sedit-new\nCreating Command: MOUSE\n"},
    {"ProgressOfInsertedCommand", "echo hi\n", "-Bwqd D:\\ T mouse MOUSE m", "MOUSE\necho hi\n", 0,
     "Output file: .T.sedit-new\nInserting command: MOUSE\n"},
};
INSTANTIATE_TEST_SUITE_P(Batch, EditTable, ::testing::ValuesIn(BATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A physical line is one line, whatever its length: nothing past the first
// 511 characters is taken for a key, a header or a command of its own.
struct LongLineCase {
    const char* name;
    // The long texts are joined at run time, so the struct owns its strings, where the tables
    // above point to constants.
    std::string before;
    const char* arguments; // after "sedit "; the file is D:\T
    std::string after;
};

using SeditLongLines = SeditFixture;

TEST_F(SeditLongLines, KeysAndHeadersOnlyAtLineStart) {
    // Two characters such as y= and 509 of x make exactly 511, so what follows starts at character
    // 512. Code that read lines in pieces of 511 characters would see FILES=30 or [b] at the start
    // of a piece and take it for the start of a line.
    const std::string x509(509, 'x');
    // 600 characters push the text after them well past the first 511, so it is found there only
    // if the search goes through the whole line.
    const std::string d600(600, 'd');
    // The first four cases put a key or a header right after character 511, where it must not
    // count: erase changes nothing, s adds files=40 at the end, section a goes on past [b], and a
    // search for b appends a new section. In the fifth the semicolon at that place still begins a
    // comment, so x;x is not found in the value. The last two are the other side of the rule:
    // C:\WIN and v2 beyond 600 characters are found, and the whole long command or value is
    // replaced, with no tail left behind.
    const LongLineCase cases[] = {
        {"ConfigEraseFindsNothingInsideALine", "y=" + x509 + "FILES=30\nB=2\n",
         "-Cwq D:\\ T files 40 erase", "y=" + x509 + "FILES=30\nB=2\n"},
        {"ConfigReplaceAddsTheMissingKey", "y=" + x509 + "FILES=30\nB=2\n",
         "-Cwq D:\\ T files 40 s", "y=" + x509 + "FILES=30\nB=2\nfiles=40\n\n"},
        {"IniNoHeaderInsideALine", "[a]\nz=" + x509 + "[b]\nk=1\n", "-Iwq D:\\ T a k 2 s",
         "[a]\nz=" + x509 + "[b]\nk=2\n"},
        {"IniSectionSearchSkipsTheTail", "[a]\nz=" + x509 + "[b]\nk=1\n", "-Iwq D:\\ T b k 2 s",
         "[a]\nz=" + x509 + "[b]\nk=1\n\n[b]\nk=2\n"},
        {"IniCommentPastTheFirstPiece", "[a]\nk=" + x509 + ";x\n", "-Iwq D:\\ T a k=+x;x 2 s",
         "[a]\nk=" + x509 + ";x\nk=2\n\n"},
        {"BatchPatternFoundPastThePiece", "PATH " + d600 + " C:\\WIN\r\n",
         "-Bwq D:\\ T path+c:\\win NEW s", "NEW\r\n"},
        {"ValueFoundPastThePiece", "[a]\nk=" + d600 + " v2\n", "-Iwq D:\\ T a k=+v2 3 s",
         "[a]\nk=3\n"},
    };
    for (const LongLineCase& c : cases) {
        write_file("T", c.before);
        EXPECT_EQ(run(std::string("sedit ") + c.arguments), 0) << c.name << captured_err;
        // Comparing inside EXPECT_TRUE keeps lines of more than 500 characters out of the failure
        // message, where the case name is enough to find the text.
        EXPECT_TRUE(read_file("T") == c.after) << c.name;
    }
}

// Replacing a value keeps the file's own "key = value" form.
TEST_F(SeditLongLines, KeyFollowedByBlanksAndEqualsKeepsTheEquals) {
    // What stands between key and value depends on the character after the key. If that is a blank
    // or a tab, the whole stretch is kept, with or without an equals sign: port  =  9090 becomes
    // port  =  7070, and DEVICE keeps its three blanks. If the equals sign follows the key
    // directly, the value goes right after it, so port= 9090 becomes port=7070. Action c uses the
    // same form for the new line below the commented one. Writing only the key, a blank and the
    // value would lose the equals sign of port = 9090.
    const struct {
        const char* before;
        const char* arguments;
        const char* after;
    } cases[] = {
        {"[s]\nport = 9090\n", "-Iwq D:\\ T s port 7070 s", "[s]\nport = 7070\n"},
        {"[s]\nhost\t=\tx\n", "-Iwq D:\\ T s host y s", "[s]\nhost\t=\ty\n"},
        {"[s]\nport = 9090\n", "-Iwq D:\\ T s port 7070 c", "[s]\n; port = 9090 \nport = 7070\n"},
        {"[s]\n  port  =  9090\n", "-Iwq D:\\ T s port 7070 s", "[s]\n  port  =  7070\n"},
        {"[s]\nport=9090\n", "-Iwq D:\\ T s port 7070 s", "[s]\nport=7070\n"},
        {"[s]\nport= 9090\n", "-Iwq D:\\ T s port 7070 s", "[s]\nport=7070\n"},
        {"[s]\nport 9090\n", "-Iwq D:\\ T s port 7070 s", "[s]\nport 7070\n"},
        {"port = 9090\n", "-Cwq D:\\ T port 7070 s", "port = 7070\n"},
        {"port =9090\n", "-Cwq D:\\ T port 7070 s", "port =7070\n"},
        {"FILES=30\n", "-Cwq D:\\ T files 40 s", "FILES=40\n"},
        {"FILES 30\n", "-Cwq D:\\ T files 40 s", "FILES 40\n"},
        {"DEVICE   C:\\X.SYS\n", "-Cwq D:\\ T device C:\\Y.SYS s", "DEVICE   C:\\Y.SYS\n"},
    };
    for (const auto& c : cases) {
        write_file("T", c.before);
        EXPECT_EQ(run(std::string("sedit ") + c.arguments), 0) << c.before << captured_err;
        // These cases have no names, so the text before the edit tells in a failure which one it
        // was.
        EXPECT_EQ(read_file("T"), c.after) << c.before;
    }
}

} // namespace
} // namespace sedit_test
