// Substitution: the thirteen forms in their order, unclosed forms, the text
// forms of every tag, the file-name modifiers and the bound of the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "values/substitute.h"
#include "values_fixture.h"

namespace {

using namespace values;
using values_test::ValuesTest;

class SubstituteTest : public ValuesTest {
  protected:
    void SetUp() override {
        ValuesTest::SetUp();
        set("n type int 5");
        set("m type int -5");
        set("h type int type hex ff");
        set("hm type int type hex -1");
        set("lh type long type hex 10000");
        set("lm type long -1");
        set("lhm type long type hex -1");
        set("p type ptr 0b8000000h");
        set("f C:\\UTIL\\SETUP.EXE");
        set("list type int array 3 1 2 3");
        set("ref $n");
        set("empty");
    }
    static std::string subst(const char* source) {
        char buf[2048];
        EXPECT_EQ(substitute_text(buf, source), 0) << source;
        return buf;
    }
};

struct Case {
    const char* source;
    const char* result;
};

TEST_F(SubstituteTest, Forms) {
    const Case cases[] = {
        // References
        {"count=${n}", "count=5"},
        {"count=%n%", "count=5"},
        {"$n items", "5 items"},
        {"$n\titems", "5\titems"},
        {"at end $n", "at end 5"},
        {"$n, x", " x"}, // the name is "n,"
        {"${ N }", "5"},
        {"%N more%", "5"},
        {"${undefined}|%undefined%|$undefined |", "|| |"},
        {"$undefined|", ""},
        // Escapes and protected references
        {"{$n}", "$n"},
        {"{%n%}", "%n%"},
        {"{$}", "$"},
        {"{%}", "%"},
        {"{%a%b%}", "%a%b%"},
        {"$$n", "$n"},
        {"100%%", "100%"},
        {"50%% done", "50% done"},
        {"'a $n b'", "a $n b"},
        {"it''s", "it's"},
        {"x 'a' $n", "x a 5"},
        {"a $ b", "a $ b"},
        {"cost in $", "cost in "},
        {"{ $n }", "{ 5 }"},
        // Values are not scanned again
        {"${ref}", "$n"},
        // Text forms of the tags
        {"${m} ${h} ${hm} ${lh} ${lm} ${lhm}", "-5 FF FFFF 10000 -1 FFFFFFFF"},
        {"${p}", "B800:0000"},
        {"[${list}]", "[]"},
        {"[${empty}]", "[]"},
        // Unclosed forms copy the rest unchanged
        {"text ${n", "text ${n"},
        {"$n 50% done $n", "5 50% done $n"},
        {"$n {%abc $n", "5 {%abc $n"},
        {"$n {$abc $n", "5 {$abc $n"},
        {"$n 'abc $n", "5 'abc $n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subst(c.source), c.result) << c.source;
}

TEST_F(SubstituteTest, Modifiers) {
    const Case cases[] = {
        {"${f}:e", "EXE"},
        {"${f}:h", "C:\\UTIL"},
        {"${f}:r", "C:\\UTIL\\SETUP"},
        {"${f}:h:h", "C:"},
        {"${f}:8", "C:\\UTIL\\"},
        {"${f}:0|", "|"},
        {"${f}:99", "C:\\UTIL\\SETUP.EXE"},
        {"${f}:r:e", "C:\\UTIL\\SETUP"},
        {"${f}:e:2", "EX"},
        {"${f}:E", "C:\\UTIL\\SETUP.EXEE"},
        {"${f}:e} rest", "EXE rest"},
        {"${f}: rest", "C:\\UTIL\\SETUP.EXE rest"},
        {"[${empty}:e:h:r:3]", "[]"},
        {"${n}:h", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subst(c.source), c.result) << c.source;
}

// The modifiers of a missing variable work on an empty text, not on what the
// buffer held before.
TEST_F(SubstituteTest, ModifiersOfAMissingVariable) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(substitute_text(buf, "[${nosuch}:e:h:2]"), 0);
    EXPECT_STREQ(buf, "[]");
}

TEST_F(SubstituteTest, ModifiersWithoutAnExtensionOrDirectory) {
    set("g name");
    set("d dir.x\\file");
    EXPECT_EQ(subst("${g}:e ${g}:h ${g}:r"), "name name name");
    EXPECT_EQ(subst("${d}:e|${d}:r|${d}:h"), "dir.x\\file|dir.x\\file|dir.x");
}

TEST_F(SubstituteTest, ApplyModifiersGivesThePositionAfterThem) {
    char text[] = "A:\\B.TXT";
    const char* source = ":r:h} tail";
    bool cut = false;
    EXPECT_STREQ(apply_modifiers(text, sizeof text, source, &cut), " tail");
    EXPECT_STREQ(text, "A:");
    EXPECT_FALSE(cut);
}

// Runs a command line through /bin/sh -c and gives what it wrote.
std::string shell_output(const char* command) {
    std::string out;
    FILE* f = ::popen(command, "r");
    if (f == nullptr) return "popen failed";
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    ::pclose(f);
    return out;
}

// :q makes a value one word for /bin/sh: the shell gives it back unchanged,
// whatever metacharacters it holds, and runs nothing it names.
TEST_F(SubstituteTest, QuoteModifierMakesOneShellWord) {
    ::unsetenv("COMSPEC");
    const char* values[] = {
        "plain",
        "two words",
        "; echo injected",
        "a | tr a b",
        "$(echo injected)",
        "`echo x`",
        "it's",
        "say \"hi\"",
        "'",
        "''\"\"",
        "line\nnext",
        "",
        "$HOME ~ * ? [a] \\ & > x < y #c",
    };
    for (const char* v : values) {
        ::setenv("MENU_Q_TEST", v, 1);
        remove_variable("MENU_Q_TEST"); // imported afresh from the environment
        char line[512];
        ASSERT_EQ(substitute_text(line, "printf %%s ${menu_q_test}:q"), 0) << v;
        EXPECT_EQ(shell_output(line), v) << line;
        // One word: the shell counts exactly one argument.
        ASSERT_EQ(substitute_text(line, "set -- ${menu_q_test}:q; printf %%s $$#"), 0);
        EXPECT_EQ(shell_output(line), "1") << line;
    }
    ::unsetenv("MENU_Q_TEST");
    EXPECT_EQ(subst("${f}:q ${empty}:q ${nosuch}:q"), "'C:\\UTIL\\SETUP.EXE' '' ''");
    EXPECT_EQ(subst("${f}:r:q|${f}:q:3"), "'C:\\UTIL\\SETUP'|'C:");
}

// With COMSPEC set the word is for that interpreter: double quotes, inner
// double quotes doubled.
TEST_F(SubstituteTest, QuoteModifierForComspec) {
    ::setenv("COMSPEC", "command.com", 1);
    ::setenv("MENU_Q_TEST", "say \"hi\" it's", 1);
    EXPECT_EQ(subst("${menu_q_test}:q ${empty}:q"), "\"say \"\"hi\"\" it's\" \"\"");
    ::unsetenv("MENU_Q_TEST");
    ::unsetenv("COMSPEC");
}

// A quoted word that does not fit ends the text before it: no command is
// left holding the rest of the line without the word.
TEST_F(SubstituteTest, QuotedWordThatDoesNotFitEndsTheText) {
    ::unsetenv("COMSPEC");
    set("d a'b'c'd");
    char buf[32];
    EXPECT_EQ(substitute_text(buf, "rm -r ${d}:q/x; ok"), 0);
    EXPECT_STREQ(buf, "rm -r 'a'\\''b'\\''c'\\''d'/x; ok");
    char small[16];
    EXPECT_EQ(substitute_text(small, "rm -r ${d}:q/x; ok"), -1);
    EXPECT_STREQ(small, "rm -r ");
    char text[8] = "it's";
    bool cut = false;
    apply_modifiers(text, sizeof text, ":q", &cut);
    EXPECT_TRUE(cut);
    EXPECT_STREQ(text, "");
}

TEST_F(SubstituteTest, EnvironmentVariablesAreFound) {
    ::setenv("MENU_SUBST_TEST", "C:\\DOS", 1);
    EXPECT_EQ(subst("path=${menu_subst_test};%Menu_Subst_Test%"), "path=C:\\DOS;C:\\DOS");
    ::unsetenv("MENU_SUBST_TEST");
}

TEST_F(SubstituteTest, FormatValueIsBounded) {
    char buf[8];
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_PTR, 0xB8000000}), 7u);
    EXPECT_STREQ(buf, "B800:00");
    EXPECT_EQ(format_value(buf, 1, Value{TYPE_INT, 5}), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_INT | TYPE_ARRAY, 5}), 0u);
    EXPECT_EQ(format_value(buf, sizeof buf, Value{TYPE_STR, 0}), 0u);
    EXPECT_EQ(format_value(buf, 0, Value{TYPE_INT, 5}), 0u);
}

