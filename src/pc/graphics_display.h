// The virtual PC's graphics display: a 640x480, 16-colour frame buffer with
// two display pages, and the video ROM's 8x16 character set.
//
// Pixels are colour numbers 0-15 in PC order, one byte each, row after row.
// The ROM font lives in real-mode memory at VIDEO_ROM_SEGMENT:VGA_FONT_OFFSET
// (int 10h AX=1130h BH=06h gives its address); rom_font_8x16() is the same
// 4096 bytes for presenters, which need no memory access.
#pragma once

#include <cstdint>

#include "pc/memory.h"
#include "pc/presenter.h"

namespace pc {

constexpr int GRAPHICS_COLOURS = 16;
constexpr int GRAPHICS_PAGES = 2;
constexpr int GRAPHICS_PIXELS = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;
// The BIOS mode number of the 640x480 16-colour mode.
constexpr std::uint8_t VIDEO_MODE_GRAPHICS = 0x12;

constexpr int FONT_GLYPHS = 256;
constexpr int FONT_HEIGHT = 16;
constexpr int FONT_BYTES = FONT_GLYPHS * FONT_HEIGHT;
constexpr std::uint16_t VIDEO_ROM_SEGMENT = 0xC000;
constexpr std::uint16_t VGA_FONT_OFFSET = 0x0100;

// The 8x16 glyphs in CP437 order: 16 bytes a glyph, top row first, bit 7 the
// leftmost pixel.
const std::uint8_t* rom_font_8x16();
// Real-mode address of the ROM copy of the same font.
constexpr FarPtr rom_font_address() {
    return far_ptr(VIDEO_ROM_SEGMENT, VGA_FONT_OFFSET);
}
// Copies the font into the video ROM area of memory (memory_reset does, at power-on).
void install_rom_font();

// Graphics mode on or off. Switching on clears both pages to colour 0 and
// shows page 0; switching off leaves the pixels unused until the next switch.
void display_set_graphics(bool on);
bool display_graphics();

// Pixels of a page (0 or 1; others give nullptr), GRAPHICS_PIXELS bytes.
std::uint8_t* display_page(int page);
int display_shown_page();
void display_show_page(int page); // pages other than 0 and 1 are ignored

// The pointer shape drawn over the shown page when frames are built, with its
// hot spot at the mouse driver's position; it is never written into a page.
// Rows of 16 pixels, 16 rows; POINTER_TRANSPARENT leaves the page showing.
constexpr std::uint8_t POINTER_TRANSPARENT = 0xFF;
struct PointerImage {
    std::uint8_t pixels[16][16];
    int hot_x;
    int hot_y;
};
// A null image keeps the one set before.
void display_set_pointer(const PointerImage* image, bool visible);
bool display_pointer_visible();

// The shown page with the pointer drawn over it, GRAPHICS_PIXELS bytes; the
// pointer stays valid until the next call.
const std::uint8_t* display_compose();

// The text cells a frame carries in graphics mode: 2000 cells at a real-mode
// address (the text layer's shadow page); 0 means the active text page.
void display_set_text_cells(FarPtr cells);
FarPtr display_text_cells();

// Beside each page, the graphics kit's record of the text it drew there: a
// cell (attribute << 8 | character) for each of the 80x25 cells where a whole
// glyph was drawn and has not been painted over since but by lines, 0 where
// not. The display never looks at it; presenters that show cells read it.
std::uint16_t* display_page_text(int page); // nullptr for pages other than 0 and 1

// Power-on state: text mode, pages cleared, no pointer.
void graphics_display_reset();

} // namespace pc
