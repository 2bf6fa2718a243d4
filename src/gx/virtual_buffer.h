// The kit's virtual buffers and its disk memory manager.
//
// A virtual buffer is named by a caller's 128-byte descriptor in the virtual
// PC's memory; the kit writes its record there (a mark, a handle into the
// kit's buffer table, the size, display type and memory kind) and holds the
// pixels itself, one colour number a byte. The table and the store are
// bounded: MAX_VIRTUAL_BUFFERS buffers, STORE_BYTES bytes of pixels.
//
// The disk memory manager backs buffers of MEMORY_KIND_DISK: it must be
// installed before one is created. It keeps everything in memory; it writes
// no swap file, so install only records the swap directory.
//
// Pixel copies take a rectangle (x1, y1)-(x2, y2), half-open as in
// graphics.h, and put the pixels at the same place in the target; the
// "screen" is the drawing page. Parts outside either side are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

namespace gx {

constexpr std::size_t DESCRIPTOR_BYTES = 128;
constexpr int MEMORY_KIND_CONVENTIONAL = 0;
constexpr int MEMORY_KIND_EXPANDED = 1;
constexpr int MEMORY_KIND_DISK = 2;
constexpr int MAX_VIRTUAL_BUFFERS = 64;
constexpr std::size_t STORE_BYTES = std::size_t{64} * 640 * 480;
constexpr std::size_t SWAP_DIRECTORY_BYTES = 260;

// Disk memory manager. query gives GX_SUCCESS when installed.
int disk_manager_install(const char* swap_directory);
int disk_manager_query();
int disk_manager_remove();
// The swap directory given at install ("" when not installed).
const char* disk_manager_directory();

// Creates a width x height buffer (1-640, 1-480) of a display type in a
// memory kind, zero-filled, recorded in the descriptor.
int vb_create(pc::FarPtr descriptor, int memory_kind, int display_type, int width, int height);
// Releases the buffer; the descriptor is cleared.
int vb_destroy(pc::FarPtr descriptor);
// The buffer takes a display page (0 or 1) as its pixels from now on, so a
// copy into it is a copy onto that page; its own pixels are released.
int vb_attach_page(pc::FarPtr descriptor, int page);
// Width and height of a live buffer, or GX_BAD_DESCRIPTOR.
int vb_size(pc::FarPtr descriptor, int* width, int* height);
// The buffer's pixels (width x height bytes), or nullptr.
std::uint8_t* vb_pixels(pc::FarPtr descriptor);

int copy_screen_to_buffer(int x1, int y1, int x2, int y2, pc::FarPtr buffer);
int copy_buffer_to_screen(pc::FarPtr buffer, int x1, int y1, int x2, int y2);
int copy_buffer_to_buffer(pc::FarPtr from, pc::FarPtr to, int x1, int y1, int x2, int y2);

// Buffers alive and pixel bytes held (for tests and measures).
int vb_count();
std::size_t vb_store_bytes();

void virtual_buffer_reset();

} // namespace gx
