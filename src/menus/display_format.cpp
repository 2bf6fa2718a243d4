// The using format of a display item, formatted into a bounded field.
//
// A format holds one conversion between literal text. The conversion's width
// and precision are capped before formatting, so that the first `limit`
// characters of the field come out as the written numbers would give them:
//   - a precision above what can show (limit + a number's digits) adds only
//     zeros (numbers) or characters (texts) beyond the limit: it is brought
//     down, and the width loses what the body lost, so the padding in front
//     stays as long as written;
//   - a width that pads more than the limit in front of (or after) the body
//     is brought down to the body plus the limit, which still fills the field.
#include "menus/display_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/scanner.h"

namespace menus {

namespace {

constexpr std::int64_t NUMBER_CAP = 1000000000000000; // digits beyond this change nothing
constexpr std::size_t NUMBER_SLACK = 40;              // more than any number's digits and prefix

// The conversion of a format: [start, end) in the text, its parts.
struct Conversion {
    const char* start = nullptr; // the '%'
    const char* end = nullptr;   // after the conversion character
    std::string flags;
    std::int64_t width = -1;     // -1: none written
    std::int64_t precision = -1; // -1: none written
    std::string rest;            // length modifier and conversion character
};

const char* read_count(const char* p, std::int64_t* n) {
    *n = 0;
    for (; text::is_digit(*p); ++p)
        *n = std::min(*n * 10 + (*p - '0'), NUMBER_CAP);
    return p;
}

// The one conversion of a format that format_kind accepted.
Conversion find_conversion(const char* format) {
    Conversion c;
    const char* p = format;
    while (*p != '\0' && !(p[0] == '%' && p[1] != '%'))
        p += p[0] == '%' ? 2 : 1;
    c.start = p;
    if (*p == '\0') {
        c.end = p;
        return c;
    }
    for (++p; *p != '\0' && std::strchr("-+ #0", *p) != nullptr; ++p)
        c.flags.push_back(*p);
    if (text::is_digit(*p)) p = read_count(p, &c.width);
    if (*p == '.') p = read_count(p + 1, &c.precision);
    const char* rest = p;
    if (*p == 'h' || *p == 'l') ++p;
    if (*p != '\0') ++p;
    c.rest.assign(rest, p);
    c.end = p;
    return c;
}

std::string conversion_text(const Conversion& c, std::int64_t width, std::int64_t precision) {
    std::string s = "%";
    s += c.flags;
    if (width > 0) s += std::to_string(width);
    if (precision >= 0) s += "." + std::to_string(precision);
    return s + c.rest;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int format_one(char* out, std::size_t size, const std::string& spec, const FormatArgument& a) {
    switch (a.kind) {
    case 'i': return std::snprintf(out, size, spec.c_str(), static_cast<int>(a.number));
    case 'l': return std::snprintf(out, size, spec.c_str(), a.number);
    case 's': return std::snprintf(out, size, spec.c_str(), a.text != nullptr ? a.text : "");
    default: return std::snprintf(out, size, spec.c_str(), a.pointer);
    }
}
#pragma GCC diagnostic pop

// The conversion with width and precision capped for a field of limit characters.
std::string capped_conversion(const Conversion& c, std::size_t limit, const FormatArgument& a) {
    const auto room = static_cast<std::int64_t>(limit);
    std::int64_t width = c.width;
    std::int64_t precision = c.precision;
    const bool is_text = a.kind == 's';
    const std::int64_t precision_cap = is_text ? room : room + std::int64_t{NUMBER_SLACK};
    if (precision > precision_cap) {
        // The body as the capped precision gives it: when it reaches the cap,
        // the written precision made it longer by what the cap cut.
        const int body = format_one(nullptr, 0, conversion_text(c, 0, precision_cap), a);
        std::int64_t lost = 0;
        if (body >= precision_cap) {
            const std::int64_t whole =
                is_text ? std::min<std::int64_t>(precision,
                                                 static_cast<std::int64_t>(std::strlen(a.text)))
                        : precision;
            lost = whole - precision_cap;
        }
        precision = precision_cap;
        width = width > lost ? width - lost : -1;
    }
    // Padding of more than the field, in front or behind, shows as the field full.
    if (width > room) {
        const int body = format_one(nullptr, 0, conversion_text(c, 0, precision), a);
        const std::int64_t width_cap = room + (body > 0 ? body : 0);
        if (width > width_cap) width = width_cap;
    }
    return conversion_text(c, width, precision);
}

// Appends literal text of a format ("%%" is one '%') to out at *length.
void put_literal(char* out, std::size_t size, std::size_t* length, const char* from,
                 const char* to) {
    for (const char* p = from; p < to && *length + 1 < size; ++p) {
        out[(*length)++] = *p;
        if (p[0] == '%' && p + 1 < to && p[1] == '%') ++p;
    }
    out[*length] = '\0';
}

} // namespace

char format_kind(const char* format) {
    char kind = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        if (kind != 0) return 0;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
            ++p;
        while (text::is_digit(*p))
            ++p;
        if (*p == '.')
            for (++p; text::is_digit(*p);)
                ++p;
        bool is_long = false;
        if (*p == 'h')
            ++p;
        else if (*p == 'l') {
            is_long = true;
            ++p;
        }
        if (*p == '\0') return 0;
        if (std::strchr("diouxXc", *p) != nullptr)
            kind = is_long ? 'l' : 'i';
        else if (*p == 's' && !is_long)
            kind = 's';
        else if (*p == 'p' && !is_long)
            kind = 'p';
        else
            return 0;
    }
    return kind;
}

std::size_t format_capped(char* out, std::size_t size, const char* format,
                          const FormatArgument& argument) {
    if (size == 0) return 0;
    out[0] = '\0';
    const Conversion c = find_conversion(format);
    std::size_t length = 0;
    put_literal(out, size, &length, format, c.start);
    if (c.start != c.end && length + 1 < size) {
        const std::string spec = capped_conversion(c, size - 1, argument);
        const int n = format_one(out + length, size - length, spec, argument);
        if (n > 0) length = std::min(length + static_cast<std::size_t>(n), size - 1);
        out[length] = '\0';
    }
    put_literal(out, size, &length, c.end, c.end + std::strlen(c.end));
    return length;
}

} // namespace menus
