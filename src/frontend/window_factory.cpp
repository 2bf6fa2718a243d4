// The window module's one export: checks the program's version, then opens
// the window presenter (window_module.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/window.h"
#include "frontend/window_module.h"
#include "version.h"

extern "C" __attribute__((visibility("default"))) pc::Presenter*
menu_window_presenter(const frontend::WindowHost* host, char* error, std::size_t error_size) {
    if (error_size > 0) error[0] = '\0';
    // The version first: nothing else of a record of another layout is read.
    if (!host || host->abi != frontend::WINDOW_ABI ||
        std::strcmp(host->program_version, MENU_VERSION) != 0) {
        std::snprintf(error, error_size,
                      "the window module is version %s (window interface %d), the program %s (%d)",
                      MENU_VERSION, frontend::WINDOW_ABI,
                      host && host->abi == frontend::WINDOW_ABI ? host->program_version : "other",
                      host ? host->abi : 0);
        return nullptr;
    }
    std::string why;
    std::unique_ptr<frontend::WindowPresenter> window =
        frontend::make_window_presenter(*host, &why);
    if (!window) {
        std::snprintf(error, error_size, "%s", why.c_str());
        return nullptr;
    }
    return window.release();
}