// Every buffer size from 0 up: nothing is written past the buffer, the
// result is always terminated, and a cut result is a prefix of the whole.
TEST_F(SubstituteTest, DestinationBoundIsKept) {
    set(("big " + std::string(300, 'z')).c_str());
    const char* sources[] = {"a ${n} b %n% c $big d {$x} 'q' $$ ${p} ${list} e",
                             "$big$big ${big} %big% 50% done"};
    for (const char* source : sources) {
        char full[2048];
        ASSERT_EQ(substitute_text(full, source), 0);
        const std::size_t len = std::strlen(full);
        for (std::size_t size = 0; size <= len + 3; ++size) {
            std::vector<char> buf(size + 16, '#');
            const int r = substitute_text(buf.data(), size, source);
            for (std::size_t i = size; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], '#') << "size " << size << " wrote at " << i;
            if (size == 0) {
                EXPECT_EQ(r, -1);
                continue;
            }
            const std::string got(buf.data());
            EXPECT_EQ(got, std::string(full).substr(0, size - 1)) << size;
            EXPECT_EQ(r, size > len ? 0 : -1) << size;
        }
    }
}

TEST_F(SubstituteTest, CutValueStillTakesItsModifiers) {
    char buf[10];
    EXPECT_EQ(substitute_text(buf, "${f}:h"), -1);
    EXPECT_STREQ(buf, "C:\\UTIL");
}

