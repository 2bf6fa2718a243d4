// Video BIOS of the virtual PC: 80x25 text modes 2 (monochrome, B000h) and
// 3 (colour, B800h), eight pages of 1000h bytes each, cursor shape and
// position per page, the displayed page, character and attribute access,
// teletype output with scrolling, window scrolling.
//
// All state lives where the BIOS keeps it: the BIOS data area and the text
// pages in memory. Positions outside a page are never written: a cell
// position past the page's 2000 cells is dropped on writes and reads as a
// blank (0720h).
#pragma once

#include <cstdint>
#include <string>

#include "pc/memory.h"

namespace pc {

constexpr std::uint8_t VIDEO_MODE_MONO = 2;   // 80x25 monochrome text
constexpr std::uint8_t VIDEO_MODE_COLOUR = 3; // 80x25 colour text
constexpr int VIDEO_PAGES = 8;
constexpr std::uint16_t VIDEO_PAGE_BYTES = 0x1000;
constexpr int VIDEO_PAGE_CELLS = 2000;
constexpr std::uint16_t COLOUR_SEGMENT = 0xB800;
constexpr std::uint16_t MONO_SEGMENT = 0xB000;
constexpr std::uint16_t BLANK_CELL = 0x0720;
// The shape the BIOS sets with a mode: lines 6 to 7.
constexpr std::uint16_t DEFAULT_CURSOR_SHAPE = 0x0607;
// BIOS equipment word as the virtual PC reports it: two diskette drives and
// an 80x25 colour display (bits 4-5 = 10b).
constexpr std::uint16_t EQUIPMENT_WORD = 0x0061;

// Mode set (int 10h AH=00h): modes 2 and 3 are served, others ignored.
// Clears every page to blanks unless keep_memory (AL bit 7), selects page 0,
// homes every cursor and sets the default cursor shape.
void video_set_mode(std::uint8_t mode, bool keep_memory = false);
std::uint8_t video_mode();
// Segment of the text pages of the current mode (B800h or B000h).
std::uint16_t video_segment();
// Address of a page's first cell (pages taken modulo VIDEO_PAGES).
FarPtr video_page_address(int page);

std::uint8_t video_active_page();
void video_set_active_page(int page); // pages outside 0-7 are ignored

// Cursor position per page, as the BIOS keeps it (no range check, like the BIOS).
void video_set_cursor(int page, std::uint8_t row, std::uint8_t column);
void video_get_cursor(int page, std::uint8_t* row, std::uint8_t* column);
// Shape: start scan line in the high byte, end line in the low byte.
std::uint16_t video_cursor_shape();
void video_set_cursor_shape(std::uint16_t shape);
// True when the shape shows a cursor (start line not disabled by bit 5 and
// not below the end line).
bool video_cursor_visible(std::uint16_t shape);

// Cell at a page's cursor (AH=08h): attribute << 8 | character.
std::uint16_t video_read_at_cursor(int page);
// Writes count copies of the character at a page's cursor without moving it
// (AH=09h with attribute, AH=0Ah keeping each cell's attribute). Stops at the
// end of the page.
void video_write_at_cursor(int page, std::uint8_t character, std::uint8_t attribute, int count,
                           bool with_attribute);

// Direct cell access by position, for the page copy and presenters.
std::uint16_t video_cell(int page, int row, int column);
void video_put_cell(int page, int row, int column, std::uint16_t cell);

// Scrolls the window (top,left)-(bottom,right) of a page up (AH=06h) or
// down (AH=07h) by lines, filling with blanks of the attribute; lines 0 or
// more than the window height clears it. The window is clipped to 80x25.
void video_scroll_up(int page, int lines, std::uint8_t attribute, int top, int left, int bottom,
                     int right);
void video_scroll_down(int page, int lines, std::uint8_t attribute, int top, int left, int bottom,
                       int right);

// Teletype output (AH=0Eh) on the displayed page: BEL is ignored, BS moves
// one column left (not past column 0), LF moves down, CR to column 0; other
// characters are written and the cursor advances, wrapping at column 80. At
// the bottom row a line feed scrolls the page up by one line, the new line
// taking the attribute of the cell under the cursor. attribute -1 keeps the
// written cell's attribute, as the BIOS does in text mode; 0-255 sets it.
void bios_teletype(char c, int attribute = -1);

// Back to mode 3, page 0, cleared pages, the equipment word set.
void bios_video_reset();

// A cell (attribute << 8 | character) for people: "'A' on 1F", "C9 on 1F".
std::string cell_name(std::uint16_t cell);

} // namespace pc
