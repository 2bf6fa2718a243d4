// Key scripts: key words, waits, mouse steps and the errors of the parser.
#include "frontend/key_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/printers.h"

namespace {

using frontend::KeyStep;
using test_print::KeyWord;

// Checks the parser of key scripts by what it returns: the steps, the return code and the error
// text. Scripts of plain keys go through keys_of, which expects the parse to succeed and turns the
// steps into a flat list of key words to compare with a table. The tests of waits, mouse steps and
// errors call the parser directly, because they need the other fields of a step or a failing
// return.
std::vector<KeyWord> keys_of(const char* script) {
    std::vector<KeyStep> steps;
    std::string error;
    EXPECT_EQ(frontend::parse_key_script(script, steps, &error), 0) << script << ": " << error;
    std::vector<KeyWord> keys;
    // A wait or mouse step becomes 0xDEAD, a word no table row expects, so a stray step shows as a
    // mismatch instead of vanishing.
    for (const KeyStep& s : steps)
        keys.push_back(s.kind == KeyStep::KEY ? s.key : 0xDEAD);
    return keys;
}

TEST(KeyScript, KeysBecomeBiosKeyWords) {
    // The high byte is the scan code and the low byte the character: "a" is 0x1E61 and "A" 0x1E41,
    // while F1 has no character and gives 0x3B00. Line breaks in a script give no key, but a tab
    // gives Tab. "{{" stands for one brace, and a lone "}" for itself.
    struct {
        const char* script;
        std::vector<KeyWord> keys;
    } cases[] = {
        {"abc", {0x1E61, 0x3062, 0x2E63}},
        {"A 1!", {0x1E41, 0x3920, 0x0231, 0x0221}},
        {"{Enter}{Esc}{Tab}{Shift-Tab}{Backspace}", {0x1C0D, 0x011B, 0x0F09, 0x0F00, 0x0E08}},
        {"{F1}{f10}{F12}{Shift-F1}{Ctrl-F2}{Alt-F10}",
         {0x3B00, 0x4400, 0x8600, 0x5400, 0x5F00, 0x7100}},
        {"{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
         {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        {"{Alt-X}{alt-a}{Ctrl-C}{CTRL-z}{Alt-1}{Alt-0}{Shift-q}",
         {0x2D00, 0x1E00, 0x2E03, 0x2C1A, 0x7800, 0x8100, 0x1051}},
        {"{Ctrl-Left}{Ctrl-Enter}", {0x7300, 0x1C0A}},
        {"{Down*3}x", {0x5000, 0x5000, 0x5000, 0x2D78}},
        {"{key 3B00}{key 0}", {0x3B00, 0x0000}},
        {"{{}{LBrace}", {0x1A7B, 0x1B7D, 0x1A7B}},
        {"a\r\nb\tc", {0x1E61, 0x3062, 0x0F09, 0x2E63}},
        {"\xC3\xA9\xE2\x95\x94", {0x0082, 0x00C9}}, // e acute and a double box corner in CP437
        {"", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(keys_of(c.script), c.keys) << c.script;
}

TEST(KeyScript, WaitsAndMouseSteps) {
    std::vector<KeyStep> steps;
    ASSERT_EQ(
        frontend::parse_key_script(
            "{wait}{wait 500}{Click 6,12}{RClick}{Move 0,79}{Press 1,1}{Release}", steps, nullptr),
        0);
    // Seven items give nine steps, since each of the two clicks is a press and a release. The
    // check must stop the test on failure because steps is indexed up to 8 below.
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].kind, KeyStep::POLL);
    EXPECT_EQ(steps[1].kind, KeyStep::WAIT_MS);
    EXPECT_EQ(steps[1].ms, 500);
    // Scripts give row and column, steps give x and y at 8 units a cell: "6,12" becomes x 96, y
    // 48. RClick and Release name no place and stay at the last one.
    struct {
        int x, y, buttons;
    } mouse[] = {{96, 48, 1}, {96, 48, 0}, {96, 48, 2}, {96, 48, 0},
                 {632, 0, 0}, {8, 8, 1},   {8, 8, 0}};
    for (std::size_t i = 0; i < 7; ++i) {
        const KeyStep& s = steps[i + 2];
        EXPECT_EQ(s.kind, KeyStep::MOUSE) << i;
        EXPECT_EQ(s.x, mouse[i].x) << i;
        EXPECT_EQ(s.y, mouse[i].y) << i;
        EXPECT_EQ(s.buttons, mouse[i].buttons) << i;
    }
}

TEST(KeyScript, ErrorsNameTheOffendingText) {
    const char* bad[] = {"{Nope}",      "ab{Enter",     "{Down*0}",        "{Down*x}",
                         "{wait x}",    "{Click 30,1}", "{Ctrl-1}",        "{key 12345}",
                         "{Enter now}", "a\x01",        "{Alt-Ctrl-Shift}"};
    for (const char* script : bad) {
        std::vector<KeyStep> steps;
        std::string error;
        EXPECT_EQ(frontend::parse_key_script(script, steps, &error), -1) << script;
        EXPECT_NE(error.find("key script"), std::string::npos) << error;
    }
    std::vector<KeyStep> steps;
    std::string error;
    frontend::parse_key_script("ab{Frob}", steps, &error);
    EXPECT_NE(error.find("Frob"), std::string::npos) << error;
}

} // namespace
