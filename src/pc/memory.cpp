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
    constexpr std::uint32_t bda = 0x400;
    auto put16 = [](std::uint32_t lin, std::uint16_t v) {
        mem().bytes[lin] = static_cast<std::uint8_t>(v & 0xFF);
        mem().bytes[lin + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // Equipment: two diskette drives (bits 0, 6-7), colour 80x25 display (bits 4-5 = 10b).
    put16(bda + 0x10, 0x0061);
    put16(bda + 0x13, 640);       // conventional memory in KiB
    mem().bytes[bda + 0x49] = 3;  // video mode 3: 80x25 colour text
    put16(bda + 0x4A, 80);        // columns
    put16(bda + 0x4C, 0x1000);    // page size
    put16(bda + 0x4E, 0);         // page start offset
    put16(bda + 0x60, 0x0607);    // cursor shape: start line 6, end line 7
    mem().bytes[bda + 0x62] = 0;  // active page
    put16(bda + 0x63, 0x3D4);     // CRT controller port (colour)
    mem().bytes[bda + 0x84] = 24; // rows - 1
    put16(bda + 0x85, 16);        // character height
    // Keyboard buffer head/tail/start/end, as the BIOS lays it out.
    put16(bda + 0x1A, 0x1E);
    put16(bda + 0x1C, 0x1E);
    put16(bda + 0x80, 0x1E);
    put16(bda + 0x82, 0x3E);
}

void blank_text_pages() {
    // Both adapters' text memory shows blanks in light grey on black.
    for (std::uint32_t lin = 0xB0000; lin < 0xC0000; lin += 2) {
        mem().bytes[lin] = ' ';
        mem().bytes[lin + 1] = 0x07;
    }
}

void ensure_ready() {
    if (!mem().ready) memory_reset();
}

// Start paragraph of the block a far pointer names, or 0 when it names none.
std::uint32_t block_paragraph(FarPtr p) {
    if (p == 0) return 0;
    const std::uint32_t lin = linear(p).value;
    if (lin % PARAGRAPH != 0 || lin < HEAP_START || lin >= HEAP_END) return 0;
    const std::uint32_t i = (lin - HEAP_START) / PARAGRAPH;
    return mem().heap.length[i] && mem().heap.used[i] ? lin / PARAGRAPH : 0;
}

constexpr std::uint32_t run_index(std::uint32_t para) {
    return para - HEAP_START / PARAGRAPH;
}

constexpr std::uint32_t paragraphs_for(std::size_t bytes) {
    return std::max<std::uint32_t>(1,
                                   static_cast<std::uint32_t>((bytes + PARAGRAPH - 1) / PARAGRAPH));
}

} // namespace

void Heap::set_run(std::uint32_t i, std::uint32_t len, bool in_use, std::size_t size) {
    length[i] = len;
    used[i] = in_use;
    bytes[i] = static_cast<std::uint32_t>(size);
    first_of[i + len - 1] = i;
}

void Heap::join_next(std::uint32_t i) {
    const std::uint32_t next = i + length[i];
    if (next >= HEAP_PARAGRAPHS || used[next]) return;
    const std::uint32_t len = length[i] + length[next];
    length[next] = 0;
    set_run(i, len, false, 0);
}

void Heap::release(std::uint32_t i) {
    used[i] = false;
    bytes[i] = 0;
    join_next(i);
    if (i > 0) {
        const std::uint32_t prev = first_of[i - 1];
        if (!used[prev]) {
            const std::uint32_t len = length[prev] + length[i];
            length[i] = 0;
            set_run(prev, len, false, 0);
        }
    }
}

void Heap::split(std::uint32_t i, std::uint32_t len) {
    const std::uint32_t rest = length[i] - len;
    if (rest == 0) return;
    set_run(i, len, used[i], bytes[i]);
    set_run(i + len, rest, false, 0);
    join_next(i + len);
}

