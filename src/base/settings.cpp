// Run-time settings.
#include "base/settings.h"

#include <cstring>

namespace base {

namespace {
Settings current;
} // namespace

Settings& settings() {
    return current;
}

void settings_reset() {
    std::memset(&current, 0, sizeof current);
    current.USEKEYBD = 1;
    current.copy_delay = 1;
    current.colour_display = 1;
}

} // namespace base
