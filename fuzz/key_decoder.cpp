// Fuzzes the terminal key decoder: the input is fed in pieces whose sizes
// come from its first byte, then the Esc delay passes. Decoding must not
// depend on how the bytes were split into reads, every key event carries a
// key word, and nothing is held after the delay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "frontend/key_decoder.h"

namespace {

using frontend::InputEvent;

bool same(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.key_word == b.key_word && a.column == b.column && a.row == b.row &&
           a.buttons == b.buttons;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    frontend::KeyDecoder whole;
    std::vector<InputEvent> expected;
    whole.feed(bytes, expected);
    whole.flush(expected);

    frontend::KeyDecoder split;
    std::vector<InputEvent> got;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        split.feed(bytes.substr(at, piece), got);
    split.flush(got);

    if (whole.pending() || split.pending()) std::abort();
    if (got.size() != expected.size()) std::abort();
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!same(got[i], expected[i])) std::abort();
        if (got[i].kind == InputEvent::Kind::KEY && got[i].key_word == 0) std::abort();
    }
    return 0;
}
