// The using format of a display item: which kind of value it takes, and
// formatting with it into a field of bounded size.
//
// A format's width and precision are brought down to what the field can show
// before the value is formatted: "%99999999d" gives the same first characters
// as written, without producing millions of padding characters first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace menus {

// Does a using format take exactly one value, and which kind: 'i' integer,
// 'l' long integer, 's' text, 'p' pointer; 0 when unusable.
char format_kind(const char* format);

// The argument of a using format, by kind (the member the kind names is used).
struct FormatArgument {
    char kind;
    long number;      // 'i' (an int's value), 'l'
    const char* text; // 's'
    void* pointer;    // 'p'
};

// Formats the argument with format (whose kind format_kind gave) into out,
// cut to size - 1 characters and NUL-terminated: the first size - 1
// characters of what the whole format gives. Gives the number written.
std::size_t format_capped(char* out, std::size_t size, const char* format,
                          const FormatArgument& argument);

} // namespace menus
