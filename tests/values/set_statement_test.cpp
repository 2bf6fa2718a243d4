// The set statement: type words, literals, operators, arrays, the * & and
// backquote forms, and the reports of bad input.
#include <cstdint>
#include <string>

#include "pc/dos.h"
#include "values/substitute.h"
#include "values_fixture.h"

namespace {

using namespace values;
using values_test::messages;
using values_test::ValuesTest;

// One set statement and what it must leave behind: the full type word of n, its number, and the
// part of the statement that set did not read.
struct IntCase {
    const char* statement;
    std::uint16_t type;
    std::int32_t value;
    // The unread tail is part of the contract: 5 goto end stores 5 and hands goto end back, so
    // whatever follows the value is not lost.
    const char* rest;
};

class SetIntTest : public ValuesTest, public ::testing::WithParamInterface<IntCase> {};

// Runs each statement on a new name n, then checks the tail, the type, the number and that nothing
// was reported. A quiet run matters because odd input such as 5 / 0 or 5 + x must not produce a
// message.
TEST_P(SetIntTest, StoresTypedNumber) {
    const IntCase& c = GetParam();
    EXPECT_EQ(set(c.statement), c.rest);
    const Value& v = value("n");
    EXPECT_EQ(v.type, c.type);
    // The mask drops flags such as TYPE_HEX, so the base type alone picks the 16-bit or the 32-bit
    // reader. Comparing v.type directly would send a hex int to long_of.
    if ((v.type & TYPE_BASE_MASK) == TYPE_INT)
        EXPECT_EQ(int_of("n"), c.value);
    else
        EXPECT_EQ(long_of("n"), c.value);
    EXPECT_TRUE(messages().empty());
}

// Int results are kept to 16 signed bits: 40000 becomes 40000 - 65536 = -25536, and 300 * 300 =
// 90000 becomes 24464. Operators apply as they are met, so 2 + 3 * 4 is 5 * 4 = 20, and 100000 - 1
// & 255 is 0x1869F & 0xFF = 0x9F. An operator counts only as a word of its own: in 5 +1 2 the tail
// starts at +1, while in 5 + x the operator is used up and x alone is left.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SetIntTest,
    ::testing::Values(
        // Literals, the 16-bit wrap and the readers
        IntCase{"n type int 5", TYPE_INT, 5, ""}, IntCase{"n type int 40000", TYPE_INT, -25536, ""},
        IntCase{"n type long 40000", TYPE_LONG, 40000, ""},
        IntCase{"n type int type hex ff", TYPE_INT | TYPE_HEX, 255, ""},
        IntCase{"n type hex type int ff", TYPE_INT, 0, "ff"},
        IntCase{"n type int ff", TYPE_INT, 0, "ff"}, IntCase{"n type int 10h", TYPE_INT, 16, ""},
        IntCase{"n type int 1F", TYPE_INT, 1, "F"}, IntCase{"n type int -10h", TYPE_INT, -16, ""},
        IntCase{"N TYPE INT 7", TYPE_INT, 7, ""},
        // Operators from left to right, no precedence
        IntCase{"n type int 7 / 2", TYPE_INT, 3, ""},
        IntCase{"n type int -7 / 2", TYPE_INT, -3, ""},
        IntCase{"n type int -7 % 2", TYPE_INT, -1, ""},
        IntCase{"n type int 7 mod 4", TYPE_INT, 3, ""},
        IntCase{"n type int 7 MOD 4", TYPE_INT, 3, ""},
        IntCase{"n type int 6 ^ 3", TYPE_INT, 5, ""}, IntCase{"n type int 6 & 3", TYPE_INT, 2, ""},
        IntCase{"n type int 2 + 3 * 4", TYPE_INT, 20, ""},
        IntCase{"n type int 2 - 5", TYPE_INT, -3, ""},
        IntCase{"n type int 32767 + 1", TYPE_INT, -32768, ""},
        IntCase{"n type int 300 * 300", TYPE_INT, 24464, ""},
        IntCase{"n type int type hex 10 + 10", TYPE_INT | TYPE_HEX, 0x20, ""},
        IntCase{"n type int 5 + x", TYPE_INT, 5, "x"},
        IntCase{"n type int 5 +1 2", TYPE_INT, 5, "+1 2"},
        IntCase{"n type int 5 m 2", TYPE_INT, 5, "m 2"},
        IntCase{"n type int 5 mo 2", TYPE_INT, 5, "mo 2"},
        IntCase{"n type int 5 mods 2", TYPE_INT, 5, "mods 2"},
        IntCase{"n type int 5 -\t2", TYPE_INT, 3, ""},
        IntCase{"n type int 5 goto end", TYPE_INT, 5, "goto end"},
        // Division by zero leaves the value; the one overflowing quotient wraps
        IntCase{"n type int 5 / 0", TYPE_INT, 5, ""}, IntCase{"n type int 5 % 0", TYPE_INT, 5, ""},
        IntCase{"n type int -32768 / -1", TYPE_INT, -32768, ""},
        IntCase{"n type int -32768 % -1", TYPE_INT, 0, ""},
        // long: signed division truncating toward zero
        IntCase{"n type long -10 / 2", TYPE_LONG, -5, ""},
        IntCase{"n type long -7 % 2", TYPE_LONG, -1, ""},
        IntCase{"n type long 2147483647 + 1", TYPE_LONG, INT32_MIN, ""},
        IntCase{"n type long -2147483648 / -1", TYPE_LONG, INT32_MIN, ""},
        IntCase{"n type long 7 / 0", TYPE_LONG, 7, ""},
        IntCase{"n type long 65536 * 65536", TYPE_LONG, 0, ""},
        IntCase{"n type long type hex ffff + 1", TYPE_LONG | TYPE_HEX, 0x10000, ""},
        IntCase{"n type long 100000 - 1 & 255", TYPE_LONG, 0x9F, ""}));

