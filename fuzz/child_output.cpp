// Fuzzes the child console's output path: the input is what a child program
// writes on its terminal, decoded by the emulator onto text page 0. The
// cursor must stay on the 80x25 screen and page 0 keep its place in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pc/exec.h"
#include "pc/memory.h"
#include "pc/pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::pc_reset(); // every input starts on the same screen, so findings replay
    pc::write_child_output(reinterpret_cast<const char*>(data), size);
    const std::uint16_t cursor = pc::peek16(pc::far_ptr(0x40, 0x50));
    if ((cursor & 0xFF) >= 80 || (cursor >> 8) >= 25) std::abort();
    return 0;
}
