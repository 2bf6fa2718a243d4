// Fuzzes the set statement: each input line is substituted as the script
// engine does, then run through set_statement. The first byte can leave the
// heap nearly full to drive the out-of-memory paths. After the input every
// variable is freed and no heap block may remain.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/messages.h"
#include "pc/memory.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace {

void ignore_message(const char*) {}

// Takes the heap, then gives back `spare` of its smallest blocks.
std::vector<pc::FarPtr> hog_heap(int spare) {
    std::vector<pc::FarPtr> blocks;
    for (std::size_t size = 0x10000; size > 0; size /= 2)
        while (pc::FarPtr b = pc::heap_alloc(size))
            blocks.push_back(b);
    for (; spare > 0 && !blocks.empty(); --spare) {
        pc::heap_free(blocks.back());
        blocks.pop_back();
    }
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        base::set_message_box_presenter(ignore_message);
        pc::memory_reset();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    const std::size_t baseline = pc::heap_blocks_in_use();
    std::vector<pc::FarPtr> hog;
    if (mode & 0x80) hog = hog_heap(mode & 0x0F);

    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        const std::size_t len = std::min<std::size_t>(end - at, 2047);
        // An exact-size copy, so any read past the line is caught.
        std::unique_ptr<char[]> line(new char[len + 1]);
        std::memcpy(line.get(), data + at, len);
        line[len] = '\0';
        if (mode & 0x40) {
            std::unique_ptr<char[]> substituted(new char[2048]);
            values::substitute_text(substituted.get(), 2048, line.get());
            values::set_statement(substituted.get());
        } else {
            values::set_statement(line.get());
        }
        at = end + 1;
    }

    values::free_all_variables();
    for (pc::FarPtr b : hog)
        pc::heap_free(b);
    if (pc::heap_blocks_in_use() != baseline) std::abort(); // a block outlived the store
    return 0;
}
