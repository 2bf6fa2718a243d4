// Compares a window captured with xwd (an X window dump) with a PNG picture
// of the screen: the picture must appear in the window exactly, at the
// window presenter's scale and place, on black bars.
//
// Usage: window_compare WINDOW.xwd PICTURE.png [WINDOW.png]
// (the window is written as a PNG too when a third name is given)
// Exit code: 0 when they match, 1 when they differ (the first difference is
// printed), 2 when a file cannot be read.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/picture.h"
#include "frontend/window.h"

namespace {

// Turns the dump into a Picture of colour numbers, the form read_png also fills, so that main can
// compare the two pixel by pixel. read_xwd decodes the header with big_endian, pulls each pixel
// apart with channel and maps the result to a colour number. main then asks letterbox_for where
// the picture should lie and works out the expected colour of each window pixel, bars included.
constexpr std::size_t XWD_FIELDS = 25;
// These are positions in the array of 32-bit header fields, not byte offsets: field 11 starts at
// byte 44.
enum XwdField {
    XWD_HEADER_SIZE = 0,
    XWD_PIXMAP_WIDTH = 4,
    XWD_PIXMAP_HEIGHT = 5,
    XWD_BYTE_ORDER = 7,
    XWD_BITS_PER_PIXEL = 11,
    XWD_BYTES_PER_LINE = 12,
    XWD_RED_MASK = 14,
    XWD_GREEN_MASK = 15,
    XWD_BLUE_MASK = 16,
    XWD_NCOLORS = 19,
};
// Size of one colour map entry; the map is skipped, since the colours come from the masks.
constexpr std::size_t XCOLOR_BYTES = 12;

// The caller must make sure that four bytes are available at this position.
std::uint32_t big_endian(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Shifts the mask down to its lowest set bit, then scales the value to 0-255, so 16 under a
// five-bit mask gives 16 * 255 / 31 = 131. A zero mask has to return early, because the loop would
// never find a set bit.
int channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

// A 24- or 32-bit true-colour dump as colour numbers; -1 on anything else.
int read_xwd(const char* path, frontend::Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < XWD_FIELDS * 4) return -1;
    std::uint32_t f[XWD_FIELDS];
    for (std::size_t i = 0; i < XWD_FIELDS; ++i)
        f[i] = big_endian(b, i * 4);
    if (f[XWD_BITS_PER_PIXEL] != 32 && f[XWD_BITS_PER_PIXEL] != 24) return -1;
    // Pixels follow the header and the colour map: a 107-byte header with 256 entries puts them at
    // 107 + 3072 = 3179.
    std::size_t data = f[XWD_HEADER_SIZE] + f[XWD_NCOLORS] * XCOLOR_BYTES;
    std::size_t bpp = f[XWD_BITS_PER_PIXEL] / 8;
    out.width = static_cast<int>(f[XWD_PIXMAP_WIDTH]);
    out.height = static_cast<int>(f[XWD_PIXMAP_HEIGHT]);
    if (data + static_cast<std::size_t>(out.height) * f[XWD_BYTES_PER_LINE] > b.size()) return -1;
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::size_t at = data + static_cast<std::size_t>(y) * f[XWD_BYTES_PER_LINE] +
                             static_cast<std::size_t>(x) * bpp;
            std::uint32_t pixel = 0;
            // With order 0 the bytes 33 22 11 00 (hex) become 0x00112233; otherwise the first byte
            // is the most significant. The header fields are read big-endian whatever this field
            // says.
            for (std::size_t i = 0; i < bpp; ++i) // byte order 0: least significant first
                pixel |= static_cast<std::uint32_t>(b[at + i])
                         << (f[XWD_BYTE_ORDER] == 0 ? 8 * i : 8 * (bpp - 1 - i));
            std::uint32_t rgb = static_cast<std::uint32_t>(channel(pixel, f[XWD_RED_MASK])) << 16 |
                                static_cast<std::uint32_t>(channel(pixel, f[XWD_GREEN_MASK])) << 8 |
                                static_cast<std::uint32_t>(channel(pixel, f[XWD_BLUE_MASK]));
            int colour = frontend::picture_colour(rgb);
            // Uses -2 rather than -1 because the dump was readable: main counts this as a
            // difference, already printed, and exits with 1.
            if (colour < 0) {
                std::printf("%s: %d,%d: colour %06x is no VGA colour\n", path, x, y, rgb);
                return -2;
            }
            out.pixels[static_cast<std::size_t>(y * out.width + x)] =
                static_cast<std::uint8_t>(colour);
        }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: window_compare WINDOW.xwd PICTURE.png [WINDOW.png]\n");
        return 2;
    }
    frontend::Picture window, picture;
    int r = read_xwd(argv[1], window);
    if (r == -2) return 1;
    if (r != 0) {
        std::fprintf(stderr, "%s: not a true-colour X window dump\n", argv[1]);
        return 2;
    }
    std::string error;
    // Done before the comparison, so the PNG is there to look at when the pictures differ. A
    // failed write is reported but leaves the exit code alone.
    if (argc == 4 && frontend::write_png(argv[3], window, &error) != 0)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (frontend::read_png(argv[2], picture, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    frontend::Letterbox box =
        frontend::letterbox_for(window.width, window.height, picture.width, picture.height);
    // Returning here also keeps a zero scale out of the divisions below.
    if (box.scale < 1) {
        std::printf("window %dx%d is smaller than the picture\n", window.width, window.height);
        return 1;
    }
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            int px = x - box.x, py = y - box.y;
            bool inside = px >= 0 && py >= 0 && px < box.width && py < box.height;
            // Each picture pixel fills a scale by scale block: at scale 2, px 5 and py 3 fall on
            // picture column 2, row 1. Outside the box the bars must have colour 0.
            int want = inside ? picture.pixels[static_cast<std::size_t>(
                                    py / box.scale * picture.width + px / box.scale)]
                              : 0;
            int got = window.pixels[static_cast<std::size_t>(y * window.width + x)];
            if (got != want) {
                std::printf("window %d,%d: colour %d, picture %d,%d: colour %d\n", x, y, got,
                            px / box.scale, py / box.scale, want);
                return 1;
            }
        }
    return 0;
}
