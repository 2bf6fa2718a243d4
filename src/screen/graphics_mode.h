// Graphics-mode resources of the screen: the text pages kept in host memory
// while the graphics screen shows them.
#pragma once

#include <cstdint>

namespace screen {

// Whether this build can show the graphics screen (it has no graphics kit or
// window presenter yet).
bool graphics_available();
// Graphics-mode set-up and teardown: 0 or an exit code 5-9.
int graphics_setup();
void graphics_teardown();

// The shadow text pages of graphics mode (null outside it; page 1 only with USEPAGE1).
std::uint8_t* graphics_text_page0();
std::uint8_t* graphics_text_page1();

} // namespace screen
