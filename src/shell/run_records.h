// The records of one run, one per layer, bottom up.
#pragma once

#include "base/base_state.h"
#include "gx/kit_state.h"
#include "menus/menus_state.h"
#include "pc/machine.h"
#include "screen/screen_state.h"
#include "script/script_state.h"
#include "shell/shell_state.h"
#include "text/text_state.h"
#include "values/values_state.h"

namespace shell {

struct RunRecords {
    text::TextState text;
    pc::Machine machine;
    base::BaseState base;
    gx::KitState kit;
    screen::ScreenState screen;
    values::ValuesState values;
    menus::MenusState menus;
    script::ScriptState script;
    ShellState shell;
};

} // namespace shell
