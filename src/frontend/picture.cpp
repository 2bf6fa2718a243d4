// The shown screen as a picture of colour numbers, and PNG files of it.
#include "frontend/picture.h"

#include <png.h>

#include <cstring>

#include "frontend/terminal_palette.h"
#include "pc/graphics_display.h"

namespace frontend {

namespace {

// Scan lines the cursor covers in a 16-line cell. Shapes within 0-7 are the
// CGA values the BIOS keeps for mode 3; the VGA shows them doubled.
void cursor_lines(std::uint8_t start, std::uint8_t end, int* first, int* last) {
    int s = start & 0x1F, e = end & 0x1F;
    if (e <= 7) {
        s *= 2;
        // The odd line of the doubled pair is taken, so that end 7 reaches 15, the bottom line of
        // the cell.
        e = e * 2 + 1;
    }
    *first = s > GLYPH_HEIGHT - 1 ? GLYPH_HEIGHT - 1 : s;
    *last = e > GLYPH_HEIGHT - 1 ? GLYPH_HEIGHT - 1 : e;
}

void draw_cursor(Picture& picture, const pc::Frame& frame) {
    if (!frame.cursor_visible) return;
    int row = frame.cursor_row, column = frame.cursor_column;
    // A cursor position off the text page draws nothing; the check must come before the cell
    // lookup, which indexes with these values.
    if (row < 0 || row >= pc::SCREEN_ROWS || column < 0 || column >= pc::SCREEN_COLUMNS) return;
    // The attribute is the cell's high byte and its low four bits are the foreground: cell 1F41h
    // gives colour 15.
    auto colour =
        static_cast<std::uint8_t>((frame.cells[row * pc::SCREEN_COLUMNS + column] >> 8) & 0x0F);
    int first, last;
    cursor_lines(frame.cursor_start, frame.cursor_end, &first, &last);
    // A shape whose first line is below its last runs no iterations, so no cursor appears.
    for (int line = first; line <= last; ++line) {
        std::uint8_t* p = picture.pixels.data() +
                          static_cast<std::size_t>((row * GLYPH_HEIGHT + line) * picture.width +
                                                   column * GLYPH_WIDTH);
        std::memset(p, colour, GLYPH_WIDTH);
    }
}

void text_picture(const pc::Frame& frame, std::span<const std::uint8_t> font, Picture& out) {
    out.width = PICTURE_WIDTH;
    out.height = TEXT_PICTURE_HEIGHT;
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int r = 0; r < pc::SCREEN_ROWS; ++r)
        for (int c = 0; c < pc::SCREEN_COLUMNS; ++c) {
            std::uint16_t cell = frame.cells[r * pc::SCREEN_COLUMNS + c];
            // The narrowing cast keeps the character in the low byte; the high byte goes on as the
            // attribute.
            draw_glyph(out, c * GLYPH_WIDTH, r * GLYPH_HEIGHT, static_cast<std::uint8_t>(cell),
                       static_cast<std::uint8_t>(cell >> 8), font);
        }
    // The cursor goes last because it overwrites glyph pixels; drawn earlier, it would be covered
    // by its own cell.
    draw_cursor(out, frame);
}

void graphics_picture(const std::uint8_t* pixels, Picture& out) {
    out.width = PICTURE_WIDTH;
    out.height = GRAPHICS_PICTURE_HEIGHT;
    // The frame buffer must hold at least this many bytes, one per pixel with no gap between rows,
    // since the loop reads them all.
    std::size_t n = static_cast<std::size_t>(out.width * out.height);
    out.pixels.resize(n);
    // Masking to four bits keeps the picture's rule that pixels are colour numbers 0-15.
    for (std::size_t i = 0; i < n; ++i)
        out.pixels[i] = pixels[i] & 0x0F;
}

} // namespace

