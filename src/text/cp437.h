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

// How a text reads as UTF-8, for choosing how to read a file:
// UTF8_ASCII   no byte above 0x7F (both readings agree);
// UTF8_CP437   valid UTF-8 with at least one multi-byte sequence, every
//              character of which has a CP437 form;
// UTF8_NO      anything else: a byte that starts no valid sequence, a
//              sequence cut at the end, an overlong or surrogate form, or a
//              character CP437 lacks.
enum Utf8Fit : int { UTF8_ASCII = 0, UTF8_CP437 = 1, UTF8_NO = 2 };
Utf8Fit utf8_fit(const char* text, std::size_t length);
// The fit of two pieces of one file: the worse of the two.
inline Utf8Fit utf8_fit_join(Utf8Fit a, Utf8Fit b) {
    return a > b ? a : b;
}

// In place: every valid UTF-8 sequence of text becomes its CP437 byte ('?'
// for a character without one); other bytes stay as they are. Ends the text
// with a NUL and gives its new length (never more than length).
std::size_t utf8_to_cp437(char* text, std::size_t length);

} // namespace text
