// Real-mode memory: addressing, bounds, the BIOS data area and the heap.
#include "pc/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace {

using namespace pc;

// Exercises the emulated one-megabyte address space from the bottom up: far pointer arithmetic,
// bounds-checked host access, the BIOS data area, then the heap that lives inside the same memory.
// Memory and heap are global, so the fixture resets them around every test, and the heap tests
// count on starting with one free run. The last test checks the heap against its own list of live
// blocks.
class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { memory_reset(); }
    void TearDown() override { memory_reset(); }
};

// A far pointer and a linear address do not pass for each other.
static_assert(!std::is_convertible_v<LinearAddr, FarPtr>);
static_assert(!std::is_convertible_v<FarPtr, LinearAddr>);
// B800:0010 is linear 0xB8010. Converting back gives the form with the smallest offset, B801:0000.
static_assert(far_from_linear(linear(far_ptr(0xB800, 0x0010))) == far_ptr(0xB801, 0));

TEST_F(MemoryTest, SegmentOffsetAliasesAndWrapsAtOneMebibyte) {
    // 0x12340 + 0x0005 and 0x10000 + 0x2345 are both linear 0x12345.
    poke8(far_ptr(0x1234, 0x0005), 0xAB);
    EXPECT_EQ(peek8(far_ptr(0x1000, 0x2345)), 0xAB);
    // FFFF:0010 is linear 0 on an 8086.
    poke8(far_ptr(0xFFFF, 0x0010), 0x5A);
    EXPECT_EQ(peek8(far_ptr(0, 0)), 0x5A);
    // 0xFFFF0 + 0xFFFF = 0x10FFEF, and dropping the carry past 20 bits leaves 0xFFEF.
    EXPECT_EQ(linear(far_ptr(0xFFFF, 0xFFFF)).value, 0xFFEFu);
    // Words are little-endian and wrap inside their segment.
    poke16(far_ptr(0x2000, 0xFFFF), 0x1122);
    EXPECT_EQ(peek8(far_ptr(0x2000, 0xFFFF)), 0x22);
    // The high byte goes to offset 0 of segment 0x2000, not to the next linear address, 0x30000.
    EXPECT_EQ(peek8(far_ptr(0x2000, 0x0000)), 0x11);
    poke32(far_ptr(0x3000, 0x10), 0xDEADBEEF);
    EXPECT_EQ(peek32(far_ptr(0x3000, 0x10)), 0xDEADBEEFu);
    EXPECT_EQ(peek16(far_ptr(0x3000, 0x12)), 0xDEADu);
}

TEST_F(MemoryTest, HostAccessStaysInsideMemory) {
    EXPECT_NE(host_span(LinearAddr(0xFFFF0u), 16), nullptr);
    // Sixteen bytes end exactly at the top of memory; one more does not fit, and a span is refused
    // rather than shortened.
    EXPECT_EQ(host_span(LinearAddr(0xFFFF0u), 17), nullptr);
    EXPECT_EQ(host_span(LinearAddr(MEMORY_SIZE), 0), nullptr);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a bounds check that simply adds start and length
    // would let this through.
    EXPECT_EQ(host_span(LinearAddr(0xFFFFFFFFu), 2), nullptr);

    char out[64];
    const char text[] = "0123456789abcdefXYZ";
    // The text is 20 bytes with its NUL, but only 16 remain before the end. Copies are cut short
    // and return the count, unlike host_span.
    EXPECT_EQ(copy_to_memory(far_from_linear(LinearAddr(0xFFFF0)), text, sizeof text), 16u);
    EXPECT_EQ(copy_from_memory(out, far_from_linear(LinearAddr(0xFFFF8)), sizeof out), 8u);
    EXPECT_EQ(std::memcmp(out, "89abcdef", 8), 0);

    // No NUL before the end of memory: no text.
    EXPECT_EQ(host_text(far_from_linear(LinearAddr(0xFFFF0))), nullptr);
    EXPECT_EQ(host_text(0), nullptr);
    // The length 3 includes the NUL, without which host_text could not find the end.
    copy_to_memory(far_ptr(0x5000, 0), "hi", 3);
    ASSERT_NE(host_text(far_ptr(0x5000, 0)), nullptr);
    EXPECT_STREQ(host_text(far_ptr(0x5000, 0)), "hi");
}

