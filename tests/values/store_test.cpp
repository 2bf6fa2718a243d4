// The variable store: names, the environment import, the recomputed names,
// ownership of texts and storage, and the number readers.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "pc/dos.h"
#include "values/substitute.h"
#include "values_fixture.h"

namespace {

using namespace values;
using values_test::messages;
using values_test::ValuesTest;

TEST_F(ValuesTest, NamesCompareAsWords) {
    set("Count type int 3");
    ASSERT_NE(lookup_variable("COUNT"), nullptr);
    EXPECT_EQ(lookup_variable("  count rest of line"), lookup_variable("Count"));
    EXPECT_EQ(lookup_variable("coun"), nullptr);
    EXPECT_EQ(lookup_variable("counts"), nullptr);
    set("COUNT 4");
    EXPECT_STREQ(find_variable("count")->name, "COUNT"); // the latest letter case
    EXPECT_EQ(variables_in_use(), 1u);
    EXPECT_EQ(lookup_variable(""), nullptr);
    EXPECT_EQ(store_variable("   ", Value{TYPE_INT, 1}), 0);
}

TEST_F(ValuesTest, LongNamesKeepTheirFirst79Characters) {
    const std::string long_name(100, 'x');
    set((long_name + " type int 5").c_str());
    EXPECT_EQ(std::string(find_variable(long_name.c_str())->name), std::string(79, 'x'));
    EXPECT_NE(lookup_variable(std::string(79, 'X').c_str()), nullptr);
    EXPECT_EQ(lookup_variable(std::string(78, 'x').c_str()), nullptr);
}

TEST_F(ValuesTest, EnvironmentIsImportedOnceUnderTheUpperCaseName) {
    ::setenv("MENU_VALUES_TEST", "from env", 1);
    const Value* v = lookup_variable("menu_values_test");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, TYPE_STR);
    EXPECT_STREQ(value_text(*v), "from env");
    EXPECT_STREQ(find_variable("menu_values_test")->name, "MENU_VALUES_TEST");
    set("menu_values_test changed");
    EXPECT_STREQ(std::getenv("MENU_VALUES_TEST"), "from env");
    EXPECT_EQ(text_of("MENU_VALUES_TEST"), "changed");
    ::unsetenv("MENU_VALUES_TEST");
    EXPECT_EQ(lookup_variable("menu_values_unset_name"), nullptr);
}

