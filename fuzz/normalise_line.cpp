// Fuzzes line normalisation: the line is the input up to its first NUL; the
// result must be no longer, trimmed, and stay inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/definition_files.h"
#include "text/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    std::size_t before = std::strlen(line.data());
    base::normalise_line(line.data());
    std::size_t after = std::strlen(line.data());
    if (after > before) std::abort();
    if (after > 0 && (text::is_space(line[0]) || text::is_space(line[after - 1]))) std::abort();
    return 0;
}
