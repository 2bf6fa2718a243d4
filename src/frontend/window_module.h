// The window presenter's module: what the program and the module
// (menu-window.so, which alone links SDL2) hand each other.
//
// The program loads the module only when the window is chosen, so a
// terminal run never loads SDL2 and the libraries under it. The module
// exports one factory (WINDOW_FACTORY_SYMBOL). The program passes it a host
// record: the version it was built for and the PC's entry points the window
// calls (keys, the mouse, the picture of a frame), so the module keeps no
// copy of the PC's state. The factory first checks the version (WINDOW_ABI
// and the program's version text), then builds the presenter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/picture.h"
#include "pc/presenter.h"

namespace frontend {

// Raised whenever WindowHost or the presenter interface changes.
constexpr int WINDOW_ABI = 2;
constexpr const char* WINDOW_MODULE_FILE = "menu-window.so";
constexpr const char* WINDOW_FACTORY_SYMBOL = "menu_window_presenter";

struct WindowHost {
    int abi;                     // WINDOW_ABI of the program
    const char* program_version; // MENU_VERSION of the program
    void (*keyboard_push)(std::uint16_t key_word);
    int (*keyboard_count)();
    void (*mouse_report)(int x, int y, int buttons);
    void (*mouse_attach)(int buttons);
    bool (*mouse_driver_present)();
    void (*picture_from_frame)(const pc::Frame& frame, Picture& out);
    std::uint32_t (*picture_argb)(int colour);
    int (*picture_colour)(std::uint32_t rgb);
};

// The factory: a window presenter (released with delete), or null with the
// reason in error (NUL-terminated, cut to error_size).
using WindowFactory = pc::Presenter* (*)(const WindowHost* host, char* error,
                                         std::size_t error_size);

// The host record of this program (the real PC's entry points).
const WindowHost& window_host();

// Where the module is looked for, in order: beside the program (a build
// tree), then the installed module folder (lib/menu-shell under the
// prefix): first as seen from the program's folder, then where it was
// installed.
std::vector<std::string> window_module_places();

// Results of load_window_presenter besides 0 (a window is open).
constexpr int WINDOW_NOT_INSTALLED = -1; // no module at any of the places
constexpr int WINDOW_UNUSABLE = -2;      // a module that cannot be loaded, or of another version
constexpr int WINDOW_NOT_OPENED = -3;    // loaded, but no window (no display, SDL failed)

// Loads the module from the first of places that exists and opens a window
// with it. 0 with *out set, or one of the results above with *error saying
// why (empty for WINDOW_NOT_INSTALLED). The module stays loaded while the
// presenter lives.
int load_window_presenter(std::span<const std::string> places, std::unique_ptr<pc::Presenter>* out,
                          std::string* error);

} // namespace frontend
