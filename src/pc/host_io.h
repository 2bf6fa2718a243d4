// Whole writes to host descriptors: files, the terminal, a child's pty.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace pc {

using HostWrite = ssize_t (*)(int fd, const void* data, std::size_t len);

// How long write_whole waits while a non-blocking descriptor takes nothing:
// not at all, as long as it takes, or a number of tenths of a second.
constexpr int WRITE_NO_WAIT = 0;
constexpr int WRITE_WAIT_FOREVER = -1;

// Writes all of len bytes: short writes are continued and EINTR retried.
// 0, or -1 with errno (ENOSPC when a write took nothing) when the rest could
// not be written. write: the call to make (tests give their own). Uses only
// async-signal-safe calls, so signal handlers may use it.
int write_whole(int fd, const void* data, std::size_t len, int patience = WRITE_NO_WAIT,
                HostWrite write = nullptr);

} // namespace pc
