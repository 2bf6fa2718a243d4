// Faster lookups in the engine's fixed keyword tables: the run loop looks up
// a command word on every statement. A word can only equal a keyword of the
// same length and (letter case aside) the same first and last characters, so
// only those entries are compared, character by character with the folding
// word_is uses (c | 0x20); the answer is what find_keyword gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/scanner.h"

namespace script {

template <std::size_t N> class KeywordIndex {
  public:
    explicit KeywordIndex(const std::array<const char*, N + 1>& words) : words_(words) {
        for (std::size_t i = 0; i < N; ++i) {
            length_[i] = static_cast<std::uint8_t>(std::strlen(words[i]));
            first_[i] = static_cast<std::uint8_t>(words[i][0] | 0x20);
            last_[i] = static_cast<std::uint8_t>(words[i][length_[i] - 1] | 0x20);
        }
    }

    // The index of the first word of text in the table, or -1.
    std::int16_t find(const char* text) const {
        const char* p = text::skip_space(text);
        const std::size_t length = static_cast<std::size_t>(text::skip_to_space(p) - p);
        if (length == 0) return -1;
        const auto first = static_cast<std::uint8_t>(*p | 0x20);
        const auto last = static_cast<std::uint8_t>(p[length - 1] | 0x20);
        for (std::size_t i = 0; i < N; ++i)
            if (length_[i] == length && first_[i] == first && last_[i] == last &&
                same_folded(p, words_[i], length))
                return static_cast<std::int16_t>(i);
        return -1;
    }

  private:
    // A word of length characters (no white space in it) against a keyword of
    // the same length: word_is's answer for such a pair.
    static bool same_folded(const char* word, const char* keyword, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i)
            if ((word[i] | 0x20) != (keyword[i] | 0x20)) return false;
        return true;
    }

    const std::array<const char*, N + 1>& words_;
    std::array<std::uint8_t, N> first_{};
    std::array<std::uint8_t, N> length_{};
    std::array<std::uint8_t, N> last_{};
};

// word_is(p, keyword) for a lower-case keyword, without the call when the
// first character already differs (p not at white space, which word_is skips).
inline bool word_is_quick(const char* p, const char* keyword) {
    if ((*p | 0x20) != keyword[0] && !text::is_space(*p)) return false;
    return text::word_is(p, keyword) != 0;
}

} // namespace script
