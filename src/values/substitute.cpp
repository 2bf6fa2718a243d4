// Substitution of variable values into text, and the text form of a Value.
//
// The source is read once from start to end; at each position the first of
// these forms that matches is applied:
//   {$}  {%}  {%...%}  {$...}  ''  '...'  $$  %%  ${NAME}[:mods]  %NAME%  $NAME
//   "$ " and any other character are copied.
// An unclosed {%, {$, ', ${ or % copies the rest of the source unchanged and
// ends the substitution. Inserted values are not scanned again.
#include "values/substitute.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "text/scanner.h"

namespace values {

namespace {

// The destination: a bounded buffer that notes when something did not fit.
struct Output {
    char* dest;
    std::size_t size;
    std::size_t length;
    bool cut;

    void put(char c) {
        if (length + 1 < size)
            dest[length++] = c;
        else
            cut = true;
    }
    void put_range(const char* from, const char* to) {
        for (; from < to; ++from)
            put(*from);
    }
    void put_text(const char* text) {
        while (*text != '\0')
            put(*text++);
    }
    char* tail() { return dest + length; }
};

// Looks a reference's name up: the first word of [from, to), cut at 79 characters.
const Value* lookup_range(const char* from, const char* to) {
    char name[VARIABLE_NAME_SIZE];
    std::size_t n = 0;
    while (from < to && text::is_space(*from))
        ++from;
    while (from < to && !text::is_space(*from) && n + 1 < sizeof name)
        name[n++] = *from++;
    name[n] = '\0';
    return n ? lookup_variable(name) : nullptr;
}

// Appends the value's text form; gives the start of what was written.
char* put_value(Output& out, const Value* v) {
    // The modifiers read what was written: it is terminated even when empty.
    char* start = out.tail();
    *start = '\0';
    if (v == nullptr) return start;
    char buf[24];
    const char* text = buf;
    buf[0] = '\0';
    const std::uint32_t cell = v->cell;
    switch (v->type) {
    case TYPE_INT:
        std::snprintf(buf, sizeof buf, "%d", static_cast<std::int16_t>(cell & 0xFFFF));
        break;
    case TYPE_INT | TYPE_HEX: std::snprintf(buf, sizeof buf, "%X", cell & 0xFFFF); break;
    case TYPE_STR: text = value_text(*v); break;
    case TYPE_LONG:
        std::snprintf(buf, sizeof buf, "%" PRId32, static_cast<std::int32_t>(cell));
        break;
    case TYPE_LONG | TYPE_HEX: std::snprintf(buf, sizeof buf, "%" PRIX32, cell); break;
    case TYPE_PTR:
        std::snprintf(buf, sizeof buf, "%04X:%04X", pc::segment_of(cell), pc::offset_of(cell));
        break;
    default: break;
    }
    out.put_text(text);
    out.dest[out.length] = '\0';
    return start;
}

// The first c at or after p, or nullptr.
const char* find_char(const char* p, char c) {
    return std::strchr(p, c);
}

// The first '}' that directly follows a '%', from p on, or nullptr.
const char* find_percent_brace(const char* p) {
    for (const char* q = find_char(p, '}'); q != nullptr; q = find_char(q + 1, '}'))
        if (q[-1] == '%') return q;
    return nullptr;
}

// Looks back from the last character of text for the first of stops.
char* find_back(char* text, const char* stops) {
    for (char* q = text + std::strlen(text); q > text;)
        if (std::strchr(stops, *--q) != nullptr) return q;
    return nullptr;
}

void modifier_extension(char* text) {
    char* q = find_back(text, ":\\.");
    if (q != nullptr && *q == '.') std::memmove(text, q + 1, std::strlen(q + 1) + 1);
}

void modifier_head(char* text) {
    char* q = find_back(text, ":\\");
    if (q != nullptr && *q == '\\') *q = '\0';
}

void modifier_root(char* text) {
    char* q = find_back(text, ":\\.");
    if (q != nullptr && *q == '.') *q = '\0';
}

} // namespace

std::size_t format_value(char* dest, std::size_t dest_size, const Value& v) {
    if (dest_size == 0) return 0;
    Output out{dest, dest_size, 0, false};
    put_value(out, &v);
    dest[out.length] = '\0';
    return out.length;
}

const char* apply_modifiers(char* text, const char* p) {
    while (*p == ':') {
        const char c = p[1];
        if (c == 'e' || c == 'h' || c == 'r') {
            if (c == 'e') modifier_extension(text);
            if (c == 'h') modifier_head(text);
            if (c == 'r') modifier_root(text);
            p += 2;
        } else if (text::is_digit(c)) {
            std::size_t n = 0;
            for (++p; text::is_digit(*p); ++p)
                if (n < 100000) n = n * 10 + static_cast<std::size_t>(*p - '0');
            if (n < std::strlen(text)) text[n] = '\0';
        } else {
            ++p; // the ':' ends the modifiers; the scan goes on at c
            break;
        }
    }
    if (*p == '}') ++p;
    return p;
}

int substitute_text(char* dest, std::size_t dest_size, const char* source) {
    if (dest_size == 0) return -1;
    Output out{dest, dest_size, 0, false};
    const char* p = source;
    // Copies the rest unchanged: an unclosed form ends the substitution.
    auto rest = [&](const char* from) {
        out.put_text(from);
        p = from + std::strlen(from);
    };
    while (*p != '\0') {
        const char c = p[0], d = p[1];
        if (c == '{' && (d == '$' || d == '%') && p[2] == '}') { // {$} {%}
            out.put(d);
            p += 3;
        } else if (c == '{' && d == '%') { // {%...%}
            const char* close = find_percent_brace(p + 2);
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if (c == '{' && d == '$') { // {$...}
            const char* close = find_char(p + 2, '}');
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if (c == '\'' && d == '\'') { // ''
            out.put('\'');
            p += 2;
        } else if (c == '\'') { // '...'
            const char* close = find_char(p + 1, '\'');
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if ((c == '$' && d == '$') || (c == '%' && d == '%')) { // $$ %%
            out.put(c);
            p += 2;
        } else if (c == '$' && d == '{') { // ${NAME}
            const char* close = find_char(p + 2, '}');
            if (close == nullptr) {
                rest(p);
                break;
            }
            char* written = put_value(out, lookup_range(p + 2, close));
            p = close + 1;
            if (*p == ':') {
                p = apply_modifiers(written, p);
                out.length = static_cast<std::size_t>(written - out.dest) + std::strlen(written);
            }
        } else if (c == '%') { // %NAME%
            const char* close = find_char(p + 1, '%');
            if (close == nullptr) {
                rest(p);
                break;
            }
            put_value(out, lookup_range(p + 1, close));
            p = close + 1;
        } else if (c == '$' && d != '\0' && !text::is_space(d)) { // $NAME
            const char* end = text::skip_to_space(p + 1);
            put_value(out, lookup_range(p + 1, end));
            p = end;
            if (*p != '\0') out.put(*p++);
        } else if (c == '$' && d == '\0') { // a trailing '$' gives nothing
            ++p;
        } else {
            out.put(c);
            ++p;
        }
    }
    dest[out.length] = '\0';
    return out.cut ? -1 : 0;
}

} // namespace values
