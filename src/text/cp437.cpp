// Code page 437 to Unicode and back.
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace text {

namespace {

// clang-format off
constexpr char16_t LOW[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Indexed by the byte minus 0x80, so byte 0x82 is entry 2, U+00E9. No entry lies below U+00A0 or
// needs more than 16 bits, which is why cp437_to_utf8 never needs a fourth byte.
constexpr char16_t HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

using ReverseEntry = std::pair<char16_t, unsigned char>;

// Code points of the glyph bytes (0x01-0x1F, 0x7F-0xFF), sorted for a binary search.
std::array<ReverseEntry, 160> make_reverse() {
    // 31 low glyphs, one for 0x7F and 128 high ones fill the 160 places exactly. A place left over
    // would stay zero and sort to the front as a false entry.
    std::array<ReverseEntry, 160> r{};
    std::size_t n = 0;
    // Byte 0 is left out because it shows as a space, and a space has to map back to 0x20.
    for (int c = 1; c < 32; ++c)
        r[n++] = {LOW[c], static_cast<unsigned char>(c)};
    r[n++] = {0x2302, 0x7F};
    for (int c = 0; c < 128; ++c)
        r[n++] = {HIGH[c], static_cast<unsigned char>(0x80 + c)};
    std::sort(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n));
    return r;
}

// Built on the first lookup and shared by all later ones; the language makes the initialisation of
// a local static happen once, even with several threads.
const std::array<ReverseEntry, 160>& reverse_table() {
    static const std::array<ReverseEntry, 160> table = make_reverse();
    return table;
}

// One UTF-8 sequence at text[0..length): its code point and length, or 0
// when no valid sequence starts there (overlong forms and surrogates are not
// valid).
std::size_t decode_utf8(const unsigned char* p, std::size_t length, char32_t* code) {
    // At least one byte must be there; both callers loop only while i < length.
    const unsigned char c = p[0];
    std::size_t n;
    char32_t u;
    // 0xC0 and 0xC1 could start only overlong forms, so they are shut out here and the range check
    // at the end needs no case for two bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        u = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        u = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, so a sequence cut at the end is refused without reading past the
    // text.
    if (n > length) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        u = (u << 6) | (p[i] & 0x3F);
    }
    // E0 80 AF, for example, decodes to 0x2F, which fits one byte, and is refused as overlong.
    if ((n == 3 && u < 0x800) || (n == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
        (u >= 0xD800 && u <= 0xDFFF))
        return 0;
    *code = u;
    return n;
}

// The code point has a CP437 form: ASCII, or a glyph of the table.
bool has_cp437_form(char32_t u) {
    // '?' is also the answer for "no such character", so ASCII is accepted first; otherwise a real
    // '?' or a line feed would count as missing.
    return u < 0x80 || unicode_to_cp437(u) != '?';
}

} // namespace

Utf8Fit utf8_fit(const char* text, std::size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    Utf8Fit fit = UTF8_ASCII;
    // The fit only rises from its start value, so an empty text is UTF8_ASCII. Pieces of one file
    // must be split between sequences, since a cut one gives UTF8_NO.
    for (std::size_t i = 0; i < length;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t u = 0;
        const std::size_t n = decode_utf8(p + i, length - i, &u);
        if (n == 0 || !has_cp437_form(u)) return UTF8_NO;
        fit = UTF8_CP437;
        i += n;
    }
    return fit;
}

std::size_t utf8_to_cp437(char* text, std::size_t length) {
    auto* p = reinterpret_cast<unsigned char*>(text);
    // Each round writes one byte and reads at least one, so out never overtakes i and the
    // conversion can share the buffer. 61 C3 A9 becomes 61 82, length 2.
    std::size_t out = 0;
    for (std::size_t i = 0; i < length;) {
        char32_t u = 0;
        const std::size_t n = p[i] < 0x80 ? 0 : decode_utf8(p + i, length - i, &u);
        // ASCII and invalid bytes are both copied singly, so decoding starts afresh at the very
        // next byte and control characters keep their values.
        if (n == 0) {
            p[out++] = p[i++];
            continue;
        }
        p[out++] = unicode_to_cp437(u);
        i += n;
    }
    // When nothing shrinks this writes at text[length], so the buffer needs one byte more than
    // length.
    p[out] = '\0';
    return out;
}

char32_t cp437_to_unicode(unsigned char c) {
    if (c < 0x20) return LOW[c];
    if (c == 0x7F) return 0x2302;
    if (c >= 0x80) return HIGH[c - 0x80];
    return c;
}

unsigned char unicode_to_cp437(char32_t u) {
    // 0x7F and the control codes 0x01 to 0x1F are not passed through: their bytes stand for glyphs
    // here, so as code points they end in '?'.
    if (u >= 0x20 && u < 0x7F) return static_cast<unsigned char>(u);
    if (u == 0) return ' ';
    const auto& table = reverse_table();
    auto end = table.end();
    // The 0 sorts before every byte paired with the same code point, so the search lands on the
    // entry if there is one. The cast drops high bits, so U+12302 would search for U+2302; the
    // test against the full u refuses it.
    auto it = std::lower_bound(table.begin(), end, ReverseEntry{static_cast<char16_t>(u), 0});
    if (u <= 0xFFFF && it != end && it->first == u) return it->second;
    return '?';
}

std::size_t cp437_to_utf8(unsigned char c, char* out) {
    char32_t u = cp437_to_unicode(c);
    // No NUL is added in any branch; the caller goes by the returned count.
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    // Byte 0xB1 is U+2592 and gives E2 96 92.
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

} // namespace text
