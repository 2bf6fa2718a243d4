// Whole writes: short writes go on, EINTR is retried, the rest fails with errno.
#include "pc/host_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// A scripted descriptor: each call answers with the next step (a byte count
// to take, or -errno).
std::vector<int> steps;
std::size_t next_step = 0;
std::string written;

ssize_t scripted_write(int, const void* data, std::size_t len) {
    if (next_step >= steps.size()) return 0;
    const int step = steps[next_step++];
    if (step < 0) {
        errno = -step;
        return -1;
    }
    const std::size_t n = std::min(len, static_cast<std::size_t>(step));
    written.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

TEST(HostIo, WriteWhole) {
    struct {
        std::vector<int> steps;
        int result;
        int error;
        const char* written;
    } cases[] = {
        {{6}, 0, 0, "abcdef"},
        {{2, 1, 3}, 0, 0, "abcdef"},
        {{2, -EINTR, 4}, 0, 0, "abcdef"},
        {{3, 0}, -1, ENOSPC, "abc"},
        {{-EIO}, -1, EIO, ""},
        {{1, -EAGAIN, 5}, -1, EAGAIN, "a"}, // no waiting: the rest is dropped
    };
    for (const auto& c : cases) {
        steps = c.steps;
        next_step = 0;
        written.clear();
        errno = 0;
        EXPECT_EQ(pc::write_whole(3, "abcdef", 6, pc::WRITE_NO_WAIT, scripted_write), c.result);
        if (c.result != 0) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(written, c.written);
    }
}

} // namespace
