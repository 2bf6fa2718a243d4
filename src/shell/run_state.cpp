// The run state: one reset for every module of the program.
#include "shell/run_state.h"

#include "base/messages.h"
#include "base/settings.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "pc/exec.h"
#include "pc/pc.h"
#include "screen/pages.h"
#include "screen/text_screen.h"
#include "script/execute.h"
#include "script/script.h"
#include "shell/definition_files.h"
#include "shell/main.h"
#include "shell/message_box.h"
#include "text/pattern.h"
#include "values/variables.h"

namespace shell {

namespace {

// What lives in the virtual PC's heap goes first, while the heap holds it.
void release_modules() {
    menus::menu_draw_reset();
    menus::menus_reset();
    script::script_reset();
    values::values_reset();
    definition_files_reset();
    screen::pages_reset();
    screen::text_screen_reset();
}

} // namespace

void reset_run_state() {
    release_modules();
    pc::pc_reset();
    pc::exec_reset();
    text::pattern_reset();
    base::settings_reset();
    main_reset();
    script::execute_reset();
    install_message_box();
    script::install();
}

RunState::RunState() {
    reset_run_state();
}

RunState::~RunState() {
    release_modules();
    base::set_message_box_presenter(nullptr);
}

} // namespace shell
