// The compiled-in defaults block.
#include "shell/defaults_block.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Checks the compiled-in block byte by byte: eight records of ten bytes, each an eight-character
// name padded with blanks, then a 16-bit value.
TEST(DefaultsBlock, EightTenByteRecordsInOrder) {
    static_assert(sizeof shell::DEFAULTS_BLOCK == 80);
    const char* names[] = {"DEBUG   ", "USEKEYBD", "USEMOUSE", "USEQUEUE",
                           "USEINT10", "USEPAGE1", "GRAPHICS", "WINDOWOK"};
    const int values[] = {0, 1, 0, 0, 0, 0, 0, 256};
    const auto* bytes = reinterpret_cast<const unsigned char*>(shell::DEFAULTS_BLOCK);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(std::memcmp(bytes + i * 10, names[i], 8), 0) << i;
        // The low byte comes first: 256 for WINDOWOK is stored as 0, then 1.
        EXPECT_EQ(bytes[i * 10 + 8] | (bytes[i * 10 + 9] << 8), values[i]) << i;
    }
}

} // namespace
