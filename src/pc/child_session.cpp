// The session of a child on its pty (see the header).
#include "pc/child_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/child_keys.h"
#include "pc/keyboard.h"
#include "pc/presenter.h"

namespace pc {

namespace {

constexpr int POLL_MS = 20;          // wait for output or keys while the child runs
constexpr int DRAIN_MS = 20;         // quiet time that ends the reading after the exit
constexpr int DRAIN_LIMIT_MS = 1000; // a grandchild writing on after the exit is cut off
constexpr std::size_t READ_CHUNK = 65536;
constexpr int KEY_BATCHES = 16; // BIOS buffers of keys passed on between output reads
// A presenter with no input pending (a key script that has run out) hands the
// child nothing for this long, so the keys that end a script's run reach the
// program, not a quick child; a child still running after it gets them.
constexpr int CHILD_QUIET_MS = 1000;

using Clock = std::chrono::steady_clock;

long elapsed_ms(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Reads what the pty has within timeout_ms into the emulator.
// 1: data read, 0: nothing came, -1: the pty is closed.
int pump(int master, Emulator& emu, int timeout_ms) {
    pollfd pfd{master, POLLIN, 0};
    int r = poll(&pfd, 1, timeout_ms);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    static char buf[4096];
    std::size_t total = 0;
    while (total < READ_CHUNK) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            emu.feed(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return -1; // EIO or end: every slave descriptor is closed
    }
    return total > 0 ? 1 : 0;
}

void show(Emulator& emu) {
    if (emu.flush()) present_screen();
}

} // namespace

int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

int run_session(pid_t pid, int master, Emulator& emu) {
    int status = 0;
    bool exited = false;
    Clock::time_point exit_time{};
    int wait_left_ms = 0; // what a presenter's early return left of the poll interval
    const Clock::time_point start_time = Clock::now();
    for (;;) {
        if (!exited) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno == ECHILD)) {
                if (r < 0) status = -1;
                exited = true;
                exit_time = Clock::now();
            }
        }
        Presenter* p = presenter();
        if (p && !p->input_pending() && elapsed_ms(start_time) < CHILD_QUIET_MS) p = nullptr;
        const int timeout = exited ? DRAIN_MS : (p ? wait_left_ms : POLL_MS);
        const int got = pump(master, emu, timeout);
        if (got > 0) show(emu);
        if (got < 0) break;
        if (exited && (got == 0 || elapsed_ms(exit_time) > DRAIN_LIMIT_MS)) break;
        if (!exited) {
            wait_left_ms = 0;
            if (p) {
                // A presenter that returns at once must not make this loop spin.
                const Clock::time_point start = Clock::now();
                p->wait_input(got > 0 ? 0 : POLL_MS);
                if (got == 0) wait_left_ms = std::max(0L, POLL_MS - elapsed_ms(start));
            }
            forward_keys(emu);
            // Typed-ahead keys or a paste: what the presenter still holds goes
            // on a buffer at a time, a few buffers before the output is read
            // again (well below what the pty's input queue takes).
            for (int batch = 1; p && batch < KEY_BATCHES && keyboard_count() == 0 &&
                                p->input_pending() && p->wait_input(0);
                 ++batch)
                forward_keys(emu);
        }
    }
    if (!exited) reap(pid, &status);
    emu.leave_alternate_screen();
    show(emu);
    return status == -1 ? -1 : exit_status(status);
}

} // namespace pc
