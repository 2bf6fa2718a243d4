// The cookbook's examples, taken from docs/cookbook.md as written (each
// after its "<!-- example: NAME -->" line), run headless with typed keys:
// each must check clean and do what the text says it does.
#include <functional>
#include <sstream>

#include "shell/checker.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

// The code block after the example's marker line, or "" when there is none.
std::string cookbook_example(const std::string& name) {
    std::ifstream in(std::string(MENU_SOURCE_DIR) + "/docs/cookbook.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t marker = doc.find("<!-- example: " + name + " -->");
    if (marker == std::string::npos) return "";
    const std::size_t open = doc.find("```\n", marker);
    const std::size_t close = doc.find("\n```", open + 4);
    if (open == std::string::npos || close == std::string::npos) return "";
    return doc.substr(open + 4, close - open - 4 + 1);
}

class CookbookTest : public MainTest {
  public:
    bool exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every screen the run showed, one after the other.
    std::string frames() { return read("trace.txt"); }

  protected:
    int run_example(const std::string& example, const std::string& keys, bool real_clock) {
        write("tasks.dat", example);
        frontend::HeadlessOptions o;
        // A child program's console passes keys on while it runs, a few steps
        // of the script at a time (the Esc keys after it too): idle steps
        // after the keys keep the Esc keys for the menu after the child.
        o.keys = keys;
        for (int i = 0; i < 200; ++i)
            o.keys += "{wait}";
        o.virtual_clock = !real_clock;
        o.esc_limit = 4;
        o.trace_path = (dir_ / "trace.txt").string();
        presenter_ = std::make_unique<frontend::HeadlessPresenter>(o);
        EXPECT_EQ(presenter_->load_keys(), 0);
        // Should the keys still run out: Esc for every wait, not the end of the process.
        presenter_->set_exhaustion_handler([](frontend::HeadlessPresenter&, void*) {}, nullptr);
        presenter_->install();
        test_args::Argv args({dos_path(dir_ / "menu"), "-f", "tasks.dat"});
        const int result = shell::menu_main(args.argc(), args.argv());
        presenter_.reset(); // writes the trace out
        return result;
    }
};

TEST_F(CookbookTest, EveryExampleWorksAsDescribed) {
    struct Case {
        const char* example;
        std::vector<std::pair<std::string, std::string>> files; // written first
        std::string keys;
        std::function<void(CookbookTest&)> check;
        bool real_clock = false; // a wait lets a child program print meanwhile
    };
    const Case cases[] = {
        {"pause",
         {},
         "{Enter}{wait 500}{Enter}{wait 200}",
         [](CookbookTest& t) {
             EXPECT_NE(t.frames().find("Press Enter to go back."), std::string::npos);
             EXPECT_NE(t.frames().find("Filesystem"), std::string::npos);
         },
         true},
        {"yesno",
         {{"old.log", "x"}},
         "{Enter}n{wait}",
         [](CookbookTest& t) {
             EXPECT_NE(t.frames().find("Delete old.log (y/n)?"), std::string::npos);
             EXPECT_TRUE(t.exists("old.log"));
         }},
        {"yesno",
         {{"old.log", "x"}},
         "{Enter}Y{wait}",
         [](CookbookTest& t) {
             EXPECT_FALSE(t.exists("old.log"));
             EXPECT_NE(t.frames().find("old.log deleted."), std::string::npos);
         }},
        {"field",
         {},
         "{Enter}Ann Lee{Enter}{wait}",
         [](CookbookTest& t) {
             EXPECT_NE(t.frames().find("  Your name: Ann Lee\n  Hello, Ann Lee!"),
                       std::string::npos);
         }},
        {"validate",
         {{"notes.txt", "n"}},
         "{Enter}nowhere{Enter}{wait}{Enter}",
         [](CookbookTest& t) {
             EXPECT_FALSE(t.exists("nowhere"));
             EXPECT_NE(t.frames().find("No such directory: nowhere"), std::string::npos);
         }},
        {"validate",
         {{"notes.txt", "n"}, {"safe/keep", ""}},
         "{Enter}safe{Enter}{wait}",
         [](CookbookTest& t) { EXPECT_EQ(t.read("safe/notes.txt"), "n"); }},
        {"execute",
         {{"notes.txt", "buy milk\nTODO call Bob\n"}},
         "{Enter}{wait}",
         [](CookbookTest& t) {
             EXPECT_NE(t.frames().find("There are open tasks in notes.txt"), std::string::npos);
         }},
        {"execute",
         {{"notes.txt", "buy milk\n"}},
         "{Enter}{wait}",
         [](CookbookTest& t) { EXPECT_NE(t.frames().find("No open tasks"), std::string::npos); }},
        {"ini",
         {{"app.ini", "[display]\ntheme=light\nsize=12\n"}},
         "{Enter}{wait}",
         [](CookbookTest& t) {
             EXPECT_EQ(t.read("app.ini"), "[display]\ntheme=dark\nsize=12\n");
             EXPECT_EQ(t.read("app.000"), "[display]\ntheme=light\nsize=12\n");
             EXPECT_EQ(t.frames().find("was not changed"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + " with " + c.keys);
        shell::reset_run_state();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const auto& [name, content] : c.files) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            write(name, content);
        }
        const std::string example = cookbook_example(c.example);
        ASSERT_FALSE(example.empty());
        write("tasks.dat", example);
        ASSERT_EQ(pc::dos_chdir(dos_path(dir_).c_str()), 0);
        EXPECT_EQ(shell::check_definition_file("tasks.dat"), std::vector<std::string>{});
        shell::reset_run_state();
        EXPECT_EQ(run_example(example, c.keys, c.real_clock), 0);
        EXPECT_TRUE(messages.empty()) << messages.front();
        messages.clear();
        c.check(*this);
    }
}

} // namespace
