// Pixels on terminals that take them: the kitty graphics protocol, and the
// detection of sixel graphics.
#include "frontend/terminal_pixels.h"

#include <cstdio>

#include "text/scanner.h"

namespace frontend {

namespace {

// Reads a terminal's replies to the pixel query, and turns a picture into kitty escape sequences.
// The detection functions share da1_start, which finds the complete DA1 answer: its presence ends
// the wait for replies, its position decides whether a kitty answer counts, and its parameters
// tell of sixel. Drawing encodes the picture as PNG, then base64, then sends it in chunks. Nothing
// is kept between calls; results go into strings the caller passes in.
constexpr char KITTY_ANSWER[] = "\x1b_Gi=31;OK\x1b\\";
// A multiple of 4, so that no chunk but the last can end inside a base64 group.
constexpr std::size_t KITTY_CHUNK = 4096; // base64 bytes per escape sequence
constexpr int KITTY_IMAGE_ID = 1;

// Where the DA1 answer starts and ends (past its 'c'); npos when it is not complete.
std::size_t da1_start(std::string_view s, std::size_t* end) {
    // A sequence that opens like DA1 but has another final byte, or is cut off, is passed over and
    // the search goes on behind it.
    for (std::size_t at = s.find("\x1b[?"); at != std::string_view::npos;
         at = s.find("\x1b[?", at + 1)) {
        std::size_t i = at + 3;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'))
            ++i;
        if (i < s.size() && s[i] == 'c') {
            *end = i + 1;
            return at;
        }
    }
    return std::string_view::npos;
}

void append_base64(std::string_view bytes, std::string& out) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up from being sign-extended over their neighbours. "Man"
        // is 0x4D616E, which gives "TWFu".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += DIGITS[(v >> 6) & 63];
        out += DIGITS[v & 63];
    }
    // One byte left over gives two digits and "==" ("M" becomes "TQ=="), two give three digits and
    // "=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
}

} // namespace

bool pixel_answers_complete(std::string_view answers) {
    std::size_t end = 0;
    return da1_start(answers, &end) != std::string_view::npos;
}

PixelProtocol pixel_protocol_from_answers(std::string_view answers, std::string* rest) {
    std::string left(answers);
    PixelProtocol found = PixelProtocol::NONE;
    std::size_t end = 0;
    std::size_t da1 = da1_start(left, &end);
    std::size_t kitty = left.find(KITTY_ANSWER);
    if (kitty != std::string::npos && (da1 == std::string::npos || kitty < da1)) {
        found = PixelProtocol::KITTY;
        left.erase(kitty, sizeof KITTY_ANSWER - 1);
        // The erasure moved what follows, so the old da1 and end no longer fit.
        da1 = da1_start(left, &end);
    }
    if (da1 != std::string::npos) {
        // Must run while the DA1 answer is still in the string; kitty wins where both are there.
        if (found == PixelProtocol::NONE && da1_has_sixel(left)) found = PixelProtocol::SIXEL;
        left.erase(da1, end - da1);
    }
    // Any other kitty answer (an error) is no key either.
    for (std::size_t at = left.find("\x1b_G"); at != std::string::npos; at = left.find("\x1b_G")) {
        // Without a terminator everything from here on is dropped, so each pass shortens the
        // string and the loop ends.
        std::size_t close = left.find("\x1b\\", at);
        left.erase(at, close == std::string::npos ? std::string::npos : close + 2 - at);
    }
    if (rest) *rest = left;
    return found;
}

bool da1_has_sixel(std::string_view answers) {
    std::size_t end = 0;
    std::size_t at = da1_start(answers, &end);
    if (at == std::string_view::npos) return false;
    std::string_view params = answers.substr(at + 3, end - 1 - (at + 3));
    while (!params.empty()) {
        std::size_t semicolon = params.find(';');
        // Whole parameters are compared: "62;4;6" matches at its second, while "64" does not.
        if (params.substr(0, semicolon) == "4") return true;
        if (semicolon == std::string_view::npos) break;
        params.remove_prefix(semicolon + 1);
    }
    return false;
}

int sixel_picture_rows(int origin_row, int terminal_rows) {
    // The last row is left out: origin 0 of 25 rows gives 24, origin 2 of 30 gives 27, cut to 25.
    int rows = terminal_rows - 1 - origin_row;
    return rows < pc::SCREEN_ROWS ? (rows < 0 ? 0 : rows) : pc::SCREEN_ROWS;
}

PixelProtocol pixel_protocol_setting(const char* setting) {
    if (!setting || !*setting || text::word_is(setting, "auto")) return PixelProtocol::UNKNOWN;
    if (text::word_is(setting, "kitty")) return PixelProtocol::KITTY;
    if (text::word_is(setting, "sixel")) return PixelProtocol::SIXEL;
    // Any other word, "off" included, turns pixels off without asking the terminal.
    return PixelProtocol::NONE;
}

int append_kitty_picture(const Picture& picture, int columns, int rows, std::string& out) {
    std::string png;
    // Encoded before anything is appended, so a failure leaves out untouched.
    if (png_bytes(picture, png, nullptr) != 0) return -1;
    std::string data;
    append_base64(png, data);
    // Transmit and show (a=T) as PNG (f=100), quietly (q=2: no answers that
    // would read as keys), the cursor kept (C=1), scaled to the cells.
    char head[96];
    // Deletes the previous picture under this id, with its stored data, before the new one is
    // sent.
    std::snprintf(head, sizeof head, "\x1b_Ga=d,d=I,i=%d,q=2\x1b\\", KITTY_IMAGE_ID);
    out += head;
    for (std::size_t at = 0; at < data.size(); at += KITTY_CHUNK) {
        // m=1 announces more chunks: 10000 base64 bytes go as 4096, 4096 and 1808, with m=1, 1 and
        // 0. Only the first carries the picture's settings.
        bool more = at + KITTY_CHUNK < data.size();
        if (at == 0)
            std::snprintf(head, sizeof head, "\x1b_Ga=T,f=100,i=%d,c=%d,r=%d,C=1,q=2,m=%d;",
                          KITTY_IMAGE_ID, columns, rows, more ? 1 : 0);
        else
            std::snprintf(head, sizeof head, "\x1b_Gm=%d;", more ? 1 : 0);
        out += head;
        out.append(data, at, KITTY_CHUNK);
        out += "\x1b\\";
    }
    return 0;
}

} // namespace frontend
