// Timer of the virtual PC: the BIOS tick count, about 18.2 ticks a second
// since local midnight, kept at 0040:006C with the midnight flag at 0040:0070.
//
// The clock is a seam: by default the host's local time and a real sleep;
// a presenter or a test may install a clock of its own (a virtual clock
// whose sleep only advances it).
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint32_t TICKS_PER_DAY = 0x1800B0;
// Milliseconds of one tick (65536 / 1193180 s), rounded up.
constexpr int TICK_MS = 55;

struct Clock {
    // Milliseconds since local midnight, 0 to 86399999.
    std::int64_t (*now_ms)(void* context);
    // Sleeps about ms milliseconds (a virtual clock advances instead).
    void (*sleep_ms)(void* context, int ms);
    void* context;
};

// The host's local time and a real sleep.
Clock host_clock();
// Installs a clock; nullptr functions mean the host clock.
void timer_set_clock(const Clock& clock);
void timer_use_host_clock();
// The clock in use.
Clock timer_clock();

// Milliseconds for measuring how long something took: with the host clock a
// monotonic clock (a change of the time of day does not move it), with an
// installed clock that clock (which may go round at midnight).
std::int64_t timer_elapsed_ms();

// The tick count now (updates 0040:006C, and the midnight flag when the
// count went round since the last reading).
std::uint32_t timer_ticks();
// The midnight flag, cleared by reading it (int 1Ah AH=00h AL).
std::uint8_t timer_take_midnight_flag();
// Sleeps until the tick count has changed, or at most one tick.
void timer_sleep_tick();
// Sleeps about ms milliseconds through the clock.
void timer_sleep_ms(int ms);

// Host clock, last reading and midnight flag forgotten.
void timer_reset();

} // namespace pc