// The number forms are written by hand; they must be exactly what the printf
// conversions give, over every int and a spread of longs and ptrs.
std::string formatted(const Value& v) {
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    const std::size_t n = format_value(buf, sizeof buf, v);
    EXPECT_EQ(std::strlen(buf), n);
    return buf;
}

std::string printed(const char* format, auto... args) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::vector<std::uint32_t> long_samples() {
    std::vector<std::uint32_t> samples = {0,          1,          9,          10,        0x7FFFFFFF,
                                          0x80000000, 0x80000001, 0xFFFFFFFF, 0xFFFFFFFE};
    for (std::uint64_t p = 1; p <= 0xFFFFFFFFu; p *= 10)
        for (const std::int64_t d : {-1, 0, 1})
            for (const int sign : {1, -1})
                samples.push_back(
                    static_cast<std::uint32_t>(sign * (static_cast<std::int64_t>(p) + d)));
    for (int shift = 0; shift < 32; ++shift)
        for (const std::uint32_t d : {0u, 1u, 0u - 1u})
            samples.push_back((1u << shift) + d);
    std::uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i)
        samples.push_back(x = x * 1664525u + 1013904223u);
    return samples;
}

TEST(FormatValue, IntFormsMatchPrintfForEveryValue) {
    for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
        // The high half of an int's cell means nothing.
        for (const std::uint32_t high : {0u, 0xABCD0000u}) {
            const std::uint32_t cell = high | n;
            ASSERT_EQ(formatted(Value{TYPE_INT, cell}),
                      printed("%d", static_cast<int>(static_cast<std::int16_t>(n))))
                << n;
            ASSERT_EQ(formatted(Value{TYPE_INT | TYPE_HEX, cell}), printed("%X", n)) << n;
        }
    }
}

