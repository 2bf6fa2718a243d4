// Which presenter shows an interactive run: the window or the terminal.
//
// MENU_PRESENTER names one ("window", "terminal"; "headless" is taken by the
// headless set-up, headless_env.h). Without it the choice is made at the
// first frame: the window when the frame is graphics mode (or no terminal is
// attached) and a display is there (display_available()), else the terminal.
// The window is loaded from its module (window_module.h) only when it is
// chosen. A window that cannot be opened gives one line on standard error
// and the terminal instead; so does a missing module: "the window presenter
// is not installed: install menu-shell-window; using the terminal".
#pragma once

#include <memory>
#include <span>
#include <string>

#include "pc/presenter.h"

namespace frontend {

enum class PresenterKind { AUTOMATIC, WINDOW, TERMINAL, HEADLESS };

// The kind MENU_PRESENTER's text names (null or empty: AUTOMATIC); -1 for an
// unknown name.
int presenter_kind_from(const char* setting, PresenterKind* kind);

// The presenter for an interactive run, or null: with *error set when
// MENU_PRESENTER is wrong, with *error empty when there is neither a terminal
// nor a display (*why_no_terminal then says why there is no terminal).
// window_places: where the window module is looked for (empty: the
// program's places, window_module_places()).
std::unique_ptr<pc::Presenter>
make_interactive_presenter(std::string* error, std::string* why_no_terminal = nullptr,
                           std::span<const std::string> window_places = {});

} // namespace frontend