void draw_glyph(Picture& picture, int x, int y, std::uint8_t character, std::uint8_t attribute,
                std::span<const std::uint8_t> font) {
    auto fg = static_cast<std::uint8_t>(attribute & 0x0F);
    // Attribute 9Fh gives background 9 and foreground 15.
    auto bg = static_cast<std::uint8_t>(attribute >> 4); // bit 7: bright background
    // Glyphs lie one after another, 16 bytes each: character 65 starts at byte 1040.
    std::size_t glyph = static_cast<std::size_t>(character) * GLYPH_HEIGHT;
    for (int line = 0; line < GLYPH_HEIGHT; ++line) {
        int py = y + line;
        // Clipping is done per line and per pixel, so a glyph partly outside the picture still
        // draws its visible part.
        if (py < 0 || py >= picture.height) continue;
        // A font too short for this character reads as blank lines, which paint the background
        // colour.
        std::uint8_t bits = glyph + static_cast<std::size_t>(line) < font.size()
                                ? font[glyph + static_cast<std::size_t>(line)]
                                : 0;
        for (int i = 0; i < GLYPH_WIDTH; ++i) {
            int px = x + i;
            if (px < 0 || px >= picture.width) continue;
            // The mask moves from bit 7 rightwards with i: bits C0h set the two leftmost pixels to
            // the foreground and the other six to the background.
            picture.pixels[static_cast<std::size_t>(py * picture.width + px)] =
                (bits & (0x80 >> i)) ? fg : bg;
        }
    }
}

void picture_from_frame(const pc::Frame& frame, std::span<const std::uint8_t> font, Picture& out) {
    // A non-null pixel pointer is what selects graphics mode; the font is then not used.
    if (frame.pixels)
        graphics_picture(frame.pixels, out);
    else
        text_picture(frame, font, out);
}

void picture_from_frame(const pc::Frame& frame, Picture& out) {
    picture_from_frame(frame, std::span<const std::uint8_t>(pc::rom_font_8x16(), pc::FONT_BYTES),
                       out);
}

int picture_colour(std::uint32_t rgb) {
    // Both sides drop the top byte, so the opaque alpha that picture_argb sets doesn't spoil the
    // match. The lowest matching number wins.
    for (int i = 0; i < 16; ++i)
        if ((picture_argb(i) & 0xFFFFFF) == (rgb & 0xFFFFFF)) return i;
    return -1;
}

std::uint32_t picture_argb(int colour) {
    // The number wraps to four bits, so 16 gives the same colour as 0.
    Rgb c = vga_colour(colour & 0x0F);
    return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

namespace {

// A 16-colour paletted image of the picture for libpng's simplified API; false for an empty one.
bool png_image_of(const Picture& picture, png_image& image, std::uint8_t (&colormap)[16 * 3]) {
    // libpng is later given only a pointer and the dimensions, so the pixel count must match them
    // exactly or it would read past the vector.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width * picture.height))
        return false;
    // libpng needs the control structure zeroed, with its version set, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    for (int i = 0; i < 16; ++i) {
        Rgb c = vga_colour(i);
        colormap[i * 3] = c.r;
        colormap[i * 3 + 1] = c.g;
        colormap[i * 3 + 2] = c.b;
    }
    return true;
}

} // namespace

int write_png(const char* path, const Picture& picture, std::string* error) {
    png_image image;
    std::uint8_t colormap[16 * 3];
    if (!png_image_of(picture, image, colormap)) {
        if (error) *error = "empty picture";
        return -1;
    }
    // The pixels serve directly as palette indices, which is why the palette here keeps all 16
    // entries in colour-number order. The row stride is the width, as a pixel is one byte.
    if (!png_image_write_to_file(&image, path, 0, picture.pixels.data(), picture.width, colormap)) {
        if (error) *error = std::string(path) + ": " + image.message;
        png_image_free(&image);
        return -1;
    }
    return 0;
}

