// Graphics mode of the screen: the resources it needs for the run (the text
// pages, virtual buffers 0 and 1, the ROM font, the kit's disk manager),
// their set-up and teardown, and the menus' saved images.
//
// Virtual buffer 0 stands for display page 0 and virtual buffer 1 for page
// 1, so the kit's copy from buffer 0 to buffer 1 is the hidden-page copy and
// a menu's image is saved from and restored to what page 0 shows.
#pragma once

#include <cstdint>

#include "pc/memory.h"

namespace screen {

// Set-up exit codes.
constexpr int GRAPHICS_NO_TEXT_PAGE0 = 5;
constexpr int GRAPHICS_NO_TEXT_PAGE1 = 6;
constexpr int GRAPHICS_NO_BUFFER0 = 7;
constexpr int GRAPHICS_NO_BUFFER1 = 8;
constexpr int GRAPHICS_NO_DISK_MANAGER = 9;

// The kit's memory kind of every virtual buffer of the run.
constexpr std::int16_t VIRTUAL_MEMORY_KIND = 2;

// 0, or one of the exit codes above.
int graphics_setup();
void graphics_teardown();

// The text pages of graphics mode (null outside it; page 1 only with USEPAGE1).
std::uint8_t* graphics_text_page0();
std::uint8_t* graphics_text_page1();
// Descriptors of virtual buffers 0 and 1 (0 when not made).
pc::FarPtr graphics_buffer0();
pc::FarPtr graphics_buffer1();
// The memory kind chosen by the set-up (0 before it).
std::int16_t virtual_memory_kind();

// A menu's image: a descriptor of a 640x480 virtual buffer.
enum ImageResult {
    IMAGE_MADE,          // *image names the new buffer
    IMAGE_NO_DESCRIPTOR, // no memory for the descriptor: *image stays 0
    IMAGE_KIT_FAILED,    // the kit made no buffer; the descriptor was released
};
ImageResult create_image(pc::FarPtr* image);
// Destroys the buffer and releases the descriptor; *image becomes 0.
void free_image(pc::FarPtr* image);
// Pixels of the cell rectangle between the screen and an image, at the same place.
void save_image(pc::FarPtr image, int row, int col, int width, int height);
void restore_image(pc::FarPtr image, int row, int col, int width, int height);

// Releases everything graphics mode holds (the run state's reset).
void graphics_mode_reset();

} // namespace screen
