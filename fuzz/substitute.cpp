// Fuzzes substitution: a fixed set of variables of every tag, the source from
// the input, and a destination of the exact size the first byte selects, so a
// write past the caller's buffer is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/messages.h"
#include "pc/memory.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace {

void ignore_message(const char*) {}

void make_variables() {
    const char* statements[] = {
        "n type int 5",
        "h type int type hex ff",
        "l type long -70000",
        "lh type long type hex 10000",
        "p type ptr 0b8000000h",
        "f C:\\UTIL\\SETUP.EXE",
        "d \"dir.x\\file name\"",
        "q \"$n %n% ${f}:e '\"",
        "list type int array 3 1 2 3",
        "e",
    };
    for (const char* s : statements)
        values::set_statement(s);
}

constexpr std::size_t SIZES[] = {0, 1, 2, 3, 7, 16, 260, 512, 2048};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        base::set_message_box_presenter(ignore_message);
        pc::memory_reset();
        make_variables();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::size_t dest_size = SIZES[data[0] % (sizeof SIZES / sizeof SIZES[0])];
    std::unique_ptr<char[]> source(new char[size]);
    std::memcpy(source.get(), data + 1, size - 1);
    source[size - 1] = '\0';
    std::unique_ptr<char[]> dest(new char[dest_size ? dest_size : 1]);
    const int r = values::substitute_text(dest.get(), dest_size, source.get());
    if (dest_size > 0 && std::strlen(dest.get()) >= dest_size) __builtin_trap();
    if (r != 0 && r != -1) __builtin_trap();
    return 0;
}
