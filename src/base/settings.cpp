// Run-time settings.
#include "base/settings.h"

#include <cstring>

#include "pc/reset_registry.h"

namespace base {

namespace {
Settings current;
} // namespace

Settings& settings() {
    return current;
}

void settings_reset() {
    // Fields not set below become zero, including ones added later; clearing by bytes requires
    // Settings to stay trivially copyable, so give it no std::string member.
    std::memset(&current, 0, sizeof current);
    current.USEKEYBD = 1;
    current.copy_delay = 1;
    current.colour_display = 1;
}

namespace {

[[maybe_unused]] const bool reset_registered =
    pc::register_reset(pc::RESET_MODULES, 20, "settings", settings_reset);

} // namespace

} // namespace base
