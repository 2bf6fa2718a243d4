// Fuzzes the menu parser and menu drawing: the input's lines (normalised as
// the definition file reader does) follow a line "menu f"; the menu is built
// and laid out, drawn twice (the second over the first) and released. Scripts
// the menu word runscript starts run with a statement budget and without the
// commands that wait for keys, start programs or touch the host's files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/messages.h"
#include "fuzz_support.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_parser.h"
#include "shell/run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    shell::reset_run_state();
    base::set_message_box_presenter(fuzz_support::ignore_message);
    fuzz_support::start_guarded_run();
    std::string block = fuzz_support::definition_block("menu f", data, size);

    const char* blocks[] = {block.data()};
    menus::Menu menu{};
    if (menus::build_menu(1, blocks, "f", menu) == 0) {
        menus::draw_menu(menu);
        menus::draw_menu(menu); // a second opening over the first
    }
    menus::free_menu(menu);
    return 0;
}