TEST(FormatValue, LongAndPtrFormsMatchPrintf) {
    for (const std::uint32_t cell : long_samples()) {
        ASSERT_EQ(formatted(Value{TYPE_LONG, cell}),
                  printed("%ld", static_cast<long>(static_cast<std::int32_t>(cell))))
            << cell;
        ASSERT_EQ(formatted(Value{TYPE_LONG | TYPE_HEX, cell}),
                  printed("%lX", static_cast<unsigned long>(cell)))
            << cell;
        ASSERT_EQ(formatted(Value{TYPE_PTR, cell}), printed("%04X:%04X", cell >> 16, cell & 0xFFFF))
            << cell;
    }
}

// Cut forms are prefixes of the whole form, for every size.
TEST(FormatValue, CutFormsArePrefixes) {
    const Value values[] = {{TYPE_INT, 0x8000},
                            {TYPE_INT | TYPE_HEX, 0xFFFF},
                            {TYPE_LONG, 0x80000000},
                            {TYPE_LONG | TYPE_HEX, 0x1000000},
                            {TYPE_PTR, 0x0000000F}};
    for (const Value& v : values) {
        const std::string whole = formatted(v);
        for (std::size_t size = 1; size <= whole.size() + 2; ++size) {
            char buf[32];
            std::memset(buf, '#', sizeof buf);
            const std::size_t n = format_value(buf, size, v);
            EXPECT_EQ(std::string(buf), whole.substr(0, size - 1)) << whole << " " << size;
            EXPECT_EQ(n, std::min(whole.size(), size - 1));
            for (std::size_t i = size; i < sizeof buf; ++i)
                ASSERT_EQ(buf[i], '#') << whole << " " << size;
        }
    }
}

// Script lines are substituted into 2048 bytes: runs of plain text and
// values that end at, or cross, the last byte.
TEST_F(SubstituteTest, LinesAtTheBufferLimit) {
    set(("w " + std::string(40, 'w')).c_str());
    char buf[2048 + 8];
    for (std::size_t plain = 2000; plain <= 2050; ++plain) {
        for (const char* tail : {"", "${n}", "${w}", "${w}:5", "%w% x", "'q' $$"}) {
            const std::string source = std::string(plain, 'a') + tail;
            std::memset(buf, '#', sizeof buf);
            const int r = substitute_text(buf, 2048, source.c_str());
            // The whole result, from a buffer big enough for it.
            std::vector<char> big(8192);
            ASSERT_EQ(substitute_text(big.data(), big.size(), source.c_str()), 0);
            const std::string whole(big.data());
            EXPECT_EQ(std::string(buf), whole.substr(0, 2047)) << plain << tail;
            // A value cut before its modifiers shortened it still counts as cut.
            if (std::strchr(tail, ':') == nullptr || whole.size() > 2047) {
                EXPECT_EQ(r, whole.size() <= 2047 ? 0 : -1) << plain << tail;
            }
            for (std::size_t i = 2048; i < sizeof buf; ++i)
                ASSERT_EQ(buf[i], '#') << plain << tail;
        }
    }
}

// Names are looked up in place in the source: a name is its first word, cut
// at 79 characters, and recomputed names are still recomputed.
TEST_F(SubstituteTest, NamesAreLookedUpInPlace) {
    const std::string name79(79, 'q');
    set((name79 + " long").c_str());
    const std::string longer = name79 + "zzz";
    EXPECT_EQ(subst(("${" + name79 + "}|%" + name79 + "%|$" + name79).c_str()), "long|long|long");
    EXPECT_EQ(subst(("${" + longer + "}|$" + longer).c_str()), "long|long");
    EXPECT_EQ(subst("${n }|${ n x}|%\tn%|${}|%%|$N"), "5|5|5||%|5");
    set("secs x");
    set("Cwd x");
    char cwd[256];
    ASSERT_EQ(pc::dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_EQ(subst("%cwd%"), cwd);
    EXPECT_NE(subst("${SECS}"), "x");
    EXPECT_EQ(value(("secs")).type, TYPE_LONG);
}

} // namespace
