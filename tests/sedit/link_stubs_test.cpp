// TEMPORARY: a weak stand-in for the console device, which is not written yet,
// so the sedit tests link. The real definition replaces it; the tests capture
// sedit's output through its output hook and never reach the console.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "pc/console.h"

namespace pc {
__attribute__((weak)) long console_write(int stream, const char* data, std::size_t len) {
    return ::write(stream, data, len);
}
__attribute__((weak)) long console_printf(int stream, const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return console_write(stream, buf, static_cast<std::size_t>(n));
}
} // namespace pc
