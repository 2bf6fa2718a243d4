// Run loop and control flow: blocks, goto, return, several commands per line.
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace script_test {
namespace {

// Runs small scripts from definition text held in block_ and judges them by the variables they
// leave, the messages shown and, for the debug echo, the captured output. Control flow cases come
// from a table and share one test body; the tests after it cover result variables, echoing and
// limits. A result variable is declared before the run and named after the script, as in "s r".
// Lines that must not be reached set marker variables, which are then expected to be "<unset>".
// The text in block_ must not change between taking its pointer and the end of the run.
struct FlowCase {
    const char* name;
    std::vector<const char*> body;
    std::vector<std::pair<const char*, const char*>> expected; // variable, text ("<unset>")
    std::vector<const char*> messages;
};

class FlowTest : public ScriptTest, public ::testing::WithParamInterface<FlowCase> {};

// The block is built here because define takes an initializer list, whose length is fixed when
// compiling, while the case holds a vector.
TEST_P(FlowTest, RunsAsWritten) {
    const FlowCase& c = GetParam();
    std::vector<std::string> lines{"script t"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    block_.clear();
    for (const std::string& line : lines) {
        block_ += line;
        block_.push_back('\0');
    }
    // These zero bytes form the empty line that ends the block. The pointer is taken only after
    // this, since appending may move the string's storage.
    block_.append(4, '\0');
    blocks_[0] = block_.data();
    // Finding and running are separate steps here so that messages from loading can be cleared in
    // between.
    ASSERT_EQ(find("t"), 0);
    shown_messages().clear(); // unknown lines are reported by the store, tested there
    // The result is 0 even in the cases where a missing label or endif cuts the run short.
    EXPECT_EQ(script::run_script(script_), 0);
    for (const auto& [name, text] : c.expected)
        EXPECT_EQ(var(name), text) << "variable " << name;
    // Turned into strings so that the comparison is by text and not by pointer.
    std::vector<std::string> expected_messages(c.messages.begin(), c.messages.end());
    EXPECT_EQ(messages(), expected_messages);
}

// A true block runs as a run of its own, which ends at else, endif, return or a failed goto; the
// outer run then goes on after the endif. This explains several cases: a stray else or endif ends
// the whole script, return in a block ends only that block, and goto in a block cannot find a
// label above it. Skipping a false block does not count inner ifs, so it stops at the first endif.
// In LoopWithGoto, i grows until isless 10 10 fails, leaving done at 10.
const FlowCase FLOW_CASES[] = {
    {"TrueBlockStopsAtElse",
     {"if isequal 1 1 then", "set a x", "else", "set a y", "endif", "set after 1"},
     {{"a", "x"}, {"after", "1"}},
     {}},
    {"FalseBlockRunsElsePart",
     {"if isequal 1 2 then", "set a x", "else", "set a y", "endif", "set after 1"},
     {{"a", "y"}, {"after", "1"}},
     {}},
    {"FalseWithoutElseSkipsToEndif",
     {"if isequal 1 2 then", "set a x", "endif", "set after 1"},
     {{"a", "<unset>"}, {"after", "1"}},
     {}},
    {"WordsAfterThenAreNotRun",
     {"if isequal 1 1 then set b 1", "set a x", "endif"},
     {{"a", "x"}, {"b", "<unset>"}},
     {}},
    {"NotNegates",
     {"if not isequal 1 2 goto done", "set skipped 1", ":done", "set d 1"},
     {{"skipped", "<unset>"}, {"d", "1"}},
     {}},
    {"CommandAfterCondition",
     {"if isless 1 2 set a 1 set b 2", "if isless 2 1 set c 3 set d 4"},
     {{"a", "1"}, {"b", "2"}, {"c", "<unset>"}, {"d", "<unset>"}},
     {}},
    {"UnknownIfWordDropsTheLine",
     {"if isfoo 1 then", "set a 1", "else", "set b 1"},
     {{"a", "1"}, {"b", "<unset>"}},
     {"error: unknown if word: isfoo 1 then"}},
    {"ThenWithoutElseOrEndifEndsTheRun",
     {"if isequal 1 2 then", "set a 1"},
     {{"a", "<unset>"}},
     {}},
    {"BlockWithoutEndifEndsTheRun",
     {"if isequal 1 1 then", "set a 1", "else", "set b 1"},
     {{"a", "1"}, {"b", "<unset>"}},
     {}},
    {"StrayEndifEndsTheScript",
     {"set a 1", "endif", "set b 1"},
     {{"a", "1"}, {"b", "<unset>"}},
     {}},
    {"StrayElseEndsTheScript", {"else", "set b 1"}, {{"b", "<unset>"}}, {}},
    {"LabelsWithSpaceAndCase",
     {"goto START", "set skipped 1", ": start", "set s 1", "goto end", "set skipped 2", ":end"},
     {{"skipped", "<unset>"}, {"s", "1"}},
     {}},
    {"LabelsOfOtherLengthsAreNotTaken",
     {"goto top", ":to", ":topx", ":", "set wrong 1", ":TOP  extra", "set right 1"},
     {{"wrong", "<unset>"}, {"right", "1"}},
     {}},
    {"KeywordsOfControlFlowIgnoreCase",
     {"IF NOT ISEQUAL 1 2 THEN", "set a x", "Else", "set a y", "ENDIF", "set after 1",
      "if isequal 1 2 Then", "set b x", "ELSE", "set b y", "EndIf", "set after2 1"},
     {{"a", "x"}, {"after", "1"}, {"b", "y"}, {"after2", "1"}},
     {}},
    {"WordsThatOnlyStartLikeKeywords",
     {"if isequal 1 1 thenx set a 1", "if nothing 1 1", "set b 1", "if isequal 1 2 then",
      "elsewhere", "endiff", "endif", "set c 1"},
     {{"a", "<unset>"}, {"b", "1"}, {"c", "1"}},
     {"error: unknown if word: nothing 1 1"}},
    {"MissingLabelEndsTheRun",
     {"set a 1", "goto nowhere now", "set b 1"},
     {{"a", "1"}, {"b", "<unset>"}},
     {"error: goto target not found: nowhere now"}},
    {"SeveralStatementsOnOneLine",
     {"set a 1 set b 2", "set c 1 foo bar set d 1"},
     {{"a", "1"}, {"b", "2"}, {"c", "1"}, {"d", "<unset>"}},
     {}},
    {"LinesSeeEarlierValues",
     {"set n type int 1", "set m type int ${n} + 1", "set n type int 5", "set k ${n}"},
     {{"m", "2"}, {"k", "5"}},
     {}},
    {"LoopWithGoto",
     {"set i type int 0", ":top", "set i ${i} + 1", "if isless ${i} 10 goto top", "set done ${i}"},
     {{"done", "10"}},
     {}},
    {"SkippedPartEndsAtInnerEndif",
     {"if isequal 1 2 then", "if isequal 1 1 then", "set inner 1", "endif", "set between 1",
      "endif", "set after 1"},
     {{"inner", "<unset>"},
      {"between", "1"},
      {"after", "<unset>"}}, // the outer endif is then stray
     {}},
    {"InnerBlockRunsAndIsPassedOver",
     {"if isequal 1 1 then", "if isequal 1 1 then", "set inner 1", "endif", "set between 1",
      "endif", "set after 1"},
     {{"inner", "1"}, {"between", "1"}, {"after", "1"}},
     {}},
    {"GotoOutOfBlockGoesOnInsideTheBlockRun",
     {"if isequal 1 1 then", "goto out", "set no 1", "endif", ":out", "set o 1", "endif",
      "set after 1"},
     {{"no", "<unset>"}, {"o", "1"}, {"after", "1"}},
     {}},
    {"GotoOutOfBlockWithoutFurtherEndifEndsTheScript",
     {"if isequal 1 1 then", "goto out", "endif", ":out", "set o 1", "set p 1"},
     {{"o", "1"}, {"p", "1"}},
     {}},
    {"GotoCannotReachLabelBeforeTheBlock",
     {":top", "set a 1", "if isequal 1 1 then", "goto top", "endif", "set after 1"},
     {{"a", "1"}, {"after", "1"}},
     {"error: goto target not found: top"}},
    {"GotoIntoABlockSkipsItsIf",
     {"goto inside", "if isequal 1 2 then", ":inside", "set in 1", "endif", "set after 1"},
     {{"in", "1"}, {"after", "<unset>"}},
     {}},
    {"ReturnWithoutResultEndsTheScript",
     {"set a 1", "return 5", "set b 1"},
     {{"a", "1"}, {"b", "<unset>"}},
     {}},
    {"ReturnInBlockEndsOnlyTheBlock",
     {"if isequal 1 1 then", "return 5", "set no 1", "endif", "set after 1"},
     {{"no", "<unset>"}, {"after", "1"}},
     {}},
};

// The name field becomes the test's name, so it must be unique in the table and made of letters
// and digits, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Script, FlowTest, ::testing::ValuesIn(FLOW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using RunTest = ScriptTest;

// The type the variable already has decides how the words after return are read. For an int,
// 70000x stops at the x and wraps to 70000 - 65536 = 4464, and -5 stops at the sign and gives 0.
// For a pointer, only B800 is read and lands in the offset. For a string, the quoted text is taken
// without its quotes and the word after it is dropped.
TEST_F(RunTest, ReturnReadsByTheResultVariablesType) {
    struct Case {
        const char* declare;
        const char* body;
        const char* expected;
        std::uint16_t type;
    } cases[] = {
        {"r type int 1", "return 70000x", "4464", values::TYPE_INT}, // 16-bit, digits only
        {"r type int 1", "return -5", "0", values::TYPE_INT},        // no sign
        {"r type long 1", "return 70000", "70000", values::TYPE_LONG},
        {"r old", "return \"two words\" more", "two words", values::TYPE_STR},
        {"r type ptr 0", "return B800:0000", "0000:B800",
         values::TYPE_PTR}, // parse_hex stops at ':'
        {"r type int type hex 0", "return 1F", "1F", values::TYPE_INT | values::TYPE_HEX},
    };
    for (const Case& c : cases) {
        values::values_reset();
        // Must come before the run, since this declaration gives the variable the type that return
        // goes by.
        values::set_statement(c.declare);
        define({"script s", c.body, "set after 1"});
        // The word after the script name is the variable that receives the result.
        EXPECT_EQ(run("s r"), 0);
        EXPECT_EQ(var("r"), c.expected) << c.body;
        EXPECT_EQ(type_of("r"), c.type) << c.body;
        EXPECT_EQ(var("after"), "<unset>");
    }
}

// The value is stored as soon as return runs, although inside a block it ends only that block, so
// both r and after are set.
TEST_F(RunTest, ReturnInsideBlockStoresAndGoesOnAfterEndif) {
    values::set_statement("r type int 0");
    define({"script s", "if isequal 1 1 then", "return 5", "endif", "set after 1"});
    EXPECT_EQ(run("s r"), 0);
    EXPECT_EQ(var("r"), "5");
    EXPECT_EQ(var("after"), "1");
}

// The new variable is an int again, so its type has to be known from before the script removed it.
TEST_F(RunTest, ResultVariableRemovedByTheScriptIsRecreated) {
    values::set_statement("r type int 0");
    define({"script s", "unset r", "return 12"});
    EXPECT_EQ(run("s r"), 0);
    EXPECT_EQ(var("r"), "12");
    EXPECT_EQ(type_of("r"), values::TYPE_INT);
}

// Only the type is checked: the return must not turn the array into a plain int, and the run still
// ends with 0.
TEST_F(RunTest, ArrayResultIsLeftAlone) {
    values::set_statement("r type int array 3");
    define({"script s", "return 5"});
    EXPECT_EQ(run("s r"), 0);
    EXPECT_EQ(type_of("r"), values::TYPE_INT | values::TYPE_ARRAY);
}

// Each command echoes the rest of its line from where it stands, so the first line appears twice,
// the second time from set b on. The label and the unknown line are not echoed. Depth 2 gives two
// spaces of indentation; the last line has a third, which is the space left after unset x.
TEST_F(RunTest, DebugEchoesEachCommandIndentedByNesting) {
    base::settings().DEBUG = 1;
    base::settings().nesting_depth = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_body({"set a 1 set b 2", ":label", "xyz words", "unset x set c 3"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The text from where the command stands: after unset NAME that is the
    // white space before the next command.
    EXPECT_EQ(out, "  set a 1 set b 2\n  set b 2\n  unset x set c 3\n   set c 3\n");
}

TEST_F(RunTest, LongLineIsCutToTheBuffer) {
    std::string line = "set long ";
    line.append(3000, 'x');
    define({"script s", line.c_str()});
    EXPECT_EQ(run("s"), 0);
    // Looked up directly because var() formats into 256 bytes and could cut the value itself.
    const values::Value* v = values::lookup_variable("long");
    ASSERT_NE(v, nullptr);
    // One byte of the buffer goes to the terminator and nine to "set long ", so the rest is what
    // remains of the 3000 characters.
    EXPECT_EQ(std::string(values::value_text(*v)),
              std::string(script::LINE_BUFFER_SIZE - 1 - 9, 'x'));
}

// Every true if opens a further run inside the last one, so 400 of them would use ever more stack.
// The limit has to stop the whole script before the innermost line is reached, not just the
// deepest block.
TEST_F(RunTest, DeeplyNestedBlocksStopInsteadOfOverflowing) {
    std::vector<std::string> lines{"script s"};
    for (int i = 0; i < 400; ++i)
        lines.emplace_back("if isequal 1 1 then");
    lines.emplace_back("set deep 1");
    block_.clear();
    for (const std::string& l : lines) {
        block_ += l;
        block_.push_back('\0');
    }
    block_.append(4, '\0');
    blocks_[0] = block_.data();
    EXPECT_EQ(run("s"), 0);
    EXPECT_EQ(var("deep"), "<unset>");
    // Fatal on purpose: back() on an empty list is undefined.
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "error: if blocks nested too deep");
}

} // namespace
} // namespace script_test
