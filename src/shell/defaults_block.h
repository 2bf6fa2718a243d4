// The compiled-in defaults block: the start values of the eight flags.
#pragma once

#include <cstdint>

namespace shell {

// The compiled-in defaults block: eight records of an 8-character,
// space-padded name and a 16-bit little-endian value, in the executable's
// initialised data.
struct DefaultsRecord {
    char name[8];
    std::uint8_t value[2];
};
static_assert(sizeof(DefaultsRecord) == 10);
extern DefaultsRecord DEFAULTS_BLOCK[8];

// Sets the eight flags of settings() from the block.
void apply_defaults_block();

} // namespace shell
