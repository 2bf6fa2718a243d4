// Waiting on the BIOS timer: counts ticks read through int 1Ah, sleeping a tick at a time.
#include "screen/ticks.h"

#include "pc/interrupts.h"
#include "pc/timer.h"

namespace screen {

namespace {

std::uint32_t read_ticks() {
    pc::Registers r{};
    r.set_ah(0x00);
    pc::int86(0x1A, r);
    return static_cast<std::uint32_t>(r.cx) << 16 | r.dx;
}

} // namespace

void wait_ticks(std::int16_t n) {
    if (n <= 0) return;
    std::uint32_t start = read_ticks();
    for (;;) {
        std::int32_t elapsed = static_cast<std::int32_t>(read_ticks() - start);
        // The count starts again from 0 at midnight: count the day's ticks in.
        if (elapsed < 0) elapsed += static_cast<std::int32_t>(pc::TICKS_PER_DAY);
        if (elapsed >= n) return;
        pc::timer_sleep_tick();
    }
}

} // namespace screen