int png_bytes(const Picture& picture, std::string& out, std::string* error) {
    png_image image;
    std::uint8_t colormap[16 * 3];
    if (!png_image_of(picture, image, colormap)) {
        if (error) *error = "empty picture";
        return -1;
    }
    // A palette of the colours used alone: fewer entries, fewer bits a pixel.
    int index_of[16];
    int entries = 0;
    // -1 marks a colour not yet seen.
    for (int& i : index_of)
        i = -1;
    // Entries are numbered by first appearance: pixels 7, 7, 1, 0 map 7 to 0, 1 to 1 and 0 to 2,
    // giving three entries and the indices 0, 0, 1, 2.
    for (std::uint8_t px : picture.pixels)
        if (index_of[px & 0x0F] < 0) index_of[px & 0x0F] = entries++;
    std::uint8_t compact[16 * 3];
    for (int c = 0; c < 16; ++c)
        if (index_of[c] >= 0) std::memcpy(compact + index_of[c] * 3, colormap + c * 3, 3);
    std::vector<std::uint8_t> indices(picture.pixels.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(index_of[picture.pixels[i] & 0x0F]);
    // Replaces the 16 set by png_image_of; only this many entries of the compact palette are
    // filled in.
    image.colormap_entries = static_cast<png_uint_32>(entries);
    png_alloc_size_t size = 0; // first the size, then the bytes
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), picture.width,
                                   compact)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return -1;
    }
    // The PNG goes after whatever the caller already has in out; the old length is also what a
    // failed write restores.
    std::size_t at = out.size();
    out.resize(at + size);
    if (!png_image_write_to_memory(&image, out.data() + at, &size, 0, indices.data(), picture.width,
                                   compact)) {
        if (error) *error = image.message;
        out.resize(at);
        png_image_free(&image);
        return -1;
    }
    // The second call updates size to the bytes it really wrote, so the string is cut to that.
    out.resize(at + size);
    return 0;
}

namespace {

// The colour numbers of an RGB image whose colours are all VGA colours.
int colours_of_rgb(const png_image& image, const std::vector<std::uint8_t>& rgb, Picture& out) {
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    std::size_t n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    out.pixels.resize(n);
    // On a foreign colour this stops with out already resized and only partly converted, so
    // callers can't use out after -1.
    for (std::size_t i = 0; i < n; ++i) {
        int colour =
            picture_colour(static_cast<std::uint32_t>(rgb[i * 3]) << 16 |
                           static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2]);
        if (colour < 0) return -1;
        out.pixels[i] = static_cast<std::uint8_t>(colour);
    }
    return 0;
}

} // namespace

int read_png_bytes(std::string_view bytes, Picture& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = image.message;
        return -1;
    }
    // A picture is at most the screen's size; anything larger is no picture of ours.
    if (image.width > 4096 || image.height > 4096) {
        if (error) *error = "picture too large";
        png_image_free(&image);
        return -1;
    }
    // Asking for RGB makes libpng expand any palette, so the reduced and reordered one of
    // png_bytes reads back correctly. It must be set before PNG_IMAGE_SIZE, which depends on the
    // format.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return -1;
    }
    // No png_image_free is needed here, because finishing the read has already released libpng's
    // state.
    if (colours_of_rgb(image, rgb, out) != 0) {
        if (error) *error = "a colour outside the VGA palette";
        return -1;
    }
    return 0;
}

int read_png(const char* path, Picture& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        if (error) *error = std::string(path) + ": " + image.message;
        return -1;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = std::string(path) + ": " + image.message;
        png_image_free(&image);
        return -1;
    }
    // The colour match is exact, so a PNG with even one slightly different shade is refused.
    if (colours_of_rgb(image, rgb, out) != 0) {
        if (error) *error = std::string(path) + ": a colour outside the VGA palette";
        return -1;
    }
    return 0;
}

std::string picture_difference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height)
        return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) +
               " != " + std::to_string(b.width) + "x" + std::to_string(b.height);
    // The index is turned back into a position by the width: at width 640, index 1285 is reported
    // as 5,2.
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i])
            return std::to_string(static_cast<int>(i) % a.width) + "," +
                   std::to_string(static_cast<int>(i) / a.width) + ": " +
                   std::to_string(a.pixels[i]) + " != " + std::to_string(b.pixels[i]);
    return "";
}

} // namespace frontend
