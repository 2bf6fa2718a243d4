// Key words and screen cells as test values: a failing comparison prints
// them by name ("KEY_F1", "'A' on 1F") instead of as numbers.
#pragma once

#include <cstdint>
#include <ostream>

#include "pc/bios_video.h"
#include "pc/keys.h"

namespace test_print {

struct KeyWord {
    std::uint16_t word;
    constexpr KeyWord(std::uint16_t w) : word(w) {}
    friend constexpr bool operator==(KeyWord a, KeyWord b) { return a.word == b.word; }
};
inline void PrintTo(KeyWord k, std::ostream* os) {
    *os << pc::key_word_name(k.word);
}

struct CellWord {
    std::uint16_t word;
    constexpr CellWord(std::uint16_t w) : word(w) {}
    friend constexpr bool operator==(CellWord a, CellWord b) { return a.word == b.word; }
};
inline void PrintTo(CellWord c, std::ostream* os) {
    *os << pc::cell_name(c.word);
}

} // namespace test_print
