// The values layer's run state: the variable store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/run_record.h"
#include "values/variables.h"

namespace values {

constexpr std::size_t VARIABLE_INDEX_SIZE = MAX_VARIABLES * 2; // a power of two
static_assert((VARIABLE_INDEX_SIZE & (VARIABLE_INDEX_SIZE - 1)) == 0);

struct StoreSlot {
    Variable var;
    std::uint32_t hash;
    std::uint8_t length; // name length
};

// Records come from a fixed pool; an open-addressing index finds them.
struct VariableStore {
    bool ready = false;
    // Changes whenever a record is freed; a fresh store goes on from the one
    // it replaces, so a cached (slot, generation) never matches across runs.
    std::uint32_t generation = 0;
    std::size_t free_count = 0;
    std::array<std::int16_t, VARIABLE_INDEX_SIZE> index{}; // slot number, or -1
    std::array<StoreSlot, MAX_VARIABLES> slots;            // read only where the index points
    std::array<std::int16_t, MAX_VARIABLES> free_list{};   // free slot numbers
    std::array<std::uint32_t, 2> guarded_hash{};           // of base::GUARDED_NAMES
};

struct ValuesState {
    VariableStore store;
};

inline ValuesState& values_state() {
    return text::RecordSlot<ValuesState>::get();
}

} // namespace values
