// Real-mode memory of the virtual PC: 1 MiB addressed as segment:offset.
//
// Holds the BIOS data area (0040:xxxx), the text pages at B800:0000 (colour)
// and B000:0000 (monochrome), and the conventional-memory heap that values and
// other records allocate from. Every access is bounds-checked; addresses wrap
// at 1 MiB as on an 8086.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr std::uint32_t MEMORY_SIZE = 0x100000;

// A real-mode address: segment in the high 16 bits, offset in the low 16 bits.
using FarPtr = std::uint32_t;

constexpr FarPtr far_ptr(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<FarPtr>(segment) << 16) | offset;
}
constexpr std::uint16_t segment_of(FarPtr p) {
    return static_cast<std::uint16_t>(p >> 16);
}
constexpr std::uint16_t offset_of(FarPtr p) {
    return static_cast<std::uint16_t>(p & 0xFFFF);
}
// A linear address (segment * 16 + offset): a type of its own, so a far
// pointer cannot be passed where a linear address is meant, nor the other way.
struct LinearAddr {
    std::uint32_t value;
    constexpr explicit LinearAddr(std::uint32_t v) : value(v) {}
    friend constexpr bool operator==(LinearAddr a, LinearAddr b) { return a.value == b.value; }
    constexpr LinearAddr operator+(std::uint32_t bytes) const { return LinearAddr(value + bytes); }
};

// Linear address, wrapped at 1 MiB.
constexpr LinearAddr linear(FarPtr p) {
    return LinearAddr(((static_cast<std::uint32_t>(segment_of(p)) << 4) + offset_of(p)) &
                      (MEMORY_SIZE - 1));
}
// The canonical far pointer of a linear address (segment = linear >> 4).
constexpr FarPtr far_from_linear(LinearAddr lin) {
    return far_ptr(static_cast<std::uint16_t>((lin.value & (MEMORY_SIZE - 1)) >> 4),
                   static_cast<std::uint16_t>(lin.value & 0xF));
}

// Byte, word and double-word access through a far pointer (little-endian).
std::uint8_t peek8(FarPtr p);
std::uint16_t peek16(FarPtr p);
std::uint32_t peek32(FarPtr p);
void poke8(FarPtr p, std::uint8_t v);
void poke16(FarPtr p, std::uint16_t v);
void poke32(FarPtr p, std::uint32_t v);

// A host view of len bytes at a linear address, or nullptr when the range
// does not lie wholly inside the 1 MiB.
std::uint8_t* host_span(LinearAddr lin, std::size_t len);

// A NUL-terminated text at p as a host pointer, or nullptr (null far pointer,
// or no NUL before the end of memory). Heap texts always qualify.
const char* host_text(FarPtr p);
char* host_text_mut(FarPtr p);

// Bounded copies between memory and host buffers; they stop at the end of memory.
std::size_t copy_from_memory(void* dest, FarPtr src, std::size_t len);
std::size_t copy_to_memory(FarPtr dest, const void* src, std::size_t len);

// Conventional-memory heap (linear 10000h up to 9FFFFh). Blocks are
// zero-filled and paragraph-aligned; a block is named by a far pointer whose
// segment is its first paragraph and whose offset is 0. 0 means no memory.
// Freeing 0, or an address that does not start a block, does nothing.
FarPtr heap_alloc(std::size_t bytes);
void heap_free(FarPtr p);
// Resizes a block (0 allocates), in place when it can, else by moving it; the
// contents up to the smaller size stay and what lies past the old size reads
// as zero. Gives the block, or 0 (the old block unchanged) when there is no
// room or p names no block.
FarPtr heap_realloc(FarPtr p, std::size_t bytes);
// The size asked for when the block was allocated (0 for no block).
std::size_t heap_block_size(FarPtr p);
// The usable size of the block: its size rounded up to whole paragraphs.
std::size_t heap_block_capacity(FarPtr p);
// Sum of heap_block_size over the blocks in use, and their number.
std::size_t heap_bytes_in_use();
std::size_t heap_blocks_in_use();
// The largest block that could be allocated now.
std::size_t heap_largest_free();
// Whether a far pointer lies inside the heap area.
bool heap_contains(FarPtr p);

// Test seam: the nth allocation (1 = the next) asking for exactly `bytes`
// bytes fails as if the heap were full, once; cleared by memory_reset.
void heap_inject_failure(std::size_t bytes, int nth = 1);

// Clears all memory and the heap and sets up the BIOS data area afresh.
void memory_reset();

} // namespace pc
