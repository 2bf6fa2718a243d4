// Fuzzes the menu parser and menu drawing: the input's lines (normalised as
// the definition file reader does) follow a line "menu f"; the menu is built
// and laid out, drawn twice (the second over the first) and released. Scripts
// the menu word runscript starts run with a statement budget and without the
// commands that wait for keys, start programs or touch the host's files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/messages.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_parser.h"
#include "script/script.h"
#include "shell/definition_files.h"
#include "shell/run_state.h"

namespace {

constexpr long STATEMENT_BUDGET = 5000;
long statements_left = 0;

bool guard(std::int16_t command) {
    switch (command) {
    case 0:  // getchar
    case 1:  // getstring
    case 5:  // runmenu
    case 6:  // runscript
    case 8:  // mkdir
    case 9:  // execute
    case 10: // sedit
    case 11: // interrupt
        return false;
    default: return --statements_left >= 0;
    }
}

void ignore_message(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    shell::reset_run_state();
    base::set_message_box_presenter(ignore_message);
    script::set_run_guard(guard);
    statements_left = STATEMENT_BUDGET;

    std::string block = "menu f";
    block.push_back('\0');
    std::string line;
    auto add_line = [&]() {
        line.push_back('\0');
        shell::normalise_line(line.data());
        if (line[0] != '\0') {
            block.append(line.c_str());
            block.push_back('\0');
        }
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            add_line();
        else if (c != '\0')
            line.push_back(c);
    }
    add_line();
    block.append(4, '\0');

    const char* blocks[] = {block.data()};
    menus::Menu menu{};
    if (menus::build_menu(1, blocks, "f", menu) == 0) {
        menus::draw_menu(menu);
        menus::draw_menu(menu); // a second opening over the first
    }
    menus::free_menu(menu);
    return 0;
}
