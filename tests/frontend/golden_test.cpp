// Golden pictures: whole program runs in-process with the headless presenter,
// their final screens compared pixel for pixel with the PNGs in tests/golden.
// A difference names the first pixel; MENU_UPDATE_GOLDEN=1 writes the
// pictures of this run instead (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "frontend/graphics_cells.h"
#include "frontend/headless.h"
#include "frontend/picture.h"
#include "pc/pc.h"
#include "pc/presenter.h"
#include "shell/main.h"
#include "shell/run_state.h"
#include "text/cp437.h"

#include "../support/program_args.h"

namespace {

const char* const GOLDEN_DEFINITIONS =
    R"(menu main name " Golden " at 3,10 dims 13,40 border double shadow background blue textcolor btwhite
text "Frames, shadows and titles" at 1,2 textcolor yellow
item "&First item" at 3,2 return 1
item "&Second item" return 2
item "&Message box" script broken
separator -
item "Sub &menu" menu sub
box at 9,2 dims 3,30 border single textcolor ltcyan

menu sub name " Sub " at 8,30 dims 8,30 border single shadow background cyan textcolor black
item "&Alpha" return 1
item "&Beta" return 2

script broken
nosuchcommand here
)";

struct GoldenCase {
    const char* name; // tests/golden/<name>.png
    const char* keys; // the screen when they have run out is the picture
    const char* option;
};

const GoldenCase GOLDEN_CASES[] = {
    {"text-menu-highlight", "{Down}", nullptr},
    {"text-submenu", "{Down*3}{Enter}{Down}", nullptr},
    {"text-message-box", "{Down*2}{Enter}", nullptr},
    {"graphics-menu-highlight", "{Down}", "-g"},
    {"graphics-submenu", "{Down*3}{Enter}{Down}", "-g"},
    {"graphics-message-box", "{Down*2}{Enter}", "-g"},
    {"graphics-pointer", "{Move 12,30}", "-g"},
};

struct Capture {
    frontend::Picture picture;
    bool taken = false;
};

void take_picture(frontend::HeadlessPresenter& h, void* context) {
    auto* c = static_cast<Capture*>(context);
    if (c->taken) return;
    h.picture(c->picture);
    c->taken = true;
    h.set_keys("{Esc*20}"); // then the run ends as a user would end it
}

class Golden : public ::testing::TestWithParam<GoldenCase> {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("golden_" + std::to_string(::getpid()) + "_" + GetParam().name);
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "menu.dat") << GOLDEN_DEFINITIONS;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        pc::presenter_reset();
    }
    // Runs the program until the keys have run out and takes the screen then.
    Capture run(const GoldenCase& c) {
        Capture capture;
        shell::RunState state;
        frontend::HeadlessOptions o;
        o.keys = c.keys;
        o.esc_limit = 0;
        frontend::HeadlessPresenter h(o);
        EXPECT_EQ(h.load_keys(), 0) << h.error();
        h.set_exhaustion_handler(take_picture, &capture);
        h.install();
        std::vector<std::string> words = {test_args::dos_path(dir_ / "menu")};
        if (c.option) words.emplace_back(c.option);
        test_args::Argv args(std::move(words));
        shell::menu_main(args.argc(), args.argv());
        return capture;
    }
    std::filesystem::path dir_;
};

TEST_P(Golden, FinalScreenIsThePicture) {
    const GoldenCase& c = GetParam();
    Capture got = run(c);
    ASSERT_TRUE(got.taken);
    std::string path = std::string(MENU_SOURCE_DIR) + "/tests/golden/" + c.name + ".png";
    std::string error;
    const char* update = std::getenv("MENU_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_EQ(frontend::write_png(path.c_str(), got.picture, &error), 0) << error;
        return;
    }
    frontend::Picture want;
    ASSERT_EQ(frontend::read_png(path.c_str(), want, &error), 0)
        << error << " (MENU_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(frontend::picture_difference(got.picture, want), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, Golden, ::testing::ValuesIn(GOLDEN_CASES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == '-') ch = '_';
    return n;
});

// The cell picture a terminal without pixels shows of the demo's "Look and
// feel" screen in graphics mode, compared with tests/golden/<name>.txt: the
// text "kept" inside the blank frame reads as text, the double frame in the
// double forms and the single (dashed) one in the single forms. Only the
// menu's own rectangle is compared (the main menu's clock moves).
struct CellCapture {
    std::string cells;
    bool taken = false;
};

void take_cells(frontend::HeadlessPresenter& h, void* context) {
    auto* c = static_cast<CellCapture*>(context);
    if (c->taken) return;
    const pc::Frame f = pc::current_frame();
    frontend::CellPage page;
    if (f.pixels) frontend::graphics_cells(f, page);
    for (int r = 3; r <= 22; ++r) {
        std::string line;
        for (int col = 17; col <= 63; ++col) {
            char utf8[4];
            std::size_t n = text::cp437_to_utf8(
                static_cast<unsigned char>(page[static_cast<std::size_t>(r * 80 + col)]), utf8);
            line.append(utf8, n);
        }
        c->cells += line + "\n";
    }
    c->taken = true;
    h.set_keys("{Esc*20}");
}

TEST(GoldenCells, LookAndFeelInGraphicsMode) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("golden_cells_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(MENU_SOURCE_DIR) + "/examples/demo.dat",
                               dir / "menu.dat", std::filesystem::copy_options::overwrite_existing);
    CellCapture capture;
    {
        shell::RunState state;
        frontend::HeadlessOptions o;
        o.keys = "l";
        o.esc_limit = 0;
        frontend::HeadlessPresenter h(o);
        ASSERT_EQ(h.load_keys(), 0) << h.error();
        h.set_exhaustion_handler(take_cells, &capture);
        h.install();
        test_args::Argv args({test_args::dos_path(dir / "menu"), "-g"});
        shell::menu_main(args.argc(), args.argv());
        pc::presenter_reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_TRUE(capture.taken);
    const std::string path =
        std::string(MENU_SOURCE_DIR) + "/tests/golden/graphics-look-and-feel-cells.txt";
    const char* update = std::getenv("MENU_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path) << capture.cells;
        return;
    }
    std::ifstream in(path);
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(capture.cells, want) << "(MENU_UPDATE_GOLDEN=1 writes " << path << ")";
    EXPECT_NE(capture.cells.find("kept"), std::string::npos);
}

} // namespace
