// Script lines parsed once: which lines are planned, and random scripts run
// as planned against the text path (the reference), with a fixed seed.
#include <random>

#include "fixture.h"
#include "plan_check.h"
#include "script/line_plan.h"

namespace script_test {
namespace {

using PlanTest = ScriptTest;

TEST_F(PlanTest, ShapesOfLines) {
    const struct {
        const char* line;
        script::PlanShape shape;
    } cases[] = {
        {"set i ${i} + 1", script::PLAN_SET},
        {"set i $i * 3 - ${n} / 2 mod 7", script::PLAN_SET},
        {"SET total 10h", script::PLAN_SET},
        {"if isless ${i} 1000000 goto top", script::PLAN_IF_GOTO},
        {"if not isequal $i 5 goto end", script::PLAN_IF_GOTO},
        {":top", script::PLAN_NOTHING},
        {": spaced label", script::PLAN_NOTHING},
        // Near misses run through the text path.
        {"set i type int 0", script::PLAN_TEXT},
        {"set i ${i} + 1 goto top", script::PLAN_TEXT},
        {"set i ${i}:3 + 1", script::PLAN_TEXT},
        {"set i ${i} % 2", script::PLAN_TEXT},
        {"set i '5'", script::PLAN_TEXT},
        {"set i 1F", script::PLAN_TEXT},
        {"set ${n} 5", script::PLAN_TEXT},
        {"set a [1] 5", script::PLAN_TEXT},
        {"set i ${i}${j}", script::PLAN_TEXT},
        {"set i ${i} +", script::PLAN_TEXT},
        {"if isless ${i} 10 then", script::PLAN_TEXT},
        {"if issame ${i} 10 goto top", script::PLAN_TEXT},
        {":top ${x}", script::PLAN_TEXT},
        {"display i", script::PLAN_TEXT},
    };
    for (const auto& c : cases) {
        script::LinePlan plan;
        script::plan_line(c.line, &plan);
        EXPECT_EQ(plan.shape, c.shape) << c.line;
    }
}

// Values whose text would change the line's words take the text path for
// that run: a str target, a str or hex reference, a reference to nothing.
TEST_F(PlanTest, ValuesThatChangeTheWordsTakeTheTextPath) {
    EXPECT_EQ(run_body({"set n type int 5", "set s 34", "set h type int type hex 10",
                        "set n ${n} + ${h}", "set m type int 1", "set m ${m} + ${nothing} 2",
                        "set t type int 0", "set t ${s} + 1", "set u ${n} + 1"}),
              0);
    EXPECT_EQ(var("n"), "15"); // ${h} is the text 10
    EXPECT_EQ(var("m"), "3");  // the missing value leaves "1 +  2"
    EXPECT_EQ(var("t"), "35");
    EXPECT_EQ(var("u"), "151"); // a new name is a str
    EXPECT_EQ(type_of("u"), values::TYPE_STR);
}

TEST_F(PlanTest, CountingLoopMatchesTheTextPath) {
    const std::vector<std::string> body = {"set i type long 0", ":top", "set i ${i} + 1",
                                           "if isless ${i} 1000 goto top"};
    EXPECT_EQ(plan_check::compare_runs(body, 100000), "");
}

TEST_F(PlanTest, RandomScriptsMatchTheTextPath) {
    struct Seeded : plan_check::Choices {
        std::mt19937 random{20261226};
        unsigned next(unsigned n) override { return static_cast<unsigned>(random() % n); }
    } choices;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<std::string> body = plan_check::script_body(choices);
        const std::string difference = plan_check::compare_runs(body);
        if (difference.empty()) continue;
        std::string script;
        for (const std::string& line : body)
            script += line + "\n";
        ADD_FAILURE() << difference << "\n" << script;
        break;
    }
}

} // namespace
} // namespace script_test
