// Real-mode memory: the 1 MiB array, the BIOS data area and the
// conventional-memory heap.
//
// The heap keeps its bookkeeping on the host side (two ordered maps of
// paragraph ranges), so a script poking into memory can damage the contents
// of a block but never the allocator itself.
#include "pc/memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace pc {

namespace {

constexpr std::uint32_t HEAP_START = 0x10000; // linear, paragraph-aligned
constexpr std::uint32_t HEAP_END = 0xA0000;   // first byte past the heap
constexpr std::uint32_t PARAGRAPH = 16;

struct Block {
    std::uint32_t paragraphs; // length of the block
    std::size_t bytes;        // size asked for
};

struct Heap {
    std::map<std::uint32_t, std::uint32_t> free_runs; // start paragraph -> paragraphs
    std::map<std::uint32_t, Block> used;              // start paragraph -> block
    std::size_t bytes_in_use = 0;
};

std::array<std::uint8_t, MEMORY_SIZE> g_memory{};
Heap g_heap;
bool g_ready = false;

void setup_bios_data_area() {
    constexpr std::uint32_t bda = 0x400;
    auto put16 = [](std::uint32_t lin, std::uint16_t v) {
        g_memory[lin] = static_cast<std::uint8_t>(v & 0xFF);
        g_memory[lin + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // Equipment: two diskette drives (bits 0, 6-7), colour 80x25 display (bits 4-5 = 10b).
    put16(bda + 0x10, 0x0061);
    put16(bda + 0x13, 640);    // conventional memory in KiB
    g_memory[bda + 0x49] = 3;  // video mode 3: 80x25 colour text
    put16(bda + 0x4A, 80);     // columns
    put16(bda + 0x4C, 0x1000); // page size
    put16(bda + 0x4E, 0);      // page start offset
    put16(bda + 0x60, 0x0607); // cursor shape: start line 6, end line 7
    g_memory[bda + 0x62] = 0;  // active page
    put16(bda + 0x63, 0x3D4);  // CRT controller port (colour)
    g_memory[bda + 0x84] = 24; // rows - 1
    put16(bda + 0x85, 16);     // character height
    // Keyboard buffer head/tail/start/end, as the BIOS lays it out.
    put16(bda + 0x1A, 0x1E);
    put16(bda + 0x1C, 0x1E);
    put16(bda + 0x80, 0x1E);
    put16(bda + 0x82, 0x3E);
}

void blank_text_pages() {
    // Both adapters' text memory shows blanks in light grey on black.
    for (std::uint32_t lin = 0xB0000; lin < 0xC0000; lin += 2) {
        g_memory[lin] = ' ';
        g_memory[lin + 1] = 0x07;
    }
}

void ensure_ready() {
    if (!g_ready) memory_reset();
}

// Start paragraph of the block a far pointer names, or 0 when it names none.
std::uint32_t block_paragraph(FarPtr p) {
    if (p == 0) return 0;
    const std::uint32_t lin = linear(p);
    if (lin % PARAGRAPH != 0) return 0;
    const std::uint32_t para = lin / PARAGRAPH;
    return g_heap.used.count(para) ? para : 0;
}

} // namespace

void memory_reset() {
    g_memory.fill(0);
    setup_bios_data_area();
    blank_text_pages();
    g_heap.free_runs.clear();
    g_heap.used.clear();
    g_heap.bytes_in_use = 0;
    g_heap.free_runs[HEAP_START / PARAGRAPH] = (HEAP_END - HEAP_START) / PARAGRAPH;
    g_ready = true;
}

std::uint8_t peek8(FarPtr p) {
    ensure_ready();
    return g_memory[linear(p)];
}

// Words and double words wrap inside their segment, as on an 8086.
std::uint16_t peek16(FarPtr p) {
    const std::uint16_t seg = segment_of(p), off = offset_of(p);
    return static_cast<std::uint16_t>(
        peek8(p) | (peek8(far_ptr(seg, static_cast<std::uint16_t>(off + 1))) << 8));
}

std::uint32_t peek32(FarPtr p) {
    const std::uint16_t seg = segment_of(p), off = offset_of(p);
    return peek16(p) |
           (static_cast<std::uint32_t>(peek16(far_ptr(seg, static_cast<std::uint16_t>(off + 2))))
            << 16);
}

void poke8(FarPtr p, std::uint8_t v) {
    ensure_ready();
    g_memory[linear(p)] = v;
}

void poke16(FarPtr p, std::uint16_t v) {
    const std::uint16_t seg = segment_of(p), off = offset_of(p);
    poke8(p, static_cast<std::uint8_t>(v & 0xFF));
    poke8(far_ptr(seg, static_cast<std::uint16_t>(off + 1)), static_cast<std::uint8_t>(v >> 8));
}

void poke32(FarPtr p, std::uint32_t v) {
    const std::uint16_t seg = segment_of(p), off = offset_of(p);
    poke16(p, static_cast<std::uint16_t>(v & 0xFFFF));
    poke16(far_ptr(seg, static_cast<std::uint16_t>(off + 2)), static_cast<std::uint16_t>(v >> 16));
}

std::uint8_t* host_span(std::uint32_t lin, std::size_t len) {
    ensure_ready();
    if (lin >= MEMORY_SIZE || len > MEMORY_SIZE - lin) return nullptr;
    return g_memory.data() + lin;
}

char* host_text_mut(FarPtr p) {
    if (p == 0) return nullptr;
    ensure_ready();
    const std::uint32_t lin = linear(p);
    if (!std::memchr(g_memory.data() + lin, 0, MEMORY_SIZE - lin)) return nullptr;
    return reinterpret_cast<char*>(g_memory.data() + lin);
}

const char* host_text(FarPtr p) {
    return host_text_mut(p);
}

std::size_t copy_from_memory(void* dest, FarPtr src, std::size_t len) {
    ensure_ready();
    const std::uint32_t lin = linear(src);
    const std::size_t n = std::min<std::size_t>(len, MEMORY_SIZE - lin);
    if (n) std::memcpy(dest, g_memory.data() + lin, n);
    return n;
}

std::size_t copy_to_memory(FarPtr dest, const void* src, std::size_t len) {
    ensure_ready();
    const std::uint32_t lin = linear(dest);
    const std::size_t n = std::min<std::size_t>(len, MEMORY_SIZE - lin);
    if (n) std::memmove(g_memory.data() + lin, src, n);
    return n;
}

// First fit over the free runs, lowest address first.
FarPtr heap_alloc(std::size_t bytes) {
    ensure_ready();
    if (bytes > HEAP_END - HEAP_START) return 0;
    const std::uint32_t want =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>((bytes + PARAGRAPH - 1) / PARAGRAPH));
    for (auto it = g_heap.free_runs.begin(); it != g_heap.free_runs.end(); ++it) {
        if (it->second < want) continue;
        const std::uint32_t start = it->first, left = it->second - want;
        g_heap.free_runs.erase(it);
        if (left) g_heap.free_runs[start + want] = left;
        g_heap.used[start] = Block{want, bytes};
        g_heap.bytes_in_use += bytes;
        std::memset(g_memory.data() + start * PARAGRAPH, 0, want * PARAGRAPH);
        return far_ptr(static_cast<std::uint16_t>(start), 0);
    }
    return 0;
}

// Gives a run of paragraphs back to the free list, joined with its neighbours.
void release_run(std::uint32_t start, std::uint32_t length) {
    auto next = g_heap.free_runs.lower_bound(start);
    if (next != g_heap.free_runs.end() && next->first == start + length) {
        length += next->second;
        next = g_heap.free_runs.erase(next);
    }
    if (next != g_heap.free_runs.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            start = prev->first;
            length += prev->second;
            g_heap.free_runs.erase(prev);
        }
    }
    g_heap.free_runs[start] = length;
}

