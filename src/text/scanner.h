// Word scanner and keyword lookup: the operations every parser walks its text with.
//
// A text is a NUL-terminated string of 8-bit characters; a position is a pointer
// into it. Scanning never copies or allocates; only the copy operations write,
// into a buffer the caller supplies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace text {

// Character classes of the classic "C" locale. NUL and 0x80-0xFF are in none.
enum CharClass : std::uint8_t {
    CHAR_NONE = 0,
    CHAR_SPACE = 1,
    CHAR_DIGIT = 2,
    CHAR_LOWER = 4,
    CHAR_UPPER = 8,
};

namespace detail {
constexpr std::array<std::uint8_t, 256> make_char_classes() {
    std::array<std::uint8_t, 256> classes{};
    for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20})
        classes[static_cast<std::size_t>(c)] = CHAR_SPACE;
    for (int c = '0'; c <= '9'; ++c)
        classes[static_cast<std::size_t>(c)] = CHAR_DIGIT;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[static_cast<std::size_t>(c)] = CHAR_LOWER;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[static_cast<std::size_t>(c)] = CHAR_UPPER;
    return classes;
}
inline constexpr std::array<std::uint8_t, 256> CHAR_CLASSES = make_char_classes();
} // namespace detail

// The class bits of a character (inline: every scanner loop tests them).
inline std::uint8_t char_class(unsigned char c) {
    return detail::CHAR_CLASSES[c];
}
inline bool is_space(char c) {
    return char_class(static_cast<unsigned char>(c)) & CHAR_SPACE;
}
inline bool is_digit(char c) {
    return char_class(static_cast<unsigned char>(c)) & CHAR_DIGIT;
}
inline bool is_lower(char c) {
    return char_class(static_cast<unsigned char>(c)) & CHAR_LOWER;
}
inline bool is_upper(char c) {
    return char_class(static_cast<unsigned char>(c)) & CHAR_UPPER;
}
inline bool is_alpha(char c) {
    return char_class(static_cast<unsigned char>(c)) & (CHAR_LOWER | CHAR_UPPER);
}
inline bool is_alnum(char c) {
    return char_class(static_cast<unsigned char>(c)) & (CHAR_LOWER | CHAR_UPPER | CHAR_DIGIT);
}

// A keyword table: lower-case keywords ended by an empty string (not a null pointer).
using KeywordTable = const char* const*;

// Builds a keyword table and its parallel handler table from one list of
// {word, handler} pairs, so the two can never get out of step:
//
//   constexpr KeywordEntry<Handler> ENTRIES[] = {{"menu", menu_h}, {"item", item_h}};
//   constexpr auto WORDS = keyword_words(ENTRIES);     // ends with ""
//   constexpr auto HANDLERS = keyword_handlers(ENTRIES);
template <typename Handler> struct KeywordEntry {
    const char* word;
    Handler handler;
};

template <typename Handler, std::size_t N>
constexpr std::array<const char*, N + 1> keyword_words(const KeywordEntry<Handler> (&entries)[N]) {
    std::array<const char*, N + 1> words{};
    for (std::size_t i = 0; i < N; ++i)
        words[i] = entries[i].word;
    words[N] = "";
    return words;
}

template <typename Handler, std::size_t N>
constexpr std::array<Handler, N> keyword_handlers(const KeywordEntry<Handler> (&entries)[N]) {
    std::array<Handler, N> handlers{};
    for (std::size_t i = 0; i < N; ++i)
        handlers[i] = entries[i].handler;
    return handlers;
}

// Scanning. Each has a const and a mutable form so callers keep their pointer
// type. Inline: every statement the script engine runs walks a dozen words.
inline const char* skip_space(const char* p) {
    while (is_space(*p))
        ++p;
    return p;
}
inline const char* skip_to_space(const char* p) {
    while (*p != '\0' && !is_space(*p))
        ++p;
    return p;
}
inline const char* next_word(const char* p) {
    return skip_space(skip_to_space(skip_space(p)));
}
inline char* skip_space(char* p) {
    return const_cast<char*>(skip_space(const_cast<const char*>(p)));
}
inline char* skip_to_space(char* p) {
    return const_cast<char*>(skip_to_space(const_cast<const char*>(p)));
}
inline char* next_word(char* p) {
    return const_cast<char*>(next_word(const_cast<const char*>(p)));
}

// ASCII letters to upper or lower case; every other byte stays.
inline char upper_case(char c) {
    return is_lower(c) ? static_cast<char>(c - 32) : c;
}
inline char lower_case(char c) {
    return is_upper(c) ? static_cast<char>(c + 32) : c;
}
// The keyword comparison's fold: bit 5 set, so letters compare without case
// (and so do a few punctuation pairs 20h apart, such as '@' and '`').
inline char keyword_fold(char c) {
    return static_cast<char>(c | 0x20);
}
// Two runs of length characters (no white space in them) compared as word_is
// compares a word with a keyword.
inline bool same_folded(const char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (keyword_fold(a[i]) != keyword_fold(b[i])) return false;
    return true;
}

// 1 when the first word of text (after leading white space) equals keyword, ignoring case.
int word_is(const char* text, const char* keyword);
// word_is(p, keyword) for a lower-case keyword, without the call when the
// first character already differs (p not at white space, which word_is skips).
inline bool word_is_quick(const char* p, const char* keyword) {
    if (keyword_fold(*p) != keyword[0] && !is_space(*p)) return false;
    return word_is(p, keyword) != 0;
}

// Lookups give the entry index, or -1.
std::int16_t find_keyword(const char* text, KeywordTable table);
std::int16_t find_keyword_prefix(const char* text, KeywordTable table);
std::int16_t lookup_keyword(const char* text, KeywordTable table);
template <std::size_t N>
std::int16_t find_keyword(const char* text, const std::array<const char*, N>& t) {
    return find_keyword(text, t.data());
}
template <std::size_t N>
std::int16_t find_keyword_prefix(const char* text, const std::array<const char*, N>& t) {
    return find_keyword_prefix(text, t.data());
}
template <std::size_t N>
std::int16_t lookup_keyword(const char* text, const std::array<const char*, N>& t) {
    return lookup_keyword(text, t.data());
}

// [-]digits[,][-]digits; absent numbers leave their target unchanged.
const char* parse_number_pair(const char* p, std::int16_t* first, std::int16_t* second);

// Quote-aware word operations. copy_word has no bound of its own: the caller's
// buffer must hold word_length(p) + 1 bytes. The bounded form truncates.
const char* copy_word(char* dest, const char* p);
const char* copy_word(char* dest, std::size_t dest_size, const char* p);
const char* skip_word(const char* p);
std::size_t word_length(const char* p);

// Copies up to the next white space, no quote handling.
const char* copy_plain_word(char* dest, const char* p);
const char* copy_plain_word(char* dest, std::size_t dest_size, const char* p);

void text_to_upper(char* text);
void text_to_lower(char* text);

// Replaces (or appends) the extension of path; path_size bounds the buffer.
void replace_extension(char* path, const char* extension, std::size_t path_size = 260);

// Bounded copy of a NUL-terminated text, always terminated; gives the length copied.
std::size_t copy_text(char* dest, std::size_t dest_size, const char* src);

} // namespace text