TEST_F(MemoryTest, BiosDataAreaDescribesColourTextDisplay) {
    // Bits 4 and 5 of the equipment word give the initial video mode; 2 means 80x25 colour.
    EXPECT_EQ((peek16(far_ptr(0x40, 0x10)) >> 4) & 3, 2);
    EXPECT_EQ(peek8(far_ptr(0x40, 0x49)), 3);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x4A)), 80);
    EXPECT_EQ(peek16(far_ptr(0x40, 0x50)), 0);
    EXPECT_EQ(peek8(far_ptr(0x40, 0x62)), 0);
    EXPECT_EQ(peek16(far_ptr(0xB800, 0)), 0x0720);
    // memory_reset puts everything back.
    poke16(far_ptr(0x40, 0x10), 0);
    poke8(far_ptr(0xB800, 0), 'X');
    memory_reset();
    EXPECT_EQ((peek16(far_ptr(0x40, 0x10)) >> 4) & 3, 2);
    EXPECT_EQ(peek8(far_ptr(0xB800, 0)), ' ');
}

TEST_F(MemoryTest, HeapBlocksAreZeroedAlignedAndCounted) {
    FarPtr a = heap_alloc(10);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(offset_of(a), 0);
    EXPECT_TRUE(heap_contains(a));
    EXPECT_EQ(heap_block_size(a), 10u);
    // Blocks take whole 16-byte paragraphs, so 10 bytes occupy 16. The requested size is kept
    // separately.
    EXPECT_EQ(heap_block_capacity(a), 16u);
    // Dirties the padding as well, so a later block placed here shows stale bytes unless
    // allocation clears them.
    std::memset(host_span(linear(a), 16), 0xFF, 16);
    heap_free(a);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
    EXPECT_EQ(heap_bytes_in_use(), 0u);

    FarPtr b = heap_alloc(16);
    ASSERT_NE(b, 0u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(peek8(b + i), 0) << i;
    // An empty request still gets its own address. It counts as a block but adds nothing to the
    // bytes in use.
    FarPtr c = heap_alloc(0);
    EXPECT_NE(c, 0u);
    EXPECT_NE(c, b);
    EXPECT_EQ(heap_blocks_in_use(), 2u);
    EXPECT_EQ(heap_bytes_in_use(), 16u);
}

TEST_F(MemoryTest, FreeingNonBlocksIsIgnored) {
    FarPtr a = heap_alloc(32);
    heap_free(0);
    heap_free(a + 1);                         // inside the block
    heap_free(far_ptr(0xB800, 0));            // not the heap
    // One segment up is 16 bytes into the 32-byte block: paragraph-aligned and in the heap, yet
    // not a block start.
    heap_free(far_ptr(segment_of(a) + 1, 0)); // second paragraph of the block
    EXPECT_EQ(heap_blocks_in_use(), 1u);
    heap_free(a);
    heap_free(a); // twice
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

TEST_F(MemoryTest, FreedBlocksCoalesceAndHeapCanBeExhausted) {
    const std::size_t whole = heap_largest_free();
    EXPECT_EQ(whole, 0x90000u);
    std::vector<FarPtr> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(heap_alloc(100 + i));
    // Free in an interleaved order so both neighbour joins are exercised.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        heap_free(blocks[i]);
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        heap_free(blocks[i]);
    // Getting the full size back shows that no boundary between the 64 blocks was left behind.
    EXPECT_EQ(heap_largest_free(), whole);

    FarPtr all = heap_alloc(whole);
    ASSERT_NE(all, 0u);
    EXPECT_EQ(heap_alloc(1), 0u);
    heap_free(all);
    EXPECT_EQ(heap_alloc(whole + 1), 0u);
    // Rounding the largest size_t up to a paragraph would wrap to 0, so it has to be refused
    // before that.
    EXPECT_EQ(heap_alloc(static_cast<std::size_t>(-1)), 0u);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

TEST_F(MemoryTest, ReallocKeepsContentsAndZeroesGrowth) {
    FarPtr a = heap_alloc(20);
    copy_to_memory(a, "abcdefghijklmnopqrst", 20);
    // Shrink in place, then grow in place again: the tail must read as zero.
    EXPECT_EQ(heap_realloc(a, 5), a);
    EXPECT_EQ(heap_block_size(a), 5u);
    // Bytes 5 to 19 held letters before the shrink. They must come back as zero, as must the
    // padding up to 48, the capacity for 40 bytes.
    EXPECT_EQ(heap_realloc(a, 40), a);
    EXPECT_EQ(peek8(a + 4), 'e');
    for (int i = 5; i < 48; ++i)
        EXPECT_EQ(peek8(a + i), 0) << i;
    EXPECT_EQ(heap_bytes_in_use(), 40u);

    // A neighbour forces a move; the old place is freed.
    FarPtr b = heap_alloc(16);
    FarPtr moved = heap_realloc(a, 100);
    ASSERT_NE(moved, 0u);
    EXPECT_NE(moved, a);
    EXPECT_EQ(peek8(moved), 'a');
    // Offset 40 is the first byte beyond the old size, so it belongs to the zeroed growth.
    EXPECT_EQ(peek8(moved + 40), 0);
    EXPECT_EQ(heap_blocks_in_use(), 2u);
    EXPECT_EQ(heap_bytes_in_use(), 116u);

    // No room: the block stays as it was.
    EXPECT_EQ(heap_realloc(moved, 0x90000), 0u);
    EXPECT_EQ(heap_block_size(moved), 100u);
    EXPECT_EQ(heap_realloc(far_ptr(0xB800, 0), 10), 0u);
    heap_free(moved);
    heap_free(b);
    EXPECT_EQ(heap_largest_free(), 0x90000u);
    // Reallocating a null pointer allocates a new block.
    FarPtr fresh = heap_realloc(0, 8);
    EXPECT_NE(fresh, 0u);
    heap_free(fresh);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

} // namespace

// Random allocations, reallocations and frees against a model of the blocks:
// blocks never overlap, keep their contents, and freeing everything gives
// back one run as large as the whole heap.
TEST_F(MemoryTest, RandomHeapTrafficKeepsBlocksApartAndCoalesces) {
    const std::size_t whole = heap_largest_free();
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::pair<FarPtr, std::size_t>> blocks;
    // The fill depends on the block's segment. Since 31 is odd, segments less than 256 apart get
    // different bytes, so an overlap with a near neighbour shows up.
    auto fill_byte = [](FarPtr p) { return static_cast<std::uint8_t>(segment_of(p) * 31u); };
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 3;
        if (op == 0 || blocks.empty()) {
            const std::size_t size = 1 + rng() % 3000;
            const FarPtr p = heap_alloc(size);
            // A full heap is a normal outcome here, and the model stays as it was.
            if (!p) continue;
            std::uint8_t* host = host_span(linear(p), size);
            ASSERT_NE(host, nullptr);
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(host[i], 0) << "fresh block not zero-filled";
            std::memset(host, fill_byte(p), size);
            blocks.emplace_back(p, size);
        } else {
            const std::size_t k = rng() % blocks.size();
            auto [p, size] = blocks[k];
            const std::uint8_t* host = host_span(linear(p), size);
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(host[i], fill_byte(p)) << "block contents changed";
            if (op == 1) {
                heap_free(p);
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                const std::size_t grown = 1 + rng() % 4000;
                const FarPtr q = heap_realloc(p, grown);
                // A failed realloc keeps the old block, so its entry and fill remain right and are
                // checked again later.
                if (!q) continue;
                // The block may have moved, which changes its fill byte, so the whole new size is
                // written again.
                std::memset(host_span(linear(q), grown), fill_byte(q), grown);
                blocks[k] = {q, grown};
            }
        }
        ASSERT_EQ(heap_blocks_in_use(), blocks.size());
    }
    for (auto [p, size] : blocks)
        heap_free(p);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
    EXPECT_EQ(heap_bytes_in_use(), 0u);
    EXPECT_EQ(heap_largest_free(), whole);
}
