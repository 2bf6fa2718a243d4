// A pixel terminal for tests and fuzzing: reads what the terminal presenter
// writes for pictures (cursor placement, DECSC/DECRC, sixel images, kitty
// images and deletions) and keeps the pixels a terminal would show, so a
// test can compare them with the frame that was sent.
//
// It knows only the forms our encoders write: a sixel image as "ESC P 0;1;0
// q" with raster attributes, registers and bands; a kitty image as a=T
// chunks of PNG (f=100) placed at the cursor over c x r cells, with an
// optional z-index; a=d,d=I deletions. Text and other sequences are skipped.
// Everything is bounded: a malformed stream gives false, never a crash.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/picture.h"

namespace pixel_terminal {

constexpr int MAX_SIDE = 4096;

// Reads a sixel image back into colour numbers of its registers (0xFF where
// no sixel set a pixel); false when it is not of our encoder's form.
inline bool decode_sixel(std::string_view s, frontend::Picture& out) {
    constexpr std::string_view HEAD = "\x1bP0;1;0q\"1;1;";
    if (s.substr(0, HEAD.size()) != HEAD || s.size() < HEAD.size() + 2 ||
        s.substr(s.size() - 2) != "\x1b\\")
        return false;
    std::size_t i = HEAD.size();
    const std::size_t end = s.size() - 2;
    auto number = [&] {
        long n = 0;
        while (i < end && std::isdigit(static_cast<unsigned char>(s[i])) && n < 1000000)
            n = n * 10 + (s[i++] - '0');
        return static_cast<int>(n);
    };
    const int width = number();
    if (i >= end || s[i++] != ';') return false;
    const int height = number();
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    out = {width, height,
           std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0xFF)};
    unsigned defined = 0; // registers defined
    int colour = 0, x = 0, top = 0;
    while (i < end) {
        char ch = s[i++];
        if (ch == '#') {
            colour = number();
            if (colour > 15) return false;
            if (i < end && s[i] == ';') { // a register's definition
                defined |= 1u << colour;
                while (i < end && (s[i] == ';' || std::isdigit(static_cast<unsigned char>(s[i]))))
                    ++i;
            } else if (!(defined & (1u << colour))) {
                return false; // a colour used but never defined
            }
        } else if (ch == '$') {
            x = 0;
        } else if (ch == '-') {
            x = 0;
            top += 6;
        } else if (ch == '!' || (ch >= '?' && ch <= '~')) {
            int n = 1;
            if (ch == '!') {
                n = number();
                if (i >= end) return false;
                ch = s[i++];
                if (ch < '?' || ch > '~') return false;
            }
            for (; n > 0; --n, ++x)
                for (int k = 0; k < 6; ++k)
                    if (((ch - '?') >> k) & 1) {
                        if (x >= width || top + k >= height) return false;
                        out.pixels[static_cast<std::size_t>((top + k) * width + x)] =
                            static_cast<std::uint8_t>(colour);
                    }
        } else {
            return false;
        }
    }
    return true;
}

