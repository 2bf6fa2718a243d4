// Run-time settings.
#include "base/settings.h"

#include <cstring>

#include "base/base_state.h"

namespace base {

Settings& settings() {
    return base_state().settings;
}

Settings default_settings() {
    Settings s;
    // Clearing every byte also leaves both path buffers as empty strings; only the three flags
    // below start at 1.
    std::memset(&s, 0, sizeof s);
    s.USEKEYBD = 1;
    s.copy_delay = 1;
    s.colour_display = 1;
    return s;
}

void settings_reset() {
    settings() = default_settings();
}

} // namespace base
