// The characters the terminal presenter writes for the 256 code page 437
// codes: their Unicode forms, or on the Linux console, whose font may lack
// some of them, stand-ins the font has.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace frontend {

// One character as UTF-8.
struct Utf8Glyph {
    char bytes[4];
    std::uint8_t size;
};
using GlyphTable = std::array<Utf8Glyph, 256>;

// Every code as its code page 437 character.
GlyphTable cp437_glyph_table();

// For the Linux console. font: the characters its font has (sorted), as
// console_font_characters reads them; empty when they cannot be read, and
// then the console-setup fonts' set is assumed (see docs/terminal.md): the
// codes they lack get their first stand-in. Otherwise each code whose
// character the font lacks gets the first of its stand-ins it has; ASCII
// stand-ins are always there, and a code with none shows '?'.
GlyphTable console_glyph_table(const std::vector<char32_t>& font);

// The characters of the font loaded on the Linux console fd (its Unicode
// map, GIO_UNIMAP), sorted; empty when fd is no console or the map cannot
// be read.
std::vector<char32_t> console_font_characters(int fd);

} // namespace frontend
