// Waiting on the BIOS timer.
#pragma once

#include <cstdint>

namespace screen {

// Returns after n ticks of the BIOS timer (about 18.2 a second); n <= 0
// returns at once. A wait across midnight still ends.
void wait_ticks(std::int16_t n);

} // namespace screen
