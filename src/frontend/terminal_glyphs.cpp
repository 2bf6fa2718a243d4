// The characters of the code page 437 codes on a terminal.
#include "frontend/terminal_glyphs.h"

#include <algorithm>
#include <sys/ioctl.h>

#include <linux/kd.h>

#include "text/cp437.h"

namespace frontend {

namespace {

// A code the Linux console's font may lack and what stands in for it, best
// first. kept: the console-setup fonts have it, so it stays when the font's
// map cannot be read.
struct StandIn {
    unsigned char code;
    bool kept;
    // Tried from left to right. Unused slots are zero and get skipped, and each chain ends in an
    // ASCII character, which counts as present in any font, so a search through the chain finds
    // something.
    char32_t chain[3];
};

constexpr StandIn STAND_INS[] = {
    // Symbols of the control range.
    {0x01, false, {U'o'}},
    {0x02, false, {U'●', U'o'}},
    {0x03, false, {U'*'}},
    {0x04, true, {U'*'}},
    {0x05, false, {U'*'}},
    {0x06, false, {U'*'}},
    {0x07, true, {U'*'}},
    {0x08, false, {U'█', U'#'}},
    {0x09, false, {U'o'}},
    {0x0A, false, {U'█', U'#'}},
    {0x0B, false, {U'*'}},
    {0x0C, false, {U'*'}},
    {0x0D, false, {U'*'}},
    {0x0E, false, {U'*'}},
    {0x0F, false, {U'¤', U'*'}},
    {0x10, false, {U'▶', U'>'}},
    {0x11, false, {U'◀', U'<'}},
    {0x12, false, {U'|'}},
    {0x16, false, {U'■', U'-'}},
    {0x17, false, {U'|'}},
    {0x18, true, {U'^'}},
    {0x19, true, {U'v'}},
    {0x1A, true, {U'>'}},
    {0x1B, true, {U'<'}},
    {0x1C, false, {U'└', U'+'}},
    {0x1D, false, {U'-'}},
    {0x1E, true, {U'^'}},
    {0x1F, true, {U'v'}},
    {0x7F, false, {U'^'}},
    {0xA9, false, {U'-'}},
    // Shades and blocks.
    {0xB0, true, {U'▒', U'#'}},
    {0xB1, true, {U'░', U'#'}},
    {0xB2, false, {U'▒', U'░', U'#'}},
    {0xDB, true, {U'■', U'#'}},
    {0xDC, false, {U'■', U'_'}},
    {0xDD, false, {U'█', U'|'}},
    {0xDE, false, {U'█', U'|'}},
    {0xDF, false, {U'■', U'-'}},
    {0xFE, true, {U'█', U'#'}},
    // Box drawing: double and mixed lines as single ones, single ones as ASCII.
    {0xB3, true, {U'|'}},
    {0xC4, true, {U'-'}},
    {0xDA, true, {U'+'}},
    {0xBF, true, {U'+'}},
    {0xC0, true, {U'+'}},
    {0xD9, true, {U'+'}},
    {0xC3, true, {U'+'}},
    {0xB4, true, {U'+'}},
    {0xC2, true, {U'+'}},
    {0xC1, true, {U'+'}},
    {0xC5, true, {U'+'}},
    {0xCD, true, {U'─', U'-'}},
    {0xBA, true, {U'│', U'|'}},
    {0xC9, true, {U'┌', U'+'}},
    {0xBB, true, {U'┐', U'+'}},
    {0xC8, true, {U'└', U'+'}},
    {0xBC, true, {U'┘', U'+'}},
    {0xCC, true, {U'├', U'+'}},
    {0xB9, true, {U'┤', U'+'}},
    {0xCB, true, {U'┬', U'+'}},
    {0xCA, true, {U'┴', U'+'}},
    {0xCE, true, {U'┼', U'+'}},
    {0xD5, true, {U'┌', U'+'}},
    {0xD6, true, {U'┌', U'+'}},
    {0xB8, true, {U'┐', U'+'}},
    {0xB7, true, {U'┐', U'+'}},
    {0xD4, true, {U'└', U'+'}},
    {0xD3, true, {U'└', U'+'}},
    {0xBE, true, {U'┘', U'+'}},
    {0xBD, true, {U'┘', U'+'}},
    {0xC6, true, {U'├', U'+'}},
    {0xC7, true, {U'├', U'+'}},
    {0xB5, true, {U'┤', U'+'}},
    {0xB6, true, {U'┤', U'+'}},
    {0xD1, true, {U'┬', U'+'}},
    {0xD2, true, {U'┬', U'+'}},
    {0xCF, true, {U'┴', U'+'}},
    {0xD0, true, {U'┴', U'+'}},
    {0xD8, true, {U'┼', U'+'}},
    {0xD7, true, {U'┼', U'+'}},
    // Greek letters and mathematical signs.
    {0xE0, false, {U'a'}},
    {0xE2, false, {U'G'}},
    {0xE4, false, {U'E'}},
    {0xE5, false, {U'o'}},
    {0xE7, false, {U't'}},
    {0xE8, false, {U'O'}},
    {0xE9, false, {U'O'}},
    {0xEA, false, {U'O'}},
    {0xEB, false, {U'd'}},
    {0xED, false, {U'o'}},
    {0xEE, false, {U'e'}},
    {0xF4, false, {U'('}},
    {0xF5, false, {U')'}},
    {0xF9, false, {U'·', U'.'}},
    {0xFA, true, {U'.'}},
    {0xFB, false, {U'v'}},
};

// Encodes one character as UTF-8 in one to three bytes, so c must be below 0x10000. For example,
// U+2500 (─) takes the last branch and gives E2 94 80.
Utf8Glyph utf8_of(char32_t c) {
    Utf8Glyph g{};
    if (c < 0x80) {
        g.bytes[0] = static_cast<char>(c);
        g.size = 1;
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00B7 (·) becomes C2 B7.
        g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        g.size = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        g.size = 3;
    }
    return g;
}

} // namespace

GlyphTable cp437_glyph_table() {
    GlyphTable t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] =
            utf8_of(text::cp437_to_unicode(static_cast<unsigned char>(c)));
    return t;
}

