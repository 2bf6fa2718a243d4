// Run-time settings: the eight flags of the defaults block and the run values.
// One set for the whole run, read directly by every subsystem.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace base {

struct Settings {
    std::int16_t DEBUG;
    std::int16_t USEKEYBD;
    std::int16_t USEMOUSE;
    std::int16_t USEQUEUE;
    std::int16_t USEINT10;
    std::int16_t USEPAGE1;
    std::int16_t GRAPHICS;
    std::int16_t WINDOWOK;
    std::int16_t copy_delay;
    std::int16_t colour_display;
    std::int16_t nesting_depth;
    std::int16_t file_option_given;
    char start_directory[pc::PATH_SIZE];
    char edit_mark_format[pc::PATH_SIZE];
};

Settings& settings();
// The settings before the first invocation (all zero, copy_delay 1, colour display).
Settings default_settings();
// Back to the state before the first invocation (all zero, copy_delay 1, colour display).
void settings_reset();

} // namespace base
