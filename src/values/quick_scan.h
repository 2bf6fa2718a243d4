// Inline forms of the word scanner's walks, for the paths that run on every
// statement (substitution, the set statement, the script run loop). Each
// answers exactly as its text:: namesake: white space is the six characters
// of the "C" locale. The scanner's own functions are a call away each; a
// statement walks a dozen words.
#pragma once

namespace values::quick {

inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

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

} // namespace values::quick