GlyphTable console_glyph_table(const std::vector<char32_t>& font) {
    GlyphTable t = cp437_glyph_table();
    auto has = [&](char32_t c) {
        return c < 0x80 || std::binary_search(font.begin(), font.end(), c);
    };
    for (const StandIn& s : STAND_INS) {
        const char32_t own = text::cp437_to_unicode(s.code);
        char32_t shown = U'?';
        if (font.empty()) {
            // Without a map, 0xB0 (kept) stays ░, while 0xB2 (not kept) becomes ▒, the first of
            // its chain, with no check that the font has it.
            shown = s.kept ? own : s.chain[0];
        } else if (has(own)) {
            shown = own;
        } else {
            // If ═ (0xCD) is missing, ─ is taken when the font has it, otherwise the ASCII hyphen.
            for (char32_t c : s.chain)
                if (c != 0 && has(c)) {
                    shown = c;
                    break;
                }
        }
        t[s.code] = utf8_of(shown);
    }
    // With an empty list the pass below would find every unlisted character outside ASCII missing
    // and turn it into a question mark.
    if (font.empty()) return t;
    // Codes of no stand-in whose character the font lacks.
    for (int c = 1; c < 256; ++c) {
        // Printable ASCII needs no check. Code 0 is left out by the loop's start and keeps its
        // entry from the full table.
        if (c >= 0x20 && c < 0x7F) continue;
        const char32_t own = text::cp437_to_unicode(static_cast<unsigned char>(c));
        const bool listed = std::any_of(std::begin(STAND_INS), std::end(STAND_INS),
                                        [&](const StandIn& s) { return s.code == c; });
        if (!listed && !has(own)) t[static_cast<std::size_t>(c)] = utf8_of(U'?');
    }
    return t;
}

std::vector<char32_t> console_font_characters(int fd) {
    std::vector<unipair> pairs(8192);
    unimapdesc desc{static_cast<unsigned short>(pairs.size()), pairs.data()};
    // Fails when fd is not a Linux console, for instance; the empty result then makes
    // console_glyph_table go by the kept flags.
    if (ioctl(fd, GIO_UNIMAP, &desc) != 0) return {};
    std::vector<char32_t> chars;
    chars.reserve(desc.entry_ct);
    // The call has replaced entry_ct with the number of pairs in the map, so the size of the
    // buffer bounds the loop as well.
    for (unsigned i = 0; i < desc.entry_ct && i < pairs.size(); ++i)
        chars.push_back(pairs[i].unicode);
    // The order serves the binary search in console_glyph_table, and unique drops only equal
    // neighbours, so sorting has to come first.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return chars;
}

} // namespace frontend