void memory_reset() {
    mem().fault = HeapFault{};
    // Before the first reset nothing has touched memory or the heap tables:
    // they are still zero, and leaving their pages untouched saves start-up time.
    if (mem().ready) {
        mem().bytes.fill(0);
        mem().heap.length.fill(0);
        mem().heap.used.fill(false);
    }
    setup_bios_data_area();
    blank_text_pages();
    mem().heap.bytes_in_use = 0;
    mem().heap.blocks_in_use = 0;
    mem().heap.set_run(0, HEAP_PARAGRAPHS, false, 0);
    mem().ready = true;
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
    if (p == 0) return nullptr;
    ensure_ready();
    const std::uint32_t lin = linear(p).value;
    if (!std::memchr(mem().bytes.data() + lin, 0, MEMORY_SIZE - lin)) return nullptr;
    return reinterpret_cast<char*>(mem().bytes.data() + lin);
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
    ensure_ready();
    if (mem().fault.countdown > 0 && bytes == mem().fault.bytes && --mem().fault.countdown == 0)
        return 0;
    if (bytes > HEAP_END - HEAP_START) return 0;
    const std::uint32_t want = paragraphs_for(bytes);
    for (std::uint32_t i = 0; i < HEAP_PARAGRAPHS; i += mem().heap.length[i]) {
        if (mem().heap.used[i] || mem().heap.length[i] < want) continue;
        mem().heap.used[i] = true;
        mem().heap.bytes[i] = static_cast<std::uint32_t>(bytes);
        mem().heap.split(i, want);
        mem().heap.bytes_in_use += bytes;
        ++mem().heap.blocks_in_use;
        const std::uint32_t para = HEAP_START / PARAGRAPH + i;
        std::memset(mem().bytes.data() + para * PARAGRAPH, 0, want * PARAGRAPH);
        return far_ptr(static_cast<std::uint16_t>(para), 0);
    }
    return 0;
}

void heap_free(FarPtr p) {
    const std::uint32_t para = block_paragraph(p);
    if (!para) return;
    const std::uint32_t i = run_index(para);
    mem().heap.bytes_in_use -= mem().heap.bytes[i];
    --mem().heap.blocks_in_use;
    mem().heap.release(i);
}

FarPtr heap_realloc(FarPtr p, std::size_t bytes) {
    if (p == 0) return heap_alloc(bytes);
    const std::uint32_t para = block_paragraph(p);
    if (!para || bytes > HEAP_END - HEAP_START) return 0;
    const std::uint32_t i = run_index(para);
    const std::uint32_t want = paragraphs_for(bytes);
    const std::size_t old_bytes = mem().heap.bytes[i];
    std::uint8_t* base = mem().bytes.data() + para * PARAGRAPH;
    if (want > mem().heap.length[i]) {
        const std::uint32_t next = i + mem().heap.length[i];
        if (next < HEAP_PARAGRAPHS && !mem().heap.used[next] &&
            mem().heap.length[i] + mem().heap.length[next] >= want) {
            const std::uint32_t len = mem().heap.length[i] + mem().heap.length[next];
            mem().heap.length[next] = 0;
            mem().heap.set_run(i, len, true, old_bytes);
        } else {
            // Move: the old block stays intact when there is no room.
            const FarPtr moved = heap_alloc(bytes);
            if (!moved) return 0;
            std::memcpy(mem().bytes.data() + linear(moved).value, base, std::min(old_bytes, bytes));
            heap_free(p);
            return moved;
        }
    }
    mem().heap.split(i, want);
    // What lies past the old size reads as zero, as in a fresh block.
    if (bytes > old_bytes) std::memset(base + old_bytes, 0, want * PARAGRAPH - old_bytes);
    mem().heap.bytes_in_use = mem().heap.bytes_in_use - old_bytes + bytes;
    mem().heap.bytes[i] = static_cast<std::uint32_t>(bytes);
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
    ensure_ready();
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; i < HEAP_PARAGRAPHS; i += mem().heap.length[i])
        if (!mem().heap.used[i]) best = std::max(best, mem().heap.length[i]);
    return static_cast<std::size_t>(best) * PARAGRAPH;
}

bool heap_contains(FarPtr p) {
    const std::uint32_t lin = linear(p).value;
    return lin >= HEAP_START && lin < HEAP_END;
}

} // namespace pc
