// Real-mode memory: the 1 MiB array, the BIOS data area and the
// conventional-memory heap.
//
// The heap keeps its bookkeeping on the host side (fixed tables of paragraph
// runs), so a script poking into memory can damage the contents of a block
// but never the allocator itself, and allocating costs no host memory.
#include "pc/memory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/graphics_display.h"
#include "pc/machine.h"

namespace pc {

namespace {

MemoryState& mem() {
    return machine().memory;
}

void setup_bios_data_area() {
    MemoryState& m = mem();
    constexpr std::uint32_t bda = 0x400;
    auto put16 = [&m](std::uint32_t lin, std::uint16_t v) {
        m.bytes[lin] = static_cast<std::uint8_t>(v & 0xFF);
        m.bytes[lin + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // Equipment: two diskette drives (bits 0, 6-7), colour 80x25 display (bits 4-5 = 10b).
    put16(bda + 0x10, 0x0061);
    put16(bda + 0x13, 640);    // conventional memory in KiB
    m.bytes[bda + 0x49] = 3;   // video mode 3: 80x25 colour text
    put16(bda + 0x4A, 80);     // columns
    put16(bda + 0x4C, 0x1000); // page size
    put16(bda + 0x4E, 0);      // page start offset
    put16(bda + 0x60, 0x0607); // cursor shape: start line 6, end line 7
    m.bytes[bda + 0x62] = 0;   // active page
    put16(bda + 0x63, 0x3D4);  // CRT controller port (colour)
    m.bytes[bda + 0x84] = 24;  // rows - 1
    put16(bda + 0x85, 16);     // character height
    // Keyboard buffer head/tail/start/end, as the BIOS lays it out.
    put16(bda + 0x1A, 0x1E);
    put16(bda + 0x1C, 0x1E);
    put16(bda + 0x80, 0x1E);
    put16(bda + 0x82, 0x3E);
}

void blank_text_pages() {
    MemoryState& m = mem();
    // Both adapters' text memory shows blanks in light grey on black.
    for (std::uint32_t lin = 0xB0000; lin < 0xC0000; lin += 2) {
        m.bytes[lin] = ' ';
        m.bytes[lin + 1] = 0x07;
    }
}

void ensure_ready() {
    if (!mem().ready) memory_reset();
}

// Start paragraph of the block a far pointer names, or 0 when it names none.
std::uint32_t block_paragraph(FarPtr p) {
    MemoryState& m = mem();
    if (p == 0) return 0;
    const std::uint32_t lin = linear(p).value;
    if (lin % PARAGRAPH != 0 || lin < HEAP_START || lin >= HEAP_END) return 0;
    const std::uint32_t i = (lin - HEAP_START) / PARAGRAPH;
    return m.heap.length[i] && m.heap.used[i] ? lin / PARAGRAPH : 0;
}

constexpr std::uint32_t run_index(std::uint32_t para) {
    return para - HEAP_START / PARAGRAPH;
}

constexpr std::uint32_t paragraphs_for(std::size_t bytes) {
    return std::max<std::uint32_t>(1,
                                   static_cast<std::uint32_t>((bytes + PARAGRAPH - 1) / PARAGRAPH));
}

// Makes the len paragraphs from i one run, used or free, of size bytes asked for.
void set_run(Heap& h, std::uint32_t i, std::uint32_t len, bool in_use, std::size_t size) {
    h.length[i] = len;
    h.used[i] = in_use;
    h.bytes[i] = static_cast<std::uint32_t>(size);
    h.first_of[i + len - 1] = i;
}

// Joins the free run at i with a free run directly after it.
void join_next(Heap& h, std::uint32_t i) {
    const std::uint32_t next = i + h.length[i];
    if (next >= HEAP_PARAGRAPHS || h.used[next]) return;
    const std::uint32_t len = h.length[i] + h.length[next];
    h.length[next] = 0;
    set_run(h, i, len, false, 0);
}

// Frees the run at i and joins it with free neighbours on both sides.
void release(Heap& h, std::uint32_t i) {
    h.used[i] = false;
    h.bytes[i] = 0;
    join_next(h, i);
    if (i > 0) {
        const std::uint32_t prev = h.first_of[i - 1];
        if (!h.used[prev]) {
            const std::uint32_t len = h.length[prev] + h.length[i];
            h.length[i] = 0;
            set_run(h, prev, len, false, 0);
        }
    }
}

// Makes the run at i exactly len paragraphs; the rest becomes a free run.
// Inline: every allocation splits.
[[gnu::always_inline]] inline void split(Heap& h, std::uint32_t i, std::uint32_t len) {
    const std::uint32_t rest = h.length[i] - len;
    if (rest == 0) return;
    set_run(h, i, len, h.used[i], h.bytes[i]);
    set_run(h, i + len, rest, false, 0);
    join_next(h, i + len);
}

} // namespace

void memory_reset() {
    MemoryState& m = mem();
    m.fault = HeapFault{};
    // Before the first reset nothing has touched memory or the heap tables:
    // they are still zero, and leaving their pages untouched saves start-up time.
    if (m.ready) {
        m.bytes.fill(0);
        m.heap.length.fill(0);
        m.heap.used.fill(false);
    }
    setup_bios_data_area();
    blank_text_pages();
    m.heap.bytes_in_use = 0;
    m.heap.blocks_in_use = 0;
    set_run(m.heap, 0, HEAP_PARAGRAPHS, false, 0);
    m.ready = true;
    install_rom_font();
}

std::uint8_t peek8(FarPtr p) {
    ensure_ready();
    return mem().bytes[linear(p).value];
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
    mem().bytes[linear(p).value] = v;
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

std::uint8_t* host_span(LinearAddr lin, std::size_t len) {
    ensure_ready();
    if (lin.value >= MEMORY_SIZE || len > MEMORY_SIZE - lin.value) return nullptr;
    return mem().bytes.data() + lin.value;
}

char* host_text_mut(FarPtr p) {
    MemoryState& m = mem();
    if (p == 0) return nullptr;
    ensure_ready();
    const std::uint32_t lin = linear(p).value;
    if (!std::memchr(m.bytes.data() + lin, 0, MEMORY_SIZE - lin)) return nullptr;
    return reinterpret_cast<char*>(m.bytes.data() + lin);
}

const char* host_text(FarPtr p) {
    return host_text_mut(p);
}

std::size_t copy_from_memory(void* dest, FarPtr src, std::size_t len) {
    ensure_ready();
    const std::uint32_t lin = linear(src).value;
    const std::size_t n = std::min<std::size_t>(len, MEMORY_SIZE - lin);
    if (n) std::memcpy(dest, mem().bytes.data() + lin, n);
    return n;
}

std::size_t copy_to_memory(FarPtr dest, const void* src, std::size_t len) {
    ensure_ready();
    const std::uint32_t lin = linear(dest).value;
    const std::size_t n = std::min<std::size_t>(len, MEMORY_SIZE - lin);
    if (n) std::memmove(mem().bytes.data() + lin, src, n);
    return n;
}

// First fit over the runs, lowest address first.
void heap_inject_failure(std::size_t bytes, int nth) {
    mem().fault = HeapFault{bytes, nth > 0 ? nth : 0};
}

FarPtr heap_alloc(std::size_t bytes) {
    MemoryState& m = mem();
    ensure_ready();
    if (m.fault.countdown > 0 && bytes == m.fault.bytes && --m.fault.countdown == 0) return 0;
    if (bytes > HEAP_END - HEAP_START) return 0;
    const std::uint32_t want = paragraphs_for(bytes);
    for (std::uint32_t i = 0; i < HEAP_PARAGRAPHS; i += m.heap.length[i]) {
        if (m.heap.used[i] || m.heap.length[i] < want) continue;
        m.heap.used[i] = true;
        m.heap.bytes[i] = static_cast<std::uint32_t>(bytes);
        split(m.heap, i, want);
        m.heap.bytes_in_use += bytes;
        ++m.heap.blocks_in_use;
        const std::uint32_t para = HEAP_START / PARAGRAPH + i;
        std::memset(m.bytes.data() + para * PARAGRAPH, 0, want * PARAGRAPH);
        return far_ptr(static_cast<std::uint16_t>(para), 0);
    }
    return 0;
}

void heap_free(FarPtr p) {
    MemoryState& m = mem();
    const std::uint32_t para = block_paragraph(p);
    if (!para) return;
    const std::uint32_t i = run_index(para);
    m.heap.bytes_in_use -= m.heap.bytes[i];
    --m.heap.blocks_in_use;
    release(m.heap, i);
}

FarPtr heap_realloc(FarPtr p, std::size_t bytes) {
    MemoryState& m = mem();
    if (p == 0) return heap_alloc(bytes);
    const std::uint32_t para = block_paragraph(p);
    if (!para || bytes > HEAP_END - HEAP_START) return 0;
    const std::uint32_t i = run_index(para);
    const std::uint32_t want = paragraphs_for(bytes);
    const std::size_t old_bytes = m.heap.bytes[i];
    std::uint8_t* base = m.bytes.data() + para * PARAGRAPH;
    if (want > m.heap.length[i]) {
        const std::uint32_t next = i + m.heap.length[i];
        if (next < HEAP_PARAGRAPHS && !m.heap.used[next] &&
            m.heap.length[i] + m.heap.length[next] >= want) {
            const std::uint32_t len = m.heap.length[i] + m.heap.length[next];
            m.heap.length[next] = 0;
            set_run(m.heap, i, len, true, old_bytes);
        } else {
            // Move: the old block stays intact when there is no room.
            const FarPtr moved = heap_alloc(bytes);
            if (!moved) return 0;
            std::memcpy(m.bytes.data() + linear(moved).value, base, std::min(old_bytes, bytes));
            heap_free(p);
            return moved;
        }
    }
    split(m.heap, i, want);
    // What lies past the old size reads as zero, as in a fresh block.
    if (bytes > old_bytes) std::memset(base + old_bytes, 0, want * PARAGRAPH - old_bytes);
    m.heap.bytes_in_use = m.heap.bytes_in_use - old_bytes + bytes;
    m.heap.bytes[i] = static_cast<std::uint32_t>(bytes);
    return far_ptr(static_cast<std::uint16_t>(para), 0);
}

std::size_t heap_block_size(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    return para ? mem().heap.bytes[run_index(para)] : 0;
}

std::size_t heap_block_capacity(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    return para ? static_cast<std::size_t>(mem().heap.length[run_index(para)]) * PARAGRAPH : 0;
}

std::size_t heap_bytes_in_use() {
    return mem().heap.bytes_in_use;
}
std::size_t heap_blocks_in_use() {
    return mem().heap.blocks_in_use;
}

std::size_t heap_largest_free() {
    MemoryState& m = mem();
    ensure_ready();
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; i < HEAP_PARAGRAPHS; i += m.heap.length[i])
        if (!m.heap.used[i]) best = std::max(best, m.heap.length[i]);
    return static_cast<std::size_t>(best) * PARAGRAPH;
}

bool heap_contains(FarPtr p) {
    const std::uint32_t lin = linear(p).value;
    return lin >= HEAP_START && lin < HEAP_END;
}

} // namespace pc