// A statement that starts with an operator does not continue from the stored number: with 9 in n,
// + 5 gives 5 and not 14. Only the type of the old variable carries over.
TEST_F(ValuesTest, OperatorReadsNoOldValue) {
    set("n type int 9");
    EXPECT_EQ(set("n + 5"), "");
    EXPECT_EQ(int_of("n"), 5);
    EXPECT_EQ(value("n").type, TYPE_INT);
}

// The text counterpart of IntCase. The variable name differs from case to case, so the test takes
// it from the statement.
struct StrCase {
    const char* statement;
    const char* text;
    const char* rest;
};

class SetStrTest : public ValuesTest, public ::testing::WithParamInterface<StrCase> {};

TEST_P(SetStrTest, StoresText) {
    const StrCase& c = GetParam();
    EXPECT_EQ(set(c.statement), c.rest);
    const char* name = c.statement; // the name is the first word
    // Cuts the name at the first blank. The statement x has no blank, so its whole length is used
    // and the name is x itself.
    std::string n(name, std::string(name).find_first_of(" ") == std::string::npos
                            ? std::string(name).size()
                            : std::string(name).find(' '));
    EXPECT_EQ(value(n.c_str()).type, TYPE_STR);
    EXPECT_EQ(text_of(n.c_str()), c.text);
    EXPECT_TRUE(messages().empty());
}

// For texts, + joins and - removes the first match only, ignoring letter case: abcabc - b leaves
// acabc, and .TXT removes .txt. With * or / the text stays as it was, the operator is used up and
// its operand comes back as the tail. The mod 3 case shows that an operator word is an ordinary
// name when it stands first.
INSTANTIATE_TEST_SUITE_P(
    Strings, SetStrTest,
    ::testing::Values(StrCase{"x 5", "5", ""}, StrCase{"x", "", ""},
                      StrCase{"greeting \"hello there\"", "hello there", ""},
                      StrCase{"s abc + def", "abcdef", ""}, StrCase{"s abc +", "abc", ""},
                      StrCase{"s a + b + c", "abc", ""}, StrCase{"s \"a b\" + \" c\"", "a b c", ""},
                      StrCase{"s Report.Txt - .txt", "Report", ""},
                      StrCase{"name report.txt - .TXT", "report", ""},
                      StrCase{"s abc - x", "abc", ""}, StrCase{"s abcabc - b", "acabc", ""},
                      StrCase{"s \"a b c\" - \" b\"", "a c", ""}, StrCase{"s abc * 2", "abc", "2"},
                      StrCase{"s abc / 2 x", "abc", "2 x"},
                      StrCase{"v 5 goto end", "5", "goto end"}, StrCase{"mod 3", "3", ""},
                      StrCase{"s *.*", "*.*", ""}, StrCase{"s &amp", "&amp", ""}));