TEST_F(ValuesTest, RecomputedNames) {
    set("date x");
    set("Time x");
    set("cwd x");
    set("secs x");
    const pc::DosDate d = pc::dos_get_date();
    char want[32];
    std::snprintf(want, sizeof want, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    EXPECT_STREQ(value_text(*lookup_variable("DATE")), want);
    EXPECT_EQ(std::string(value_text(*lookup_variable("date"))).size(), 8u);

    const pc::DosTime t0 = pc::dos_get_time();
    const Value* secs = lookup_variable("secs");
    const pc::DosTime t1 = pc::dos_get_time();
    ASSERT_EQ(secs->type, TYPE_LONG);
    const auto s = static_cast<std::int32_t>(secs->cell);
    const std::int32_t lo = (t0.hour * 60 + t0.minute) * 60 + t0.second;
    const std::int32_t hi = (t1.hour * 60 + t1.minute) * 60 + t1.second;
    EXPECT_TRUE(s == lo || s == hi) << s;

    const std::string time = value_text(*lookup_variable("time"));
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(std::atoi(time.substr(0, 2).c_str()), t1.hour);

    char cwd[256];
    ASSERT_EQ(pc::dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(value_text(*lookup_variable("cwd")), cwd);
    // Every lookup recomputes, not only the first: a change of directory in
    // between shows at the next lookup and in the next substitution.
    ASSERT_EQ(pc::dos_chdir("\\"), 0);
    char root[256];
    ASSERT_EQ(pc::dos_getcwd(root, sizeof root), 0);
    EXPECT_STREQ(value_text(*lookup_variable("CWD")), root);
    char line[300];
    substitute_text(line, "[%cwd%]");
    EXPECT_EQ(std::string(line), std::string("[") + root + "]");
    ASSERT_EQ(pc::dos_chdir(cwd), 0);
    EXPECT_STREQ(value_text(*lookup_variable("cwd")), cwd);
    // Recomputing replaces the text: no block is left behind.
    const std::size_t blocks = pc::heap_blocks_in_use();
    for (int i = 0; i < 10; ++i)
        lookup_variable("date");
    EXPECT_EQ(pc::heap_blocks_in_use(), blocks);
}

TEST_F(ValuesTest, StoreReleasesWhatItReplaces) {
    set("s hello");
    set("a type long array 4");
    EXPECT_EQ(pc::heap_blocks_in_use(), baseline_blocks_ + 2);
    set("s type int 5");
    set("a world");
    EXPECT_EQ(pc::heap_blocks_in_use(), baseline_blocks_ + 1);
    remove_variable("a");
    remove_variable("nosuch");
    EXPECT_EQ(pc::heap_blocks_in_use(), baseline_blocks_);
    EXPECT_EQ(find_variable("a"), nullptr);
    EXPECT_EQ(int_of("s"), 5);
    set("t abc");
    set("u type int array 9");
    free_all_variables();
    EXPECT_EQ(variables_in_use(), 0u);
    EXPECT_EQ(pc::heap_blocks_in_use(), baseline_blocks_);
}

// The index must keep finding every name through any mix of stores and
// removals (removal moves entries of a probe run back).
TEST_F(ValuesTest, StoreAgreesWithAModelUnderChurn) {
    std::map<std::string, std::uint16_t> model;
    std::mt19937 rng(7);
    char name[16];
    for (int step = 0; step < 40000; ++step) {
        std::snprintf(name, sizeof name, "n%u", static_cast<unsigned>(rng() % 3000));
        if (rng() % 3 == 0) {
            remove_variable(name);
            model.erase(name);
        } else {
            const auto v = static_cast<std::uint16_t>(rng());
            ASSERT_EQ(store_variable(name, Value{TYPE_INT, v}), 1);
            model[name] = v;
        }
    }
    EXPECT_EQ(variables_in_use(), model.size());
    for (unsigned i = 0; i < 3000; ++i) {
        std::snprintf(name, sizeof name, "N%u", i);
        const std::string key = std::string("n").append(std::to_string(i));
        const Variable* v = find_variable(name);
        if (model.count(key)) {
            ASSERT_NE(v, nullptr) << key;
            EXPECT_EQ(v->value.cell, model[key]);
        } else {
            EXPECT_EQ(v, nullptr) << key;
        }
    }
}

struct NumberCase {
    const char* text;
    std::int32_t value;
    int used; // characters consumed
};

// A store through what a lookup found goes to that record while it is still
// the name's, and looks the name up again once any record was freed.
TEST_F(ValuesTest, StoreThroughALookupsRecord) {
    set("a type int 1");
    char name[] = "A";
    VariableRef ref;
    ASSERT_NE(lookup_variable(name, &ref), nullptr);
    ASSERT_EQ(store_variable(name, Value{TYPE_INT, 2}, 0, ref), 1);
    EXPECT_EQ(int_of("a"), 2);
    EXPECT_STREQ(find_variable("a")->name, "A"); // the record takes the latest case

    // The record is freed and taken by another name: the store must not touch it.
    remove_variable("a");
    set("b type int 7");
    ASSERT_EQ(store_variable(name, Value{TYPE_INT, 3}, 0, ref), 1);
    EXPECT_EQ(int_of("a"), 3);
    EXPECT_EQ(int_of("b"), 7);
    EXPECT_EQ(variables_in_use(), 2u);

    // Another name text, a stale record after free_all_variables, no record at all.
    ASSERT_NE(lookup_variable(name, &ref), nullptr);
    char other[] = "b";
    ASSERT_EQ(store_variable(other, Value{TYPE_INT, 8}, 0, ref), 1);
    EXPECT_EQ(int_of("a"), 3);
    EXPECT_EQ(int_of("b"), 8);
    free_all_variables();
    ASSERT_EQ(store_variable(other, Value{TYPE_INT, 9}, 0, ref), 1);
    EXPECT_EQ(int_of("b"), 9);
    EXPECT_EQ(variables_in_use(), 1u);
    EXPECT_EQ(lookup_variable(name, &ref), nullptr);
    EXPECT_EQ(ref.slot, -1);
}

// An imported name is stored under its upper-case form; a store through the
// lookup of the lower-case text still finds that record.
TEST_F(ValuesTest, StoreThroughTheLookupOfAnImportedName) {
    ::setenv("MENU_VALUES_REF", "x", 1);
    char name[] = "menu_values_ref";
    VariableRef ref;
    ASSERT_NE(lookup_variable(name, &ref), nullptr);
    ::unsetenv("MENU_VALUES_REF");
    ASSERT_EQ(store_variable(name, Value{TYPE_LONG, 5}, 0, ref), 1);
    EXPECT_EQ(variables_in_use(), 1u);
    EXPECT_EQ(long_of("MENU_VALUES_REF"), 5);
}

TEST(NumberReaders, ParseNumber) {
    const NumberCase cases[] = {
        {"10", 10, 2},    {"10h", 16, 3},
        {"1Fh", 31, 3},   {"ffh", 255, 3},
        {"-10h", -16, 4}, {"1F", 1, 1},
        {"abc", 0, 0},    {"10H", 10, 2},
        {"-5 x", -5, 2},  {"-", 0, 1},
        {"", 0, 0},       {"4294967297", 1, 10},
        {"-0", 0, 2},     {"7fffffffh", INT32_MAX, 9},
    };
    for (const NumberCase& c : cases) {
        std::int32_t n = 0;
        const char* end = values::parse_number(c.text, &n);
        EXPECT_EQ(n, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
}

// parse_number is the decimal or the hexadecimal reader, chosen by an 'h'
// after the hexadecimal digits; both build on what the target holds.
TEST(NumberReaders, ParseNumberChoosesAReader) {
    const char* texts[] = {"12", "12h", "12a",  "12ah", "12aH",  "-12",  "-12h",       "-", "-h",
                           "h",  "9fz", "0x1F", "00",   "AbCdh", "12 h", "4294967296", ""};
    for (const char* text : texts) {
        for (const std::int32_t start : {0, 5, -7}) {
            const char* q = text + (*text == '-');
            while (std::isxdigit(static_cast<unsigned char>(*q)))
                ++q;
            std::int32_t want = start;
            const char* want_end =
                *q == 'h' ? values::parse_hex(text, &want) : values::parse_decimal(text, &want);
            std::int32_t n = start;
            EXPECT_EQ(values::parse_number(text, &n), want_end) << text;
            EXPECT_EQ(n, want) << text << " from " << start;
        }
    }
}

TEST(NumberReaders, DecimalAndHex) {
    const NumberCase decimal[] = {{"12ab", 12, 2}, {"-3", -3, 2}, {" 5", 0, 0}};
    for (const NumberCase& c : decimal) {
        std::int32_t n = 0;
        EXPECT_EQ(values::parse_decimal(c.text, &n) - c.text, c.used) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
    }
    const NumberCase hex[] = {{"ff", 255, 2}, {"FFh", 255, 3},     {"-a", -10, 2},
                              {"1fH", 31, 2}, {"ffffffff", -1, 8}, {"g", 0, 0}};
    for (const NumberCase& c : hex) {
        std::int32_t n = 0;
        EXPECT_EQ(values::parse_hex(c.text, &n) - c.text, c.used) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
    }
}

TEST_F(ValuesTest, MakeStrValueCopiesOneWord) {
    Value v{};
    const char* text = "\"two words\" next";
    const char* end = make_str_value(text, &v);
    EXPECT_EQ(v.type, TYPE_STR);
    EXPECT_STREQ(value_text(v), "two words");
    EXPECT_STREQ(end, " next");
    EXPECT_GE(pc::heap_block_size(v.cell), 11u);
    release_value(&v);
    EXPECT_EQ(v.cell, 0u);
}

} // namespace
