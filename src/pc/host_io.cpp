// Whole writes to host descriptors.
#include "pc/host_io.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace pc {

// Loops over write, or the caller's substitute, moving past each accepted part until nothing is
// left.
int write_whole(int fd, const void* data, std::size_t len, int patience, HostWrite write) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = write ? write(fd, p, len) : ::write(fd, p, len);
        if (n > 0) {
            p += n;
            len -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && patience != WRITE_NO_WAIT) {
            pollfd pending{fd, POLLOUT, 0};
            // Only a full 100 ms timeout uses up patience, so 3 allows three of them; a negative
            // value never counts down.
            if (poll(&pending, 1, 100) == 0 && patience > 0) --patience;
        } else {
            if (n == 0) errno = ENOSPC;
            return -1;
        }
    }
    return 0;
}

} // namespace pc
