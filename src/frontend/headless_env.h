// Set-up of the headless presenter from environment variables (see
// docs/headless.md): MENU_HEADLESS_KEYS or MENU_HEADLESS_KEYS_FILE select it.
#pragma once

#include <memory>
#include <string>

#include "frontend/headless.h"

namespace frontend {

// True when the environment asks for the headless presenter
// (MENU_HEADLESS_KEYS or MENU_HEADLESS_KEYS_FILE is set).
bool headless_requested();
// A presenter configured from the environment (not yet installed), or null:
// with an empty *error when headless is not requested, with the reason when
// the settings are wrong (unreadable key file, bad script, bad number).
std::unique_ptr<HeadlessPresenter> make_headless_from_environment(std::string* error);

} // namespace frontend
