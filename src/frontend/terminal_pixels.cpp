// Pixels on terminals that take them: the kitty graphics protocol, and the
// detection of sixel graphics.
#include "frontend/terminal_pixels.h"

#include <algorithm>
#include <cstdio>

#include "frontend/sixel.h"

#include "text/scanner.h"

namespace frontend {

namespace {

// The id 31 is the one PIXEL_QUERY sends, and OK must follow it at once, so an error reply to the
// same query does not match.
constexpr char KITTY_ANSWER[] = "\x1b_Gi=31;OK\x1b\\";
// A multiple of 4, so each chunk but the last ends on a whole base64 group; the padding can stand
// only in the last one.
constexpr std::size_t KITTY_CHUNK = 4096; // base64 bytes per escape sequence
constexpr int KITTY_IMAGE_ID = 1;

// Where the DA1 answer starts and ends (past its 'c'); npos when it is not complete.
std::size_t da1_start(std::string_view s, std::size_t* end) {
    // A "ESC [ ?" that runs into anything but digits, semicolons and a final 'c' is some other
    // report or an answer still arriving, so the search goes on behind it. *end is written only on
    // a match.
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

// Plain base64 with '=' padding, added to what out already holds. The single byte 0x4D becomes
// "TQ==": 77 >> 2 is 19 (T), its low two bits moved up give 16 (Q), and two pads fill the group.
void append_base64(std::string_view bytes, std::string& out) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Through unsigned char first: where char is signed, a byte from 0x80 up would otherwise
        // sign-extend, and v >> 18 would index far outside DIGITS.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += DIGITS[(v >> 6) & 63];
        out += DIGITS[v & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits, and a third digit is
    // written only when there is a second byte.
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

// Works on a copy and cuts each answer out of it, so that what remains at the end is what the user
// typed. Kitty is looked for first and wins over sixel when a terminal has both.
PixelProtocol pixel_protocol_from_answers(std::string_view answers, std::string* rest) {
    std::string left(answers);
    PixelProtocol found = PixelProtocol::NONE;
    std::size_t end = 0;
    std::size_t da1 = da1_start(left, &end);
    std::size_t kitty = left.find(KITTY_ANSWER);
    // A kitty answer counts only when it comes before the DA1 answer or when no DA1 answer is
    // there; a later one is merely removed by the loop below.
    if (kitty != std::string::npos && (da1 == std::string::npos || kitty < da1)) {
        found = PixelProtocol::KITTY;
        left.erase(kitty, sizeof KITTY_ANSWER - 1);
        // The erase moved everything behind the kitty answer forward by its 12 bytes, so the old
        // da1 and end no longer fit.
        da1 = da1_start(left, &end);
    }
    if (da1 != std::string::npos) {
        if (found == PixelProtocol::NONE && da1_has_sixel(left)) found = PixelProtocol::SIXEL;
        left.erase(da1, end - da1);
    }
    // Any other kitty answer (an error) is no key either.
    for (std::size_t at = left.find("\x1b_G"); at != std::string::npos; at = left.find("\x1b_G")) {
        // An answer without its terminator is dropped up to the end of the input, along with
        // whatever follows it. Each pass removes at least the introducer, so the loop ends.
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
    // Skips the three bytes "ESC [ ?" and leaves out the final 'c' at end - 1: "ESC[?62;4c" gives
    // "62;4".
    std::string_view params = answers.substr(at + 3, end - 1 - (at + 3));
    while (!params.empty()) {
        std::size_t semicolon = params.find(';');
        // Whole parameters are compared, so 64 or 14 does not pass for 4. Without a semicolon the
        // length is npos, which takes the rest as the last parameter.
        if (params.substr(0, semicolon) == "4") return true;
        if (semicolon == std::string_view::npos) break;
        params.remove_prefix(semicolon + 1);
    }
    return false;
}

int sixel_picture_rows(int origin_row, int terminal_rows) {
    // The last terminal row is left free: 24 rows from origin 0 give 23, 30 rows give 29 and are
    // cut to the screen's 25. An origin at or below the last row gives 0.
    int rows = terminal_rows - 1 - origin_row;
    return rows < pc::SCREEN_ROWS ? (rows < 0 ? 0 : rows) : pc::SCREEN_ROWS;
}

bool apc_is_title(const char* tmux, const char* sty, const char* term) {
    // A variable that is set but empty counts as unset. TERM is the second clue, for shells that
    // have it but not the variables, as over ssh; the prefix test also takes names such as
    // "screen-256color".
    if ((tmux && *tmux) || (sty && *sty)) return true;
    if (!term) return false;
    std::string_view t = term;
    return t.substr(0, 6) == "screen" || t.substr(0, 4) == "tmux";
}

// Any word not known here, "off" as well as a misspelt one, ends as NONE: no pixels and no query.
PixelProtocol pixel_protocol_setting(const char* setting) {
    if (!setting || !*setting || text::word_is(setting, "auto")) return PixelProtocol::UNKNOWN;
    if (text::word_is(setting, "kitty")) return PixelProtocol::KITTY;
    if (text::word_is(setting, "sixel")) return PixelProtocol::SIXEL;
    return PixelProtocol::NONE;
}

namespace {

// The image as PNG chunks: transmit and show (a=T) as PNG (f=100), quietly
// (q=2: no answers that would read as keys), the cursor kept (C=1), scaled
// to columns x rows cells, at z-index z.
int append_kitty_image(const Picture& picture, int id, int columns, int rows, int z,
                       std::string& out) {
    std::string png;
    // Encoding comes before the first write, so a failure here leaves out as it was.
    if (png_bytes(picture, png, nullptr) != 0) return -1;
    std::string data;
    append_base64(png, data);
    char head[128];
    for (std::size_t at = 0; at < data.size(); at += KITTY_CHUNK) {
        // m=1 tells the terminal that more data follows, m=0 that the image is complete. 10000
        // base64 bytes go as 4096, 4096 and 1808, and only the first chunk carries the image's
        // settings; append cuts the last one at the end of data.
        bool more = at + KITTY_CHUNK < data.size();
        if (at == 0 && z != 0)
            std::snprintf(head, sizeof head, "\x1b_Ga=T,f=100,i=%d,c=%d,r=%d,z=%d,C=1,q=2,m=%d;",
                          id, columns, rows, z, more ? 1 : 0);
        else if (at == 0)
            std::snprintf(head, sizeof head, "\x1b_Ga=T,f=100,i=%d,c=%d,r=%d,C=1,q=2,m=%d;", id,
                          columns, rows, more ? 1 : 0);
        else
            std::snprintf(head, sizeof head, "\x1b_Gm=%d;", more ? 1 : 0);
        out += head;
        out.append(data, at, KITTY_CHUNK);
        out += "\x1b\\";
    }
    return 0;
}

// Deletes an image and its placements, freeing its data (d=I).
void append_kitty_delete(int id, std::string& out) {
    char head[48];
    std::snprintf(head, sizeof head, "\x1b_Ga=d,d=I,i=%d,q=2\x1b\\", id);
    out += head;
}

// The cursor saved, hidden and put on a terminal cell (0-based); the cursor
// is restored after the image (DECRC), so the renderer still knows where it is.
void append_place(int row, int column, std::string& out) {
    char move[48];
    // "\0337" is the octal escape \033 followed by the character 7 (DECSC), as an octal escape
    // takes at most three digits. Cursor addresses count from 1, hence the + 1. The caller must
    // add the matching "\0338" after its image.
    std::snprintf(move, sizeof move, "\0337\x1b[?25l\x1b[%d;%dH", row + 1, column + 1);
    out += move;
}

// The cells (rows x columns from row, column) of a picture.
Picture cells_of(const Picture& picture, int row, int column, int rows, int columns) {
    // Pixels are one byte each, in rows without gaps. The rectangle must lie inside the picture,
    // since nothing is clipped here.
    Picture part{columns * GLYPH_WIDTH, rows * GLYPH_HEIGHT, {}};
    part.pixels.resize(static_cast<std::size_t>(part.width) *
                       static_cast<std::size_t>(part.height));
    for (int y = 0; y < part.height; ++y) {
        // In a picture 640 pixels wide, cell row 2, column 5 and y = 3 start at (2 * 16 + 3) * 640
        // + 5 * 8 = 22440.
        const std::uint8_t* from =
            picture.pixels.data() +
            static_cast<std::size_t>((row * GLYPH_HEIGHT + y) * picture.width +
                                     column * GLYPH_WIDTH);
        std::copy(from, from + part.width,
                  part.pixels.begin() + static_cast<std::ptrdiff_t>(y) * part.width);
    }
    return part;
}

// A rectangle in picture cells, not terminal cells. One contains another also when edges coincide,
// so a patch over exactly the same cells replaces the old one.
struct CellRect {
    int row = 0, column = 0, rows = 0, columns = 0;
    bool contains(const CellRect& o) const {
        return o.row >= row && o.column >= column && o.row + o.rows <= row + rows &&
               o.column + o.columns <= column + columns;
    }
};

// The cells whose pixels differ, as rectangles: each run of rows with
// changes is one, as wide as its changes reach (a clock and a highlight
// move far apart go as two small images, not one large).
std::vector<CellRect> changed_cells(const Picture& a, const Picture& b) {
    // Both pictures must have the same size, which append_pixel_update makes sure of before it
    // calls.
    const int rows = a.height / GLYPH_HEIGHT;
    std::vector<CellRect> rects;
    for (int row = 0; row < rows; ++row) {
        int left = -1, right = -1;
        for (int y = row * GLYPH_HEIGHT; y < (row + 1) * GLYPH_HEIGHT; ++y) {
            const std::uint8_t* pa = a.pixels.data() + static_cast<std::size_t>(y) * a.width;
            const std::uint8_t* pb = b.pixels.data() + static_cast<std::size_t>(y) * b.width;
            // Besides saving time, this guarantees a differing byte in the row, without which the
            // two loops below would run off its ends.
            if (std::equal(pa, pa + a.width, pb)) continue;
            int first = 0, last = a.width - 1;
            while (pa[first] == pb[first])
                ++first;
            while (pa[last] == pb[last])
                --last;
            // Pixel columns become cell columns, widened over the cell's 16 pixel rows:
            // differences from pixel 13 to 41 touch cells 1 to 5. A left of -1 means no difference
            // in this cell row so far.
            left = left < 0 ? first / GLYPH_WIDTH : std::min(left, first / GLYPH_WIDTH);
            right = std::max(right, last / GLYPH_WIDTH);
        }
        if (left < 0) continue;
        // Only a rectangle that ends right above this row grows. Changes at columns 10-12 in one
        // row and 40-41 in the next become one rectangle from column 10, 32 wide and 2 high.
        if (!rects.empty() && rects.back().row + rects.back().rows == row) {
            CellRect& r = rects.back();
            // The right edge is taken before r.column moves, because it is worked out from the old
            // column and width.
            const int end = std::max(r.column + r.columns, right + 1);
            r.column = std::min(r.column, left);
            r.columns = end - r.column;
            ++r.rows;
        } else {
            rects.push_back({row, left, 1, right - left + 1});
        }
    }
    return rects;
}

// Starts afresh: the old image and its patches go, then the whole picture is sent. The removal
// also empties screen.shown, so the caller has to record the new picture and place after success.
int append_whole(PixelProtocol protocol, const Picture& picture, const PixelPlace& place,
                 PixelScreen& screen, std::string& out) {
    // Must precede the image: the new one reuses KITTY_IMAGE_ID, so a delete sent afterwards would
    // take it away again.
    append_pixel_removal(protocol, screen, out);
    append_place(place.row, place.column, out);
    const int columns = picture.width / GLYPH_WIDTH, rows = picture.height / GLYPH_HEIGHT;
    int rc;
    // Scaled, kitty gets the picture shrunk as the sixel encoder shrinks it
    // (whole glyph rows and columns), not the terminal's filter of it.
    if (protocol == PixelProtocol::KITTY && place.scaled)
        rc = append_kitty_image(scaled_picture(picture, place.width, place.height), KITTY_IMAGE_ID,
                                place.columns, place.rows, 0, out);
    else if (protocol == PixelProtocol::KITTY)
        rc = append_kitty_image(picture, KITTY_IMAGE_ID, columns, rows, 0, out);
    else
        rc = append_sixel_picture(picture, place.scaled ? place.width : columns * place.cell_width,
                                  place.scaled ? place.height : rows * place.cell_height, out);
    out += "\0338"; // DECRC
    ++screen.full_sends;
    return rc;
}

// Sends one changed rectangle and leaves the rest of the terminal's picture alone. Sixel paints
// over the old pixels, so nothing is recorded; kitty gets a new image on top, which is remembered
// in screen.patches so that it can be deleted later.
int append_part(PixelProtocol protocol, const Picture& picture, const PixelPlace& place,
                const CellRect& rect, PixelScreen& screen, std::string& out) {
    Picture part = cells_of(picture, rect.row, rect.column, rect.rows, rect.columns);
    if (protocol == PixelProtocol::KITTY) {
        // The patches this one hides wholly go, so the terminal's store stays bounded.
        std::erase_if(screen.patches, [&](const KittyPatch& p) {
            if (!rect.contains({p.row, p.column, p.rows, p.columns})) return false;
            append_kitty_delete(p.id, out);
            return true;
        });
    }
    append_place(place.row + rect.row, place.column + rect.column, out);
    int rc;
    if (protocol == PixelProtocol::KITTY) {
        // Ids and z-indexes only count up, even across whole sends, so a new patch never shares an
        // id with a live one and lies above all earlier ones.
        const int id = screen.next_id++;
        rc = append_kitty_image(part, id, rect.columns, rect.rows, screen.next_z++, out);
        screen.patches.push_back({id, rect.row, rect.column, rect.rows, rect.columns});
    } else {
        // The patch is scaled to the terminal's own cell size, so that it covers exactly the cells
        // it stands for.
        rc = append_sixel_picture(part, rect.columns * place.cell_width,
                                  rect.rows * place.cell_height, out);
    }
    out += "\0338"; // DECRC
    ++screen.partial_sends;
    return rc;
}

} // namespace

int append_kitty_picture(const Picture& picture, int columns, int rows, std::string& out) {
    // Remembered so that a failed encoding also takes back the delete written just below, leaving
    // the old picture on the terminal.
    std::size_t at = out.size();
    append_kitty_delete(KITTY_IMAGE_ID, out);
    if (append_kitty_image(picture, KITTY_IMAGE_ID, columns, rows, 0, out) != 0) {
        out.resize(at);
        return -1;
    }
    return 0;
}

bool pixel_place_for(PixelProtocol protocol, int picture_rows, int terminal_rows,
                     int terminal_columns, int cell_width, int cell_height, int origin_row,
                     int origin_column, PixelPlace* place) {
    *place = PixelPlace{};
    const bool sixel = protocol == PixelProtocol::SIXEL;
    // A sixel image is sized in pixels and needs the real cell size, whereas kitty is told columns
    // and rows and lets the terminal scale.
    if (sixel && (cell_width <= 0 || cell_height <= 0)) return false;
    if (terminal_rows <= 0 || terminal_columns <= 0) return false;
    const int width = picture_rows > 0 ? PICTURE_WIDTH : 0;
    if (width == 0) return false;
    if (terminal_columns >= pc::SCREEN_COLUMNS && terminal_rows >= picture_rows) {
        place->row = origin_row;
        place->column = origin_column;
        // For kitty the cell size keeps its defaults, so a change of the terminal's font size does
        // not make the place differ and force a whole send.
        if (sixel) {
            place->cell_width = cell_width;
            place->cell_height = cell_height;
        }
        return true;
    }
    // Scaled to fit, in the picture's shape; a sixel image keeps off the last row.
    const int cw = cell_width > 0 ? cell_width : GLYPH_WIDTH;
    // Only kitty can get here without a cell size; 8x16 is then assumed, to work out the shape.
    const int ch = cell_height > 0 ? cell_height : GLYPH_HEIGHT;
    const long long room_w = static_cast<long long>(terminal_columns) * cw;
    const long long room_h = static_cast<long long>(sixel ? terminal_rows - 1 : terminal_rows) * ch;
    const long long height = static_cast<long long>(picture_rows) * GLYPH_HEIGHT;
    if (room_w <= 0 || room_h <= 0) return false;
    // The largest w x h with w / h = width / height inside the room.
    long long w = room_w, h = room_w * height / width;
    if (h > room_h) {
        h = room_h;
        w = room_h * width / height;
    }
    if (w < 1 || h < 1) return false;
    // row and column stay 0, so a scaled picture starts at the terminal's top-left corner whatever
    // origin was given.
    place->scaled = true;
    place->width = static_cast<int>(std::min<long long>(w, SIXEL_MAX_SIDE));
    place->height = static_cast<int>(std::min<long long>(h, SIXEL_MAX_SIDE));
    // Rounded to the nearest cell, at least one and at most the terminal's: 300 pixels at 16 a
    // cell are (300 + 8) / 16 = 19 rows.
    place->columns =
        static_cast<int>(std::clamp<long long>((w + cw / 2) / cw, 1, terminal_columns));
    place->rows = static_cast<int>(std::clamp<long long>((h + ch / 2) / ch, 1, terminal_rows));
    place->cell_width = cw;
    place->cell_height = ch;
    return true;
}

// Compares the picture with screen.shown and picks nothing, patches or a whole send. The screen
// must be the one kept from earlier calls for this terminal, as it is the only record of what is
// there.
int append_pixel_update(PixelProtocol protocol, const Picture& picture, const PixelPlace& place,
                        PixelScreen& screen, std::string& out) {
    // The pixel arithmetic of changed_cells and cells_of relies on whole cells and a full buffer.
    // A picture refused here leaves both out and screen untouched.
    if (picture.width <= 0 || picture.height <= 0 || picture.width % GLYPH_WIDTH != 0 ||
        picture.height % GLYPH_HEIGHT != 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height ||
        (protocol != PixelProtocol::KITTY && protocol != PixelProtocol::SIXEL))
        return -1;
    const std::size_t start = out.size();
    // Patches make sense only if a picture cell is a terminal cell, at the same place and size as
    // before, so scaled pictures never take this path.
    const bool same_frame = !screen.shown.pixels.empty() && screen.place == place &&
                            !place.scaled && screen.shown.width == picture.width &&
                            screen.shown.height == picture.height;
    int rc;
    if (same_frame) {
        const std::vector<CellRect> rects = changed_cells(screen.shown, picture);
        if (rects.empty()) return 0;
        const long long cells =
            static_cast<long long>(picture.width / GLYPH_WIDTH) * (picture.height / GLYPH_HEIGHT);
        long long changed = 0;
        for (const CellRect& r : rects)
            changed += static_cast<long long>(r.rows) * r.columns;
        // Of 80x25 = 2000 cells, 1000 changed ones still go as patches and 1001 send the whole.
        // The patch count ignores those that would be deleted as covered: 14 kept and 3 new make
        // 17, over the limit of 16.
        const bool too_much =
            2 * changed > cells ||
            (protocol == PixelProtocol::KITTY &&
             screen.patches.size() + rects.size() > static_cast<std::size_t>(KITTY_MAX_PATCHES));
        if (too_much) {
            rc = append_whole(protocol, picture, place, screen, out);
        } else {
            rc = 0;
            for (const CellRect& r : rects)
                if (rc == 0) rc = append_part(protocol, picture, place, r, screen, out);
        }
    } else if (screen.shown.pixels == picture.pixels && screen.place == place) {
        return 0; // scaled and unchanged
    } else {
        rc = append_whole(protocol, picture, place, screen, out);
    }
    // Half-written sequences are cut off again, and with shown empty the next call cannot compare
    // and sends the whole picture.
    if (rc != 0) {
        out.resize(start);
        screen.shown = Picture{};
        return -1;
    }
    screen.shown = picture;
    screen.place = place;
    return 0;
}

// Each APC string gets a wrapper of its own, and the cursor moves between them stay outside, for
// tmux itself to act on.
std::string tmux_passthrough(std::string_view out) {
    std::string wrapped;
    wrapped.reserve(out.size() + out.size() / 8);
    std::size_t at = 0;
    for (std::size_t apc = out.find("\x1b_G"); apc != std::string_view::npos;
         apc = out.find("\x1b_G", at)) {
        const std::size_t st = out.find("\x1b\\", apc + 3);
        // An APC string without its end is not wrapped; it goes out unchanged with the rest after
        // the loop.
        if (st == std::string_view::npos) break;
        wrapped.append(out, at, apc - at);
        wrapped += "\x1bPtmux;";
        for (char ch : out.substr(apc, st + 2 - apc)) {
            if (ch == '\x1b') wrapped += '\x1b';
            wrapped += ch;
        }
        wrapped += "\x1b\\";
        at = st + 2;
    }
    wrapped.append(out, at, std::string_view::npos);
    return wrapped;
}

void append_pixel_removal(PixelProtocol protocol, PixelScreen& screen, std::string& out) {
    // Sixel pixels have no id to delete by, so there only the record is cleared. With nothing
    // shown, kitty gets no deletes either.
    if (protocol == PixelProtocol::KITTY && !screen.shown.pixels.empty()) {
        for (const KittyPatch& p : screen.patches)
            append_kitty_delete(p.id, out);
        append_kitty_delete(KITTY_IMAGE_ID, out);
    }
    screen.patches.clear();
    screen.shown = Picture{};
}

} // namespace frontend
