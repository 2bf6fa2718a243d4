// Faster lookups in the engine's fixed keyword tables: the run loop looks up
// a command word on every statement. A word can only equal a keyword of the
// same length and (letter case aside) the same first and last characters, so
// the entries are grouped by length, first and last character in bit sets, and
// only the entries in all three sets are compared, character by character with
// the folding word_is uses (c | 0x20), in table order; the answer is what find_keyword gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/scanner.h"

namespace script {

template <std::size_t N> class KeywordIndex {
    static_assert(N <= 32, "the entries of a character or a length fit one bit set");

  public:
    explicit KeywordIndex(const std::array<const char*, N + 1>& words) : words_(words) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t length = std::strlen(words[i]);
            const auto bit = std::uint32_t{1} << i;
            length_[i] = length;
            by_first_[static_cast<unsigned char>(words[i][0] | 0x20)] |= bit;
            by_last_[static_cast<unsigned char>(words[i][length - 1] | 0x20)] |= bit;
            by_length_[length < LONG ? length : LONG] |= bit;
        }
    }

    // The index of the first word of text in the table, or -1. word_end, when
    // given, receives the end of that word (when one is found).
    std::int16_t find(const char* text, const char** word_end = nullptr) const {
        if (*text == '\0') return -1;
        const char* p = text::skip_space(text);
        const std::size_t length = static_cast<std::size_t>(text::skip_to_space(p) - p);
        if (length == 0) return -1;
        std::uint32_t candidates = by_first_[static_cast<unsigned char>(*p | 0x20)] &
                                   by_last_[static_cast<unsigned char>(p[length - 1] | 0x20)] &
                                   by_length_[length < LONG ? length : LONG];
        while (candidates != 0) {
            const auto i = static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            const char* word = words_[i];
            if (length_[i] == length && text::same_folded(p, word, length)) {
                if (word_end != nullptr) *word_end = p + length;
                return static_cast<std::int16_t>(i);
            }
        }
        return -1;
    }

    // The same in a mutable text.
    std::int16_t find(char* text, char** word_end) const {
        const char* end = nullptr;
        const std::int16_t found = find(static_cast<const char*>(text), &end);
        if (found >= 0) *word_end = text + (end - text);
        return found;
    }

  private:
    static constexpr std::size_t LONG = 15; // lengths from here on share a set

    const std::array<const char*, N + 1>& words_;
    std::array<std::uint32_t, 256> by_first_{};
    std::array<std::uint32_t, 256> by_last_{};
    std::array<std::uint32_t, LONG + 1> by_length_{};
    std::array<std::size_t, N> length_{};
};

} // namespace script