void heap_free(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    if (!para) return;
    auto used = g_heap.used.find(para);
    const std::uint32_t length = used->second.paragraphs;
    g_heap.bytes_in_use -= used->second.bytes;
    g_heap.used.erase(used);
    release_run(para, length);
}

FarPtr heap_realloc(FarPtr p, std::size_t bytes) {
    if (p == 0) return heap_alloc(bytes);
    const std::uint32_t para = block_paragraph(p);
    if (!para || bytes > HEAP_END - HEAP_START) return 0;
    Block& block = g_heap.used[para];
    const std::uint32_t want =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>((bytes + PARAGRAPH - 1) / PARAGRAPH));
    std::uint8_t* base = g_memory.data() + para * PARAGRAPH;
    if (want <= block.paragraphs) {
        if (want < block.paragraphs) release_run(para + want, block.paragraphs - want);
        block.paragraphs = want;
    } else {
        auto next = g_heap.free_runs.find(para + block.paragraphs);
        const std::uint32_t extra = want - block.paragraphs;
        if (next == g_heap.free_runs.end() || next->second < extra) {
            // Move: the old block stays intact when there is no room.
            const std::size_t old_bytes = block.bytes;
            const FarPtr moved = heap_alloc(bytes);
            if (!moved) return 0;
            std::memcpy(g_memory.data() + linear(moved), base, std::min(old_bytes, bytes));
            heap_free(p);
            return moved;
        }
        const std::uint32_t left = next->second - extra;
        g_heap.free_runs.erase(next);
        if (left) g_heap.free_runs[para + want] = left;
        block.paragraphs = want;
    }
    // What lies past the old size reads as zero, as in a fresh block.
    if (bytes > block.bytes) std::memset(base + block.bytes, 0, want * PARAGRAPH - block.bytes);
    g_heap.bytes_in_use = g_heap.bytes_in_use - block.bytes + bytes;
    block.bytes = bytes;
    return far_ptr(static_cast<std::uint16_t>(para), 0);
}

std::size_t heap_block_size(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    return para ? g_heap.used[para].bytes : 0;
}

std::size_t heap_block_capacity(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    return para ? static_cast<std::size_t>(g_heap.used[para].paragraphs) * PARAGRAPH : 0;
}

std::size_t heap_bytes_in_use() {
    return g_heap.bytes_in_use;
}
std::size_t heap_blocks_in_use() {
    return g_heap.used.size();
}

std::size_t heap_largest_free() {
    std::uint32_t best = 0;
    for (const auto& run : g_heap.free_runs)
        best = std::max(best, run.second);
    return static_cast<std::size_t>(best) * PARAGRAPH;
}

bool heap_contains(FarPtr p) {
    const std::uint32_t lin = linear(p);
    return lin >= HEAP_START && lin < HEAP_END;
}

} // namespace pc
