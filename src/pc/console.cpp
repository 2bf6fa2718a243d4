// Console device: the standard streams, onto the virtual screen or unchanged.
#include "pc/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "pc/bios_video.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The one ConsoleState lives in the machine object; the setters below change it and each write
// reads it afresh, so a change takes effect from the next write.
ConsoleState& console_state() {
    return machine().console;
}

// True when the descriptor is the terminal the program runs in.
bool is_program_terminal(int fd) {
    if (!isatty(fd)) return false;
    // A named terminal is matched by device number, so any descriptor open on the same device
    // counts.
    if (console_state().terminal_given) {
        struct stat st;
        return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
               st.st_rdev == console_state().terminal_device;
    }
    pid_t session = getsid(0);
    // Both calls give -1 on failure; without the test for a positive session, two failures would
    // compare equal and count as a match.
    return session > 0 && tcgetsid(fd) == session;
}

long write_stream(int fd, const char* data, std::size_t len) {
    std::fflush(fd == CONSOLE_STDOUT ? stdout : stderr); // keep order with stdio users
    std::size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, data + done, len - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // An error after a partial write reports the bytes already taken: 300 of 500 written
            // gives 300, and -1 means none were. A write of zero bytes also ends here, so the loop
            // cannot spin.
            return done > 0 ? static_cast<long>(done) : -1;
        }
    }
    return static_cast<long>(len);
}

void teletype(const char* data, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) {
        char c = data[i];
        if (c == '\n') {
            bios_teletype('\r');
            bios_teletype('\n');
        } else if (c == '\t') {
            std::uint8_t row = 0, column = 0;
            video_get_cursor(video_active_page(), &row, &column);
            // From column 10 this is 8 - 2 = 6 spaces, up to column 16; at column 16 it is a full
            // 8, never 0.
            int spaces = 8 - column % 8;
            for (int k = 0; k < spaces; ++k)
                bios_teletype(' ');
        } else {
            bios_teletype(c);
        }
    }
}

} // namespace

long console_write(int stream, const char* data, std::size_t len) {
    if ((stream != CONSOLE_STDOUT && stream != CONSOLE_STDERR) || (!data && len > 0)) return -1;
    if (len == 0) return 0;
    if (console_state().screen_active && is_program_terminal(stream)) {
        teletype(data, len);
        // Counts the caller's bytes, not the added carriage returns or tab spaces.
        return static_cast<long>(len);
    }
    return write_stream(stream, data, len);
}

long console_printf(int stream, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return -1;
    // The length excludes the NUL: 511 characters still fit, 512 take the heap buffer of 513.
    if (static_cast<std::size_t>(n) < sizeof small)
        return console_write(stream, small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    // The first pass used up the argument list, so it is started again.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    return console_write(stream, big.data(), static_cast<std::size_t>(n));
}

void console_set_screen_active(bool active) {
    console_state().screen_active = active;
}
bool console_screen_active() {
    return console_state().screen_active;
}

void console_set_terminal(int fd) {
    struct stat st;
    // Anything but a character device, a failed fstat included, falls back to the controlling
    // terminal.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        console_state().terminal_given = true;
        console_state().terminal_device = st.st_rdev;
    } else {
        console_state().terminal_given = false;
        console_state().terminal_device = 0;
    }
}

void console_reset() {
    console_state() = ConsoleState{};
}

} // namespace pc