inline std::string base64_decode(std::string_view s) {
    std::string out;
    int bits = 0, value = 0;
    for (char ch : s) {
        int v = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                : ch >= '0' && ch <= '9' ? ch - '0' + 52
                : ch == '+'              ? 62
                : ch == '/'              ? 63
                                         : -1;
        if (v < 0) continue;
        value = (value << 6 | v) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The picture scaled to w x h, each pixel the nearest source pixel (as a
// terminal shows an image over cells larger or smaller than its pixels).
inline frontend::Picture scaled(const frontend::Picture& p, int w, int h) {
    frontend::Picture out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<std::size_t>(y * w + x)] =
                p.pixels[static_cast<std::size_t>(static_cast<long long>(y) * p.height / h) *
                             p.width +
                         static_cast<std::size_t>(static_cast<long long>(x) * p.width / w)];
    return out;
}

class PixelTerminal {
  public:
    PixelTerminal(int rows, int columns, int cell_width, int cell_height)
        : rows_(rows), columns_(columns), cw_(cell_width),
          ch_(cell_height), canvas_{columns * cell_width, rows * cell_height,
                                    std::vector<std::uint8_t>(
                                        static_cast<std::size_t>(columns * cell_width) *
                                            (rows * cell_height),
                                        0xFF)} {}

    // Takes what the presenter wrote; false on a picture it cannot read.
    bool write(std::string_view bytes) {
        pending_ += bytes;
        std::string_view s = pending_;
        std::size_t i = 0;
        bool ok = true;
        while (i < s.size()) {
            if (s[i] != '\x1b') {
                ++i;
                continue;
            }
            if (i + 1 >= s.size()) break;
            const char kind = s[i + 1];
            if (kind == '7' || kind == '8') {
                if (kind == '7')
                    saved_row_ = row_, saved_column_ = column_;
                else
                    row_ = saved_row_, column_ = saved_column_;
                i += 2;
            } else if (kind == '[') {
                std::size_t j = i + 2;
                while (j < s.size() && !(s[j] >= '@' && s[j] <= '~'))
                    ++j;
                if (j >= s.size()) break;
                if (s[j] == 'H') cursor_position(s.substr(i + 2, j - i - 2));
                i = j + 1;
            } else if (kind == 'P' || kind == '_') {
                std::size_t st = s.find("\x1b\\", i + 2);
                if (st == std::string_view::npos) break;
                ok &= kind == 'P' ? sixel(s.substr(i, st + 2 - i))
                                  : kitty(s.substr(i + 2, st - i - 2));
                i = st + 2;
            } else {
                i += 2;
            }
        }
        pending_.erase(0, i);
        return ok;
    }

    // What the terminal shows: the sixel canvas with the kitty placements over
    // it, lowest z first, the later of equal z on top. 0xFF where nothing is.
    frontend::Picture shown() const {
        frontend::Picture out = canvas_;
        std::vector<const Placement*> order;
        for (const auto& [id, p] : placements_)
            order.push_back(&p);
        std::stable_sort(order.begin(), order.end(), [](const Placement* a, const Placement* b) {
            return a->z != b->z ? a->z < b->z : a->serial < b->serial;
        });
        for (const Placement* p : order) {
            frontend::Picture img = scaled(p->image, p->columns * cw_, p->rows * ch_);
            paste(out, img, p->row * ch_, p->column * cw_);
        }
        return out;
    }
    // The part of what is shown from a cell, in pixels.
    frontend::Picture shown_at(int row, int column, int width, int height) const {
        frontend::Picture all = shown();
        frontend::Picture out{
            width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0xFF)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int ax = column * cw_ + x, ay = row * ch_ + y;
                if (ax < all.width && ay < all.height)
                    out.pixels[static_cast<std::size_t>(y * width + x)] =
                        all.pixels[static_cast<std::size_t>(ay * all.width + ax)];
            }
        return out;
    }
    std::size_t images() const { return placements_.size(); }

    // Drops every image, as terminals do on a resize.
    void resize(int rows, int columns, int cell_width, int cell_height) {
        *this = PixelTerminal(rows, columns, cell_width, cell_height);
    }

  private:
    struct Placement {
        frontend::Picture image;
        int id, row, column, rows, columns, z;
        long serial;
    };

    void cursor_position(std::string_view params) {
        int r = 0, c = 0;
        std::size_t semi = params.find(';');
        for (char ch : params.substr(0, semi))
            if (std::isdigit(static_cast<unsigned char>(ch)) && r < 100000) r = r * 10 + (ch - '0');
        if (semi != std::string_view::npos)
            for (char ch : params.substr(semi + 1))
                if (std::isdigit(static_cast<unsigned char>(ch)) && c < 100000)
                    c = c * 10 + (ch - '0');
        row_ = std::clamp(r - 1, 0, rows_ - 1);
        column_ = std::clamp(c - 1, 0, columns_ - 1);
    }

    static void paste(frontend::Picture& on, const frontend::Picture& img, int top, int left) {
        for (int y = 0; y < img.height && top + y < on.height; ++y)
            for (int x = 0; x < img.width && left + x < on.width; ++x) {
                std::uint8_t px = img.pixels[static_cast<std::size_t>(y * img.width + x)];
                if (px != 0xFF)
                    on.pixels[static_cast<std::size_t>((top + y) * on.width + left + x)] = px;
            }
    }

    bool sixel(std::string_view s) {
        frontend::Picture img;
        if (!decode_sixel(s, img)) return false;
        paste(canvas_, img, row_ * ch_, column_ * cw_);
        return true;
    }

    // One kitty APC's body: keys=values, ';', payload.
    bool kitty(std::string_view body) {
        if (body.empty() || body[0] != 'G') return false;
        std::size_t semi = body.find(';');
        std::string_view keys =
            body.substr(1, semi == std::string_view::npos ? body.npos : semi - 1);
        std::string_view payload = semi == std::string_view::npos ? "" : body.substr(semi + 1);
        std::map<std::string, std::string> k;
        while (!keys.empty()) {
            std::size_t comma = keys.find(',');
            std::string_view kv = keys.substr(0, comma);
            std::size_t eq = kv.find('=');
            if (eq != std::string_view::npos)
                k[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
            if (comma == std::string_view::npos) break;
            keys.remove_prefix(comma + 1);
        }
        auto num = [&](const char* key, int fallback) {
            auto it = k.find(key);
            if (it == k.end() || it->second.empty() || it->second.size() > 9) return fallback;
            return std::atoi(it->second.c_str());
        };
        if (k.count("a") && k["a"] == "d") {
            placements_.erase(num("i", -1));
            return true;
        }
        if (k.count("a")) { // the first chunk
            if (k["a"] != "T" || num("f", 0) != 100) return false;
            chunk_ = {};
            chunk_.id = num("i", 0);
            chunk_.rows = num("r", 0);
            chunk_.columns = num("c", 0);
            chunk_.z = num("z", 0);
            chunk_.row = row_;
            chunk_.column = column_;
            data_.clear();
        }
        data_ += payload;
        if (data_.size() > 64u << 20) return false;
        if (num("m", 0) == 1) return true;
        frontend::Picture img;
        std::string error;
        if (frontend::read_png_bytes(base64_decode(data_), img, &error) != 0) return false;
        if (chunk_.rows <= 0 || chunk_.columns <= 0 || chunk_.rows > rows_ ||
            chunk_.columns > columns_)
            return false;
        chunk_.image = std::move(img);
        chunk_.serial = ++serial_;
        placements_[chunk_.id] = chunk_;
        data_.clear();
        return true;
    }

    int rows_, columns_, cw_, ch_;
    frontend::Picture canvas_;
    std::map<int, Placement> placements_;
    Placement chunk_{};
    std::string data_;
    std::string pending_;
    long serial_ = 0;
    int row_ = 0, column_ = 0, saved_row_ = 0, saved_column_ = 0;
};

} // namespace pixel_terminal
