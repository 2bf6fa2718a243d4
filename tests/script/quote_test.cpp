// ${NAME}:q in script lines: the value is one word for the reader that takes
// it (set, if, execute, sedit), and a variable set from it holds the value
// itself. A value that needs quotes and holds a double quote can be no word
// of the language: the line is reported and runs nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "script/system_commands.h"

namespace script_test {
namespace {

using QuoteTest = ScriptTest;

const char* const VALUES[] = {
    "plain", "a b",         "it's",     "say \"hi\"", "x\"y",    "\"lead",
    "$HOME", "`echo x`",    "a;b",      "line\nnext", "",        "  padded  ",
    "\t",    "%PATH% ${x}", "'quoted'", "-n",         "a b ; c", "then",
};

// Whether the language's reader can take the value as one word.
bool one_word(const std::string& v) {
    const bool needs_quotes =
        v.empty() || v[0] == '"' || v.find_first_of(" \t\n\v\f\r") != std::string::npos;
    return !needs_quotes || v.find('"') == std::string::npos;
}

// The value as a variable, taken from the environment afresh.
void set_value(const char* v) {
    ::setenv("MENU_Q_TEST", v, 1);
    values::remove_variable("MENU_Q_TEST");
}

std::string sedit_command;
struct RecordSedit : script::SeditEntry {
    int run(const char* command) override {
        sedit_command = command;
        return 0;
    }
};

// The words of a sedit command as the editor splits them.
std::vector<std::string> sedit_words(const std::string& command) {
    std::vector<std::string> words;
    std::size_t p = 0;
    for (;;) {
        p = command.find_first_not_of(" \t\n\v\f\r", p);
        if (p == std::string::npos) break;
        std::size_t end;
        if (command[p] == '"') {
            end = command.find('"', p + 1);
            words.push_back(command.substr(p + 1, end == std::string::npos ? end : end - p - 1));
            p = end == std::string::npos ? command.size() : end + 1;
        } else {
            end = command.find_first_of(" \t\n\v\f\r", p);
            words.push_back(command.substr(p, end == std::string::npos ? end : end - p));
            p = end == std::string::npos ? command.size() : end;
        }
    }
    return words;
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(QuoteTest, OneWordForEveryReader) {
    ::unsetenv("COMSPEC");
    RecordSedit record_sedit;
    script::set_sedit_entry(&record_sedit);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("menu_quote_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string dump = (dir / "dump.sh").string();
    const std::string out = (dir / "out").string();
    std::ofstream(dump) << "printf %s \"$1\" > \"$2\"; printf %s \"$#\" > \"$2.n\"\n";
    const std::string execute_line = "execute sh " + dump + " ${menu_q_test}:q " + out;
    for (const char* v : VALUES) {
        SCOPED_TRACE(testing::PrintToString(std::string(v)));
        set_value(v);
        shown_messages().clear();
        std::filesystem::remove(out);
        for (const char* name : {"x", "after", "same"})
            values::remove_variable(name);
        ASSERT_EQ(run_body({"set x ${menu_q_test}:q set after 1",
                            "if issame ${menu_q_test}:q ${x}:q set same 1",
                            "sedit app.ini section key ${menu_q_test}:q", execute_line.c_str()}),
                  0);
        if (!one_word(v)) {
            // Each line holding the value is reported and runs nothing.
            EXPECT_EQ(var("x"), "<unset>");
            EXPECT_EQ(var("after"), "<unset>");
            EXPECT_EQ(messages().size(), 4u);
            if (!messages().empty()) {
                EXPECT_EQ(messages()[0].rfind("error: value can not be one word: ", 0), 0u);
            }
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(var("x"), v);
        EXPECT_EQ(var("after"), "1");
        EXPECT_EQ(var("same"), "1");
        const std::vector<std::string> words = sedit_words(sedit_command);
        ASSERT_EQ(words.size(), 5u) << sedit_command;
        EXPECT_EQ(words[4], v);
        EXPECT_EQ(file_text(out), v);
        EXPECT_EQ(file_text(out + ".n"), "2");
    }
    ::unsetenv("MENU_Q_TEST");
    script::set_sedit_entry(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace script_test
