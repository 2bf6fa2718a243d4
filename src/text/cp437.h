// Code page 437: the PC's character set, to and from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text {

// The Unicode code point shown for a CP437 byte (0x00-0x1F as their PC glyphs; 0 as a space).
char32_t cp437_to_unicode(unsigned char c);
// The CP437 byte for a code point; '?' when the character has none.
unsigned char unicode_to_cp437(char32_t u);
// UTF-8 of a CP437 byte into out (at least 4 bytes); gives the number of bytes.
std::size_t cp437_to_utf8(unsigned char c, char* out);

} // namespace text