// Without a type word, 42 is read by the type the variable already has. A type word replaces that
// type, so the same digits end up as text.
TEST_F(ValuesTest, NewNameWithoutTypeIsStrAndExistingKeepsItsType) {
    set("n type int 1");
    set("n 42");
    EXPECT_EQ(value("n").type, TYPE_INT);
    EXPECT_EQ(int_of("n"), 42);
    set("n type str 42");
    EXPECT_EQ(value("n").type, TYPE_STR);
    EXPECT_EQ(text_of("n"), "42");
}

// A number statement replacing a text or an array leaves the number and
// releases what the variable held (the fixture checks for leaked blocks).
TEST_F(ValuesTest, NumberWithOperatorsReplacesWhatTheVariableHeld) {
    set("s hello");
    set("a type int array 4 1 2 3 4");
    // Counted while s owns a text block and a owns array storage, so the later count of two fewer
    // proves that both were released.
    const std::size_t blocks = pc::heap_blocks_in_use();
    EXPECT_EQ(set("s type int 5 + 1 * 3 goto x"), "goto x");
    EXPECT_EQ(value("s").type, TYPE_INT);
    // (5 + 1) * 3, worked from left to right.
    EXPECT_EQ(int_of("s"), 18);
    EXPECT_EQ(set("a type long 7 - 9"), "");
    EXPECT_EQ(value("a").type, TYPE_LONG);
    EXPECT_EQ(long_of("a"), -2);
    EXPECT_EQ(pc::heap_blocks_in_use(), blocks - 2);
    EXPECT_EQ(set("S type ptr &a + 1"), "");
    EXPECT_EQ(value("s").type, TYPE_PTR);
    // The address of a number variable is its cell: a holds -2, which is 0xFFFFFFFE, and adding 1
    // to the offset gives 0xFFFFFFFF.
    EXPECT_EQ(value("s").cell, 0xFFFFFFFFu);
    // The statement spelled the name S, and the record takes that letter case although it was
    // created as s.
    EXPECT_STREQ(find_variable("s")->name, "S");
}

// A ptr keeps its segment in the high half and its offset in the low half. Only the offset is
// computed, so B800:FFFF + 1 wraps to B800:0000 without a carry into the segment, and B800:0000 -
// 1 wraps to B800:FFFF.
TEST_F(ValuesTest, PtrArithmeticStaysInTheOffset) {
    set("p type ptr 0b8000000h + 10h");
    EXPECT_EQ(value("p").cell, 0xB8000010u);
    set("p type ptr 0b800ffffh + 1");
    EXPECT_EQ(value("p").cell, 0xB8000000u);
    set("p type ptr 0b8000000h - 1");
    EXPECT_EQ(value("p").cell, 0xB800FFFFu);
    // Multiplication does not apply to a ptr: the operator is read, the address stays, and the
    // operand is returned unread.
    EXPECT_EQ(set("p type ptr 0b8000000h * 2"), "2");
    EXPECT_EQ(value("p").cell, 0xB8000000u);
}

TEST_F(ValuesTest, TypeWordErrors) {
    EXPECT_EQ(set("n type float 5"), "");
    ASSERT_EQ(messages().size(), 1u);
    // The message quotes the statement from the bad word to its end. Reading then goes on after
    // that word, so 5 is still stored, as text because the new name got no type.
    EXPECT_EQ(messages()[0], "error: unknown variable type word: float 5");
    EXPECT_EQ(text_of("n"), "5");
}

