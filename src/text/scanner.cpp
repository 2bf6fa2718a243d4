// Word scanner and keyword lookup.
#include "text/scanner.h"

#include <cstring>

namespace text {

namespace {

// NUL counts as a word end, so loops built on this test also stop at the terminator.
bool at_word_end(char c) {
    return c == '\0' || is_space(c);
}

} // namespace

// Walks both words in step, then requires both to be at a word end: "MENU x" matches "menu", while
// "menus" and "men" do not.
int word_is(const char* text, const char* keyword) {
    const char* t = skip_space(text);
    const char* k = keyword;
    while (*k != '\0') {
        // The white space and NUL tests must come before the fold, which sets bit 5 and would make
        // a tab (09h) equal to ')' (29h).
        if (*t == '\0' || is_space(*t) || is_space(*k) || keyword_fold(*t) != keyword_fold(*k))
            break;
        ++t;
        ++k;
    }
    return at_word_end(*k) && at_word_end(*t) ? 1 : 0;
}

std::int16_t find_keyword(const char* text, KeywordTable table) {
    for (std::int16_t i = 0; table[i][0] != '\0'; ++i)
        if (word_is(text, table[i])) return i;
    return -1;
}

// Table order decides between entries sharing a prefix: the first one wins. Unlike word_is, it
// does not skip leading white space.
std::int16_t find_keyword_prefix(const char* text, KeywordTable table) {
    for (std::int16_t i = 0; table[i][0] != '\0'; ++i) {
        const char* t = text;
        const char* e = table[i];
        while (*t != '\0' && *e != '\0' && upper_case(*t) == upper_case(*e)) {
            ++t;
            ++e;
        }
        // Only the text has to be used up, so "me" finds "menu" but "menus" does not.
        if (at_word_end(*t)) return i;
    }
    return -1;
}

// The exact pass runs first so that a full keyword is not taken as the abbreviation of a longer
// one listed earlier.
std::int16_t lookup_keyword(const char* text, KeywordTable table) {
    std::int16_t found = find_keyword(text, table);
    return found >= 0 ? found : find_keyword_prefix(text, table);
}

// "-5,12" gives -5 and 12; ",7" sets only second. The comma is optional, so "10-3" gives 10 and
// -3.
const char* parse_number_pair(const char* p, std::int16_t* first, std::int16_t* second) {
    std::int16_t* targets[2] = {first, second};
    for (int n = 0; n < 2; ++n) {
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        bool present = false;
        std::uint16_t value = 0;
        while (is_digit(*p)) {
            // Arithmetic wraps at 16 bits: 70000 becomes 4464.
            value = static_cast<std::uint16_t>(value * 10 + (*p - '0'));
            present = true;
            ++p;
        }
        if (present && targets[n] != nullptr)
            *targets[n] = static_cast<std::int16_t>(negative ? -value : value);
        if (n == 0 && *p == ',') ++p;
    }
    return p;
}

// Once dest is full, put drops characters but p still advances, so the returned position does not
// depend on dest_size.
const char* copy_word(char* dest, std::size_t dest_size, const char* p) {
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < dest_size) dest[n++] = c;
    };
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"')
            put(*p++);
        if (*p == '"') ++p;
    } else {
        while (!at_word_end(*p))
            put(*p++);
    }
    if (dest_size > 0) dest[n] = '\0';
    return p;
}

const char* copy_word(char* dest, const char* p) {
    return copy_word(dest, SIZE_MAX, p);
}

const char* skip_word(const char* p) {
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"')
            ++p;
        return *p == '"' ? p + 1 : p;
    }
    return skip_to_space(p);
}

// A quoted word counts its opening quote but not the closing one: "ab" in quotes gives 3, though
// copy_word stores 2 characters.
std::size_t word_length(const char* p) {
    if (*p == '"') {
        const char* q = p + 1;
        while (*q != '\0' && *q != '"')
            ++q;
        return static_cast<std::size_t>(q - p);
    }
    return static_cast<std::size_t>(skip_to_space(p) - p);
}

const char* copy_plain_word(char* dest, std::size_t dest_size, const char* p) {
    std::size_t n = 0;
    while (!at_word_end(*p)) {
        if (n + 1 < dest_size) dest[n++] = *p;
        ++p;
    }
    if (dest_size > 0) dest[n] = '\0';
    return p;
}

const char* copy_plain_word(char* dest, const char* p) {
    return copy_plain_word(dest, SIZE_MAX, p);
}

void text_to_upper(char* text) {
    for (; *text != '\0'; ++text)
        *text = upper_case(*text);
}

void text_to_lower(char* text) {
    for (; *text != '\0'; ++text)
        *text = lower_case(*text);
}

// The backward scan stops at a separator, so a dot in a directory name is not taken for an
// extension. The old dot is overwritten, so extension must bring its own.
void replace_extension(char* path, const char* extension, std::size_t path_size) {
    std::size_t len = std::strlen(path);
    std::size_t at = len;
    if (len > 0) {
        std::size_t i = len - 1;
        while (i > 0 && path[i] != '\\' && path[i] != ':' && path[i] != '.')
            --i;
        if (path[i] == '.') at = i;
    }
    // When at reaches path_size the size passed is 0, and copy_text leaves path unchanged.
    copy_text(path + at, path_size > at ? path_size - at : 0, extension);
}

std::size_t copy_text(char* dest, std::size_t dest_size, const char* src) {
    if (dest_size == 0) return 0;
    std::size_t n = 0;
    while (src[n] != '\0' && n + 1 < dest_size) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = '\0';
    return n;
}

} // namespace text
