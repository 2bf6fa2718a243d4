// Virtual buffers and the disk memory manager of the graphics kit.
#include "gx/virtual_buffer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gx/graphics.h"
#include "gx/kit.h"
#include "gx/kit_state.h"
#include "gx/text.h"
#include "pc/graphics_display.h"

namespace gx {

namespace {

// Descriptor layout, little-endian words after a four-byte mark.
constexpr char DESCRIPTOR_MARK[4] = {'G', 'X', 'V', 'B'};
// The offsets count bytes from the descriptor's start. Only the mark and this handle are read back
// by lookup; size and pixels come from the table, so changing the other words does not alter the
// buffer.
constexpr std::uint16_t OFFSET_HANDLE = 4;
constexpr std::uint16_t OFFSET_WIDTH = 6;
constexpr std::uint16_t OFFSET_HEIGHT = 8;
constexpr std::uint16_t OFFSET_DISPLAY = 10;
constexpr std::uint16_t OFFSET_KIND = 12;

BufferStore& store() {
    return kit_state().store;
}

// Adds in linear addresses, so a field past the end of a segment is still reached instead of
// wrapping to its start.
pc::FarPtr field(pc::FarPtr descriptor, std::uint16_t offset) {
    return pc::far_from_linear(pc::linear(descriptor) + offset);
}

// All 128 bytes must be reachable as one span, since vb_create and vb_destroy clear them in one
// go.
bool descriptor_in_memory(pc::FarPtr descriptor) {
    return descriptor != 0 && pc::host_span(pc::linear(descriptor), DESCRIPTOR_BYTES) != nullptr;
}

// The table entry a descriptor names, or nullptr.
Buffer* lookup(pc::FarPtr descriptor) {
    if (!descriptor_in_memory(descriptor)) return nullptr;
    const std::uint8_t* d = pc::host_span(pc::linear(descriptor), DESCRIPTOR_BYTES);
    if (std::memcmp(d, DESCRIPTOR_MARK, sizeof DESCRIPTOR_MARK) != 0) return nullptr;
    int handle = pc::peek16(field(descriptor, OFFSET_HANDLE));
    if (handle < 1 || handle > MAX_VIRTUAL_BUFFERS) return nullptr;
    Buffer& b = store().buffers[static_cast<std::size_t>(handle - 1)];
    return b.live ? &b : nullptr;
}

std::uint8_t* pixels_of(Buffer& b) {
    // An attached page wins over the buffer's own pixels, which are gone by then.
    return b.page >= 0 ? pc::display_page(b.page) : b.pixels.get();
}

struct Surface {
    std::uint8_t* pixels;
    int width, height;
    std::uint16_t* text; // the record of drawn text, or nullptr
};

Surface screen_surface() {
    return {drawing_surface(), pc::GRAPHICS_WIDTH, pc::GRAPHICS_HEIGHT,
            pc::display_page_text(drawing_page())};
}

std::uint16_t* text_of(Buffer& b) {
    if (b.page >= 0) return pc::display_page_text(b.page);
    return b.text ? b.text->data() : nullptr;
}

// Copies the rectangle, clipped to both surfaces, at the same place.
void copy_rect(const Surface& from, const Surface& to, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min({x2, from.width, to.width});
    y2 = std::min({y2, from.height, to.height});
    if (x1 >= x2 || !from.pixels || !to.pixels || from.pixels == to.pixels) return;
    for (int y = y1; y < y2; ++y)
        std::memcpy(to.pixels + y * to.width + x1, from.pixels + y * from.width + x1,
                    static_cast<std::size_t>(x2 - x1));
    text_record_copy(from.text, to.text, x1, y1, x2, y2);
}

int buffer_surface(pc::FarPtr descriptor, Surface* s) {
    Buffer* b = lookup(descriptor);
    if (!b) return GX_BAD_DESCRIPTOR;
    *s = {pixels_of(*b), b->width, b->height, text_of(*b)};
    return GX_SUCCESS;
}

} // namespace

int disk_manager_install(const char* swap_directory) {
    if (!swap_directory || std::strlen(swap_directory) >= SWAP_DIRECTORY_BYTES)
        return GX_BAD_ARGUMENT;
    if (fault_due(KitFault::DISK_MANAGER)) return GX_NOT_INSTALLED;
    std::strcpy(store().swap_directory, swap_directory);
    store().manager_installed = true;
    return GX_SUCCESS;
}

int disk_manager_query() {
    return store().manager_installed ? GX_SUCCESS : GX_NOT_INSTALLED;
}

int disk_manager_remove() {
    if (!store().manager_installed) return GX_NOT_INSTALLED;
    store().manager_installed = false;
    store().swap_directory[0] = '\0';
    return GX_SUCCESS;
}

const char* disk_manager_directory() {
    return store().swap_directory;
}

int vb_create(pc::FarPtr descriptor, int memory_kind, int display_type, int width, int height) {
    if (!descriptor_in_memory(descriptor)) return GX_BAD_ARGUMENT;
    if (memory_kind < MEMORY_KIND_CONVENTIONAL || memory_kind > MEMORY_KIND_DISK)
        return GX_BAD_ARGUMENT;
    if (display_type != DISPLAY_VGA_640X480X16) return GX_BAD_DISPLAY;
    if (width < 1 || width > pc::GRAPHICS_WIDTH || height < 1 || height > pc::GRAPHICS_HEIGHT)
        return GX_BAD_ARGUMENT;
    if (memory_kind == MEMORY_KIND_DISK && !store().manager_installed) return GX_NOT_INSTALLED;
    if (fault_due(KitFault::BUFFER_CREATE)) return GX_NO_MEMORY;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (store().bytes + bytes > STORE_BYTES) return GX_NO_MEMORY;
    auto slot = std::find_if(store().buffers.begin(), store().buffers.end(),
                             [](const Buffer& b) { return !b.live; });
    if (slot == store().buffers.end()) return GX_NO_MEMORY;
    std::unique_ptr<std::uint8_t, PixelFree> pixels(
        static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!pixels) return GX_NO_MEMORY;
    *slot = Buffer{true, width, height, -1, std::move(pixels), nullptr};
    if (width == pc::GRAPHICS_WIDTH && height == pc::GRAPHICS_HEIGHT)
        slot->text =
            std::make_unique<std::array<std::uint16_t, pc::SCREEN_ROWS * pc::SCREEN_COLUMNS>>();
    store().bytes += bytes;
    std::uint8_t* d = pc::host_span(pc::linear(descriptor), DESCRIPTOR_BYTES);
    std::memset(d, 0, DESCRIPTOR_BYTES);
    std::memcpy(d, DESCRIPTOR_MARK, sizeof DESCRIPTOR_MARK);
    pc::poke16(field(descriptor, OFFSET_HANDLE),
               static_cast<std::uint16_t>(slot - store().buffers.begin() + 1));
    pc::poke16(field(descriptor, OFFSET_WIDTH), static_cast<std::uint16_t>(width));
    pc::poke16(field(descriptor, OFFSET_HEIGHT), static_cast<std::uint16_t>(height));
    pc::poke16(field(descriptor, OFFSET_DISPLAY), static_cast<std::uint16_t>(display_type));
    pc::poke16(field(descriptor, OFFSET_KIND), static_cast<std::uint16_t>(memory_kind));
    return GX_SUCCESS;
}

int vb_destroy(pc::FarPtr descriptor) {
    Buffer* b = lookup(descriptor);
    if (!b) return GX_BAD_DESCRIPTOR;
    store().bytes -= static_cast<std::size_t>(b->width) * static_cast<std::size_t>(b->height);
    *b = Buffer{};
    std::memset(pc::host_span(pc::linear(descriptor), DESCRIPTOR_BYTES), 0, DESCRIPTOR_BYTES);
    return GX_SUCCESS;
}

int vb_attach_page(pc::FarPtr descriptor, int page) {
    Buffer* b = lookup(descriptor);
    if (!b) return GX_BAD_DESCRIPTOR;
    if (page < 0 || page >= pc::GRAPHICS_PAGES || b->width != pc::GRAPHICS_WIDTH ||
        b->height != pc::GRAPHICS_HEIGHT)
        return GX_BAD_ARGUMENT;
    b->page = page;
    b->pixels.reset();
    b->text.reset();
    return GX_SUCCESS;
}

int vb_size(pc::FarPtr descriptor, int* width, int* height) {
    Buffer* b = lookup(descriptor);
    if (!b) return GX_BAD_DESCRIPTOR;
    *width = b->width;
    *height = b->height;
    return GX_SUCCESS;
}

// A pointer to the buffer's own pixels holds only until the buffer is destroyed, attached to a
// page or reset.
std::uint8_t* vb_pixels(pc::FarPtr descriptor) {
    Buffer* b = lookup(descriptor);
    return b ? pixels_of(*b) : nullptr;
}

int copy_screen_to_buffer(int x1, int y1, int x2, int y2, pc::FarPtr buffer) {
    Surface to{};
    if (int rc = buffer_surface(buffer, &to); rc != GX_SUCCESS) return rc;
    copy_rect(screen_surface(), to, x1, y1, x2, y2);
    return GX_SUCCESS;
}

int copy_buffer_to_screen(pc::FarPtr buffer, int x1, int y1, int x2, int y2) {
    Surface from{};
    if (int rc = buffer_surface(buffer, &from); rc != GX_SUCCESS) return rc;
    copy_rect(from, screen_surface(), x1, y1, x2, y2);
    return GX_SUCCESS;
}

int copy_buffer_to_buffer(pc::FarPtr from, pc::FarPtr to, int x1, int y1, int x2, int y2) {
    Surface a{}, b{};
    // Both descriptors are resolved before a pixel moves, so a bad target leaves everything as it
    // was.
    if (int rc = buffer_surface(from, &a); rc != GX_SUCCESS) return rc;
    if (int rc = buffer_surface(to, &b); rc != GX_SUCCESS) return rc;
    copy_rect(a, b, x1, y1, x2, y2);
    return GX_SUCCESS;
}

int vb_count() {
    return static_cast<int>(std::count_if(store().buffers.begin(), store().buffers.end(),
                                          [](const Buffer& b) { return b.live; }));
}

std::size_t vb_store_bytes() {
    return store().bytes;
}

void virtual_buffer_reset() {
    store().manager_installed = false;
    store().swap_directory[0] = '\0';
    for (Buffer& b : store().buffers)
        b = Buffer{};
    store().bytes = 0;
}

} // namespace gx