// ---- Arrays ---------------------------------------------------------------

TEST_F(ValuesTest, ArrayOfIntCreatedAndWrittenByIndex) {
    set("a type int array 3");
    // The element type and TYPE_ARRAY are held together in one type word, while the cell holds the
    // address of the storage.
    EXPECT_EQ(value("a").type, TYPE_INT | TYPE_ARRAY);
    EXPECT_EQ(variable_count("a"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(element("a", i), 0);
    set("a [1] 7");
    EXPECT_EQ(element("a", 1), 7);
    set("a [0] 1 2 3");
    EXPECT_EQ(element("a", 0), 1);
    EXPECT_EQ(element("a", 1), 2);
    EXPECT_EQ(element("a", 2), 3);
    // A list of elements ends at the first word that is not a number. Here 9 goes to element 0, x
    // 3 is handed back, and element 1 keeps its earlier 2.
    EXPECT_EQ(set("a [0] 9 x 3"), "x 3");
    EXPECT_EQ(element("a", 0), 9);
    EXPECT_EQ(element("a", 1), 2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValuesTest, ArrayWritesStayInsideTheStorage) {
    set("a type int array 3");
    // Kept so that the test can look at memory beyond the three elements and check that the
    // refused writes did not move the storage.
    const pc::FarPtr storage = value("a").cell;
    set("a [2] 5 6 7");
    set("a [-1] 8");
    set("a [3] 9");
    set("a [65535] 9");
    // Index 2 is the last element, so 5 is stored and the 6 and 7 after it are dropped. The writes
    // at -1, 3 and 65535 change nothing.
    EXPECT_EQ(element("a", 2), 5);
    EXPECT_EQ(element("a", 0), 0);
    // The paragraph holding the six bytes of storage has ten more: untouched.
    for (int off = 6; off < 16; off += 2)
        EXPECT_EQ(pc::peek16(storage + off), 0) << off;
    EXPECT_EQ(value("a").cell, storage);
}

TEST_F(ValuesTest, ArraysOfLongAndHex) {
    set("l type long array 2 -1 70000");
    EXPECT_EQ(value("l").type, TYPE_LONG | TYPE_ARRAY);
    EXPECT_EQ(element("l", 0), -1);
    // 70000 does not fit in 16 bits, so reading it back shows that the elements are stored as full
    // longs.
    EXPECT_EQ(element("l", 1), 70000);
    set("h type int type hex array 2 ff 10");
    EXPECT_EQ(value("h").type, TYPE_INT | TYPE_HEX | TYPE_ARRAY);
    EXPECT_EQ(element("h", 0), 255);
    EXPECT_EQ(element("h", 1), 16);
    set("l [1] 5h");
    EXPECT_EQ(element("l", 1), 5);
}

// Each of these mistakes is reported, yet the value is still stored: the first two make a a plain
// text, and the missing bracket still writes element 1.
TEST_F(ValuesTest, IndexReports) {
    struct Case {
        const char* setup;
        const char* statement;
        const char* message;
        const char* text; // the text stored under a, or nullptr for an int array element 1
    };
    const Case cases[] = {
        {"", "a [1] 7", "error: using '[#]' on unset variable", "7"},
        {"a hello", "a [1] x", "error: using '[#]' on non-array variable", "x"},
        {"a type int array 3", "a [1 7", "error: missing trailing ']' for array member", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Each case needs its own starting state; the first one depends on a not existing at all.
        free_all_variables();
        set(c.setup);
        // Drops anything the setup statement reported, so that the first message belongs to the
        // statement under test.
        messages().clear();
        set(c.statement);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages()[0], c.message);
        if (c.text)
            EXPECT_EQ(text_of("a"), c.text);
        else
            EXPECT_EQ(element("a", 1), 7);
    }
}

TEST_F(ValuesTest, ArrayDeclarationReports) {
    set("a type int array 0");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: array length is 0");
    // A length of 0 is refused, and the variable is left as a plain int without the array flag.
    EXPECT_EQ(value("a").type, TYPE_INT);
    messages().clear();
    set("b array 3");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Error: attempt to allocate array of unknown member size");
    set("b [0] 5"); // no storage: nothing is written anywhere
    // A zero cell means there is no storage. The element write must notice this instead of using 0
    // as an address.
    EXPECT_EQ(value("b").cell, 0u);
}

// "array" on an existing variable without a type word allocates nothing and
// says nothing; what it stores is the same for every kind of variable.
TEST_F(ValuesTest, ArrayOnAnExistingVariableIsSilent) {
    for (const char* existing : {"n type int 5", "n hello", "n type long 7", "n type ptr 1234h"}) {
        set(existing);
        messages().clear();
        set("n array 3");
        // The first message is read only when the check fails, so indexing the empty list on
        // success does not happen.
        EXPECT_TRUE(messages().empty()) << existing << ": " << messages()[0];
        // The old base type is gone and the array flag stands alone, which leaves no element size
        // to allocate with.
        EXPECT_EQ(value("n").type, TYPE_ARRAY) << existing;
        EXPECT_EQ(value("n").cell, 0u) << existing;
        set("n [0] 5"); // still no storage to write into
        EXPECT_EQ(value("n").cell, 0u) << existing;
        // Without this the next round would meet the array left by this one, and n hello, which
        // names no type, would not start as a new text.
        remove_variable("n");
    }
}

TEST_F(ValuesTest, RedeclaringAnArrayGivesFreshStorage) {
    set("a type int array 3 1 2 3");
    const std::size_t blocks = pc::heap_blocks_in_use();
    set("a type int array 2 9");
    // An equal count means the old storage went back when the new one was taken. Element 1 reading
    // 0 and not the former 2 shows that no old contents carry over.
    EXPECT_EQ(pc::heap_blocks_in_use(), blocks);
    EXPECT_EQ(variable_count("a"), 2);
    EXPECT_EQ(element("a", 0), 9);
    EXPECT_EQ(element("a", 1), 0);
    set("a [1] 4");
    EXPECT_EQ(element("a", 1), 4);
}

TEST_F(ValuesTest, ArrayStorageIsNeverArithmetic) {
    set("a type int array 3");
    const pc::FarPtr storage = value("a").cell;
    // The numbers 1 and 2 go to elements 0 and 1. The + is then read without being applied, as
    // adding 4 to the cell would lose the address of the storage.
    EXPECT_EQ(set("a [0] 1 2 + 4"), "4");
    EXPECT_EQ(value("a").cell, storage);
    EXPECT_EQ(element("a", 1), 2);
    set("a *a");
    EXPECT_EQ(value("a").cell, storage);
}

TEST_F(ValuesTest, RetypingAnArrayReleasesItsStorage) {
    const std::size_t blocks = pc::heap_blocks_in_use();
    set("a type int array 3");
    set("a [0] type long 5");
    // A type word after the index retypes the whole variable, not one element, so the array
    // storage has to be released.
    EXPECT_EQ(value("a").type, TYPE_LONG);
    EXPECT_EQ(long_of("a"), 5);
    set("b type int array 3");
    set("b [0] type str");
    EXPECT_EQ(text_of("b"), "");
    set("c type str array 4 hello");
    // With type str the array word and its length are read but make no array: the result is an
    // ordinary text.
    EXPECT_EQ(text_of("c"), "hello");
    EXPECT_EQ(pc::heap_blocks_in_use(), blocks + 1); // c's text
}

// ---- * & and the backquote forms -----------------------------------------

TEST_F(ValuesTest, AddressAndIndirection) {
    set("s \"hello world\"");
    set("p &s");
    EXPECT_EQ(value("p").type, TYPE_PTR);
    // The pointer holds the address of the text of s itself, not of a copy. It is therefore
    // meaningful only while s keeps that text.
    EXPECT_EQ(value("p").cell, value("s").cell);
    set("c *p");
    // Reading a text through a pointer takes one word, so the part after the blank is left out.
    EXPECT_EQ(text_of("c"), "hello");

    // One 32-bit pattern serves both reads: the int takes the low half, 0x0741, and the long takes
    // all of 0x12340741.
    pc::poke32(pc::far_ptr(0xB800, 0), 0x12340741);
    set("v type ptr 0b8000000h");
    set("i type int *v");
    EXPECT_EQ(static_cast<std::uint16_t>(int_of("i")), 0x0741);
    set("l type long *v");
    EXPECT_EQ(static_cast<std::uint32_t>(long_of("l")), 0x12340741u);

    set("n type int 1234");
    set("q &n");
    EXPECT_EQ(value("q").cell, 1234u); // an int names 0000:value

    set("a type long array 2 5 6");
    set("e &a");
    // For an array, & gives the start of the storage, so reading a long through it yields element
    // 0.
    EXPECT_EQ(value("e").cell, value("a").cell);
    set("x type long *e");
    EXPECT_EQ(long_of("x"), 5);
}

TEST_F(ValuesTest, BackquoteForms) {
    const std::int64_t free_kb = pc::dos_free_space(0) / 1024;
    set("k type long `dfree");
    // A negative result gives no figure to compare with, so the check is skipped.
    if (free_kb >= 0) {
        // Free space can change between the two readings, hence the wide tolerance. The expected
        // figure is capped because a long holds at most INT32_MAX.
        EXPECT_NEAR(long_of("k"), std::min<std::int64_t>(free_kb, INT32_MAX), 1e6);
    }
    set("kc type long `dfree c");
    set("ks `dfree C");
    EXPECT_NEAR(std::stod(text_of("ks")), long_of("kc"), 1e6);
    EXPECT_EQ(value("ks").type, TYPE_STR);
    set("kp type ptr `dfree");
    EXPECT_EQ(value("kp").cell, 0u);
    EXPECT_EQ(set("kq type long `dfree q rest"), "rest"); // no drive Q: no value
    EXPECT_EQ(long_of("kq"), 0);

    char cwd[256] = {};
    ASSERT_EQ(pc::dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_EQ(set("d `pwd more"), "more");
    EXPECT_EQ(text_of("d"), cwd);
    set("di type int `pwd");
    // A directory name is no number, so the int variable gets 0.
    EXPECT_EQ(int_of("di"), 0);
    EXPECT_EQ(set("sp ` pwd"), "pwd"); // the word must follow the backquote directly
    EXPECT_EQ(text_of("sp"), "");
    set("dn `nosuch");
    EXPECT_EQ(value("dn").type, TYPE_STR);
    EXPECT_EQ(text_of("dn"), "");
}

// ---- Running out of memory -------------------------------------------------

// Takes every heap block there is; gives them back on destruction.
struct HeapHog {
    // Filled from the largest blocks to the smallest, so back() is one of the smallest. The tests
    // free that one to give back as little memory as possible.
    std::vector<pc::FarPtr> blocks;
    HeapHog() {
        // Takes blocks of one size until a request fails, then halves the size, down to 1.
        // Stopping at a larger size would leave gaps that small texts could still use.
        for (std::size_t size = 0x10000; size > 0; size /= 2)
            while (pc::FarPtr b = pc::heap_alloc(size))
                blocks.push_back(b);
    }
    ~HeapHog() {
        for (pc::FarPtr b : blocks)
            pc::heap_free(b);
    }
};

TEST_F(ValuesTest, ExhaustedHeapReportsAndGoesOn) {
    set("n type int 1");
    set("a type int array 2");
    // Created after n and a, since the storage of a could not be allocated once the heap is full.
    HeapHog hog;
    pc::heap_free(hog.blocks.back()); // one paragraph: room for the literal only
    // The destructor frees whatever is still listed, so a block freed by hand must leave the list
    // or it would be freed twice.
    hog.blocks.pop_back();
    EXPECT_EQ(set("s abc + def + ghi"), "");
    EXPECT_EQ(text_of("s"), "abc");
    // Both joins need a larger block and fail, giving one message each. The text stays abc, and
    // the statement is still read to its end.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "error: not enough memory for new variable");
    messages().clear();
    set("t hello there");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "warning: no memory for string: hello there");
    EXPECT_EQ(value("t").type, TYPE_STR);
    // The variable is created even though its text could not be stored, and it reads as empty.
    EXPECT_EQ(text_of("t"), "");
    messages().clear();
    set("b type int array 10");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error: not enough memory for new variable");
    // Arithmetic, element writes and removal (in place) need no memory.
    messages().clear();
    set("n 2 + 3");
    EXPECT_EQ(int_of("n"), 5);
    set("a [1] 4");
    EXPECT_EQ(element("a", 1), 4);
    pc::heap_free(hog.blocks.back()); // room for the literal
    hog.blocks.pop_back();
    set("r abcabc - b - c");
    // The steps are abcabc, then acabc, then aabc. Each removal shortens the text within its own
    // block, so the single freed block is enough.
    EXPECT_EQ(text_of("r"), "aabc");
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValuesTest, FullStoreRefusesNewNamesWithoutLeaking) {
    char name[16];
    // Fills the store to its limit through store_variable, using ints so that the names own no
    // heap blocks for their values.
    for (std::size_t i = 0; i < MAX_VARIABLES; ++i) {
        std::snprintf(name, sizeof name, "v%zu", i);
        ASSERT_EQ(store_variable(name, Value{TYPE_INT, static_cast<std::uint32_t>(i)}), 1);
    }
    const std::size_t blocks = pc::heap_blocks_in_use();
    set("extra hello + world");
    set("extra2 type int array 5 1 2");
    set("extra3 type int 5 + 1 * 2");
    EXPECT_EQ(find_variable("extra"), nullptr);
    EXPECT_EQ(find_variable("extra3"), nullptr);
    // The refused statements had a text and an array to store; an unchanged count shows that those
    // blocks were given back.
    EXPECT_EQ(pc::heap_blocks_in_use(), blocks);
    set("v7 type str seven");
    // The limit applies to new names only: an existing name can still change its type and take a
    // text.
    EXPECT_EQ(text_of("v7"), "seven");
}

} // namespace

namespace {

// Removing a pattern from a text: groups that hold a set, and a pattern too
// long for the matcher's buffer, which removes nothing.
TEST_F(ValuesTest, RemovingPatternsWithSetsInGroupsAndOverlongPatterns) {
    set("d 123ab - [*[0-9]]");
    // The group takes any run that ends in a digit, and the longest one, 123, is removed.
    EXPECT_EQ(text_of("d"), "ab");
    set("x xc - x[![ab]]"); // the look-ahead uses no character: only the x goes
    EXPECT_EQ(text_of("x"), "c");
    set("y xa - x[![ab]]");
    // Here x is followed by a, which the negated set excludes, so nothing matches and the text is
    // unchanged.
    EXPECT_EQ(text_of("y"), "xa");

    const std::string as(600, 'a');
    set(("s " + as + " - " + std::string(511, 'a') + "q").c_str());
    // The pattern has 512 characters. Had it been cut to its first 511, it would have matched and
    // left 89 letters.
    EXPECT_EQ(text_of("s"), as);
    set(("s " + as + " - " + std::string(3000, 'a')).c_str());
    EXPECT_EQ(text_of("s"), as);
    // Escapes make a long word a short pattern: the whole word counts.
    std::string tabs;
    for (int i = 0; i < 300; ++i)
        tabs += "\\t";
    set(("s " + as + " - " + tabs + "q").c_str());
    EXPECT_EQ(text_of("s"), as);
    set(("s " + as + " - " + std::string(511, 'a')).c_str());
    // With 511 characters the pattern still works: 600 - 511 = 89 letters remain.
    EXPECT_EQ(text_of("s"), std::string(89, 'a'));
}

} // namespace
