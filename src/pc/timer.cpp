// BIOS tick count from the host clock (or an installed one).
#include "pc/timer.h"

#include <ctime>
#include <time.h>

#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {

namespace {

constexpr FarPtr TICK_COUNT = far_ptr(0x0040, 0x006C);
constexpr FarPtr MIDNIGHT_FLAG = far_ptr(0x0040, 0x0070);
constexpr std::int64_t MS_PER_DAY = 86400000;

// Works from the host's local time, so the tick count starts at zero at local midnight, not at UTC
// midnight.
std::int64_t host_now_ms(void*) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t secs = ts.tv_sec;
    std::tm local{};
    localtime_r(&secs, &local);
    std::int64_t ms =
        (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
            1000 +
        ts.tv_nsec / 1000000;
    // A leap second can make tm_sec 60: 23:59:60 gives 86400000 ms, which wraps to 0 and stays in
    // the range Clock promises.
    return ms % MS_PER_DAY;
}

void host_sleep_ms(void*, int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep writes the time still to go back into ts, so the loop
    // sleeps the remainder and not the whole span again.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

TimerState& tick_clock() {
    return machine().timer;
}

// Ticks of a time of day: ms * 1193180 / 65536 / 1000.
std::uint32_t ticks_of(std::int64_t ms) {
    if (ms < 0) ms = 0;
    ms %= MS_PER_DAY;
    // 54 ms gives 0 and 55 ms gives 1. The product needs 64 bits, as it passes 10^14 late in the
    // day.
    std::uint32_t t = static_cast<std::uint32_t>(ms * 1193180 / 65536000);
    // The last two milliseconds of the day work out to 1573040, which is TICKS_PER_DAY itself, so
    // they are held at 1573039.
    return t >= TICKS_PER_DAY ? TICKS_PER_DAY - 1 : t;
}

} // namespace

Clock host_clock() {
    return Clock{host_now_ms, host_sleep_ms, nullptr};
}

void timer_set_clock(const Clock& clock) {
    tick_clock().clock.now_ms = clock.now_ms ? clock.now_ms : host_now_ms;
    tick_clock().clock.sleep_ms = clock.sleep_ms ? clock.sleep_ms : host_sleep_ms;
    tick_clock().clock.context = clock.context;
    // The new clock may stand earlier than the old one; without a last reading, the next
    // timer_ticks does not take that for midnight.
    tick_clock().have_last = false;
}

Clock timer_clock() {
    return tick_clock().clock;
}

std::int64_t timer_elapsed_ms() {
    // timer_set_clock stores host_now_ms in place of a null function, so this comparison also
    // recognises the host clock after timer_use_host_clock.
    if (tick_clock().clock.now_ms == host_now_ms) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    return tick_clock().clock.now_ms(tick_clock().clock.context);
}

void timer_use_host_clock() {
    timer_set_clock(Clock{nullptr, nullptr, nullptr});
}

std::uint32_t timer_ticks() {
    std::uint32_t t = ticks_of(tick_clock().clock.now_ms(tick_clock().clock.context));
    // Midnight is noticed at a reading, when the count is lower than last time, for example
    // 1573039 and then 0. The flag is set to 1, not counted up.
    if (tick_clock().have_last && t < tick_clock().last_ticks) poke8(MIDNIGHT_FLAG, 1);
    tick_clock().have_last = true;
    tick_clock().last_ticks = t;
    poke32(TICK_COUNT, t);
    return t;
}

std::uint8_t timer_take_midnight_flag() {
    std::uint8_t f = peek8(MIDNIGHT_FLAG);
    poke8(MIDNIGHT_FLAG, 0);
    return f;
}

void timer_sleep_tick() {
    std::int64_t now = tick_clock().clock.now_ms(tick_clock().clock.context);
    std::uint32_t t = ticks_of(now);
    // Time of the next tick boundary: the first ms whose tick count differs.
    // The day's last tick lasts until midnight.
    std::int64_t next_ms = t + 1 >= TICKS_PER_DAY
                               ? MS_PER_DAY
                               : (static_cast<std::int64_t>(t) + 1) * 65536000 / 1193180 + 1;
    // At 20 ms the count is 0 and the next boundary is 54 + 1 = 55, so the wait is 35 ms.
    int wait = static_cast<int>(next_ms - now);
    if (wait < 1) wait = 1;
    // The day's last tick starts at 86399943, 57 ms before midnight, so its wait is cut to 55.
    if (wait > TICK_MS) wait = TICK_MS;
    tick_clock().clock.sleep_ms(tick_clock().clock.context, wait);
}

void timer_sleep_ms(int ms) {
    tick_clock().clock.sleep_ms(tick_clock().clock.context, ms);
}

void timer_reset() {
    tick_clock() = TimerState{};
    // The flag lives in the PC's memory, not in TimerState, so it has to be cleared separately.
    poke8(MIDNIGHT_FLAG, 0);
}

} // namespace pc
