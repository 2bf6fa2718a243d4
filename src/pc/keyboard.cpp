// BIOS keyboard buffer kept in the BIOS data area, and the idle waits of the
// keyboard services.
#include "pc/keyboard.h"

#include <algorithm>
#include <cstdint>

#include "pc/memory.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"
#include "pc/timer.h"

namespace pc {

namespace {

constexpr std::uint16_t BDA = 0x0040;
constexpr std::uint16_t SHIFT_FLAGS = 0x0017;
constexpr std::uint16_t HEAD = 0x001A;
constexpr std::uint16_t TAIL = 0x001C;
constexpr std::uint16_t RING_START = 0x001E;
constexpr std::uint16_t RING_END = 0x003E; // one past the last word
constexpr std::uint16_t BUFFER_START = 0x0080;
constexpr std::uint16_t BUFFER_END = 0x0082;

// Timer tick in milliseconds, the longest a key poll waits.
constexpr int POLL_WAIT_MS = 55;

constexpr std::int64_t DAY_MS = 86400000;

// Milliseconds from then (a timer_elapsed_ms reading) to now; an installed
// clock of the time of day may have gone round at midnight.
std::int64_t since(std::int64_t then) {
    const std::int64_t d = timer_elapsed_ms() - then;
    return d < 0 ? d + DAY_MS : d;
}

bool valid_offset(std::uint16_t off) {
    return off >= RING_START && off < RING_END && (off - RING_START) % 2 == 0;
}

std::uint16_t advance(std::uint16_t off) {
    off = static_cast<std::uint16_t>(off + 2);
    return off >= RING_END ? RING_START : off;
}

// Head and tail as stored; a buffer whose pointers were overwritten with
// nonsense (memory reset, a script's poke) is taken as empty and repaired.
void read_pointers(std::uint16_t* head, std::uint16_t* tail) {
    *head = peek16(far_ptr(BDA, HEAD));
    *tail = peek16(far_ptr(BDA, TAIL));
    if (!valid_offset(*head) || !valid_offset(*tail)) {
        keyboard_flush();
        *head = *tail = RING_START;
    }
}

} // namespace

bool keyboard_peek(std::uint16_t* key_word) {
    std::uint16_t head, tail;
    read_pointers(&head, &tail);
    if (head == tail) return false;
    if (key_word) *key_word = peek16(far_ptr(BDA, head));
    return true;
}

bool keyboard_take(std::uint16_t* key_word) {
    std::uint16_t head, tail;
    read_pointers(&head, &tail);
    if (head == tail) return false;
    if (key_word) *key_word = peek16(far_ptr(BDA, head));
    poke16(far_ptr(BDA, HEAD), advance(head));
    return true;
}

int keyboard_count() {
    std::uint16_t head, tail;
    read_pointers(&head, &tail);
    int n = (tail - head) / 2;
    return n < 0 ? n + (RING_END - RING_START) / 2 : n;
}

void keyboard_push(std::uint16_t key_word) {
    note_input_event();
    std::uint16_t head, tail;
    read_pointers(&head, &tail);
    std::uint16_t next = advance(tail);
    if (next == head) return; // full: the BIOS drops the key
    poke16(far_ptr(BDA, tail), key_word);
    poke16(far_ptr(BDA, TAIL), next);
}

void keyboard_flush() {
    poke16(far_ptr(BDA, HEAD), RING_START);
    poke16(far_ptr(BDA, TAIL), RING_START);
    poke16(far_ptr(BDA, BUFFER_START), RING_START);
    poke16(far_ptr(BDA, BUFFER_END), RING_END);
}

void keyboard_reset() {
    keyboard_flush();
    poke8(far_ptr(BDA, SHIFT_FLAGS), 0);
}

std::uint8_t keyboard_shift_flags() {
    return peek8(far_ptr(BDA, SHIFT_FLAGS));
}
void keyboard_set_shift_flags(std::uint8_t flags) {
    poke8(far_ptr(BDA, SHIFT_FLAGS), flags);
}

void input_refresh() {
    timer_ticks(); // keeps the tick count at 0040:006C current for programs that read it
    present_screen();
}

// The waits count towards the idle time-out (pc/session_guard.h).
bool input_idle_poll() {
    input_refresh();
    Presenter* p = presenter();
    if (p == nullptr) return false;
    const std::int64_t start = timer_elapsed_ms();
    const bool got = p->wait_input(POLL_WAIT_MS);
    if (!got) note_idle_wait(since(start));
    return got;
}

bool input_wait() {
    input_refresh();
    Presenter* p = presenter();
    if (p == nullptr) return false;
    for (;;) {
        const std::int64_t left = idle_remaining_ms();
        if (left < 0) return p->wait_input(-1);
        const std::int64_t start = timer_elapsed_ms();
        const bool got =
            p->wait_input_for(static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
        if (got) return true;
        const std::int64_t spent = since(start);
        // A presenter that gives up at once has nothing more to give.
        if (spent == 0) return false;
        note_idle_wait(spent);
    }
}

} // namespace pc
