// Fuzzes the parser of the terminal's answers to the colour probe (OSC 4
// colour reports, device attributes): the input is fed in pieces whose
// sizes come from its first byte, as reads would split it. The result must
// not depend on the split, the keys must be bytes of the input in their
// order, and nothing may wait once the rest is released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/terminal_probe.h"

namespace {

// Whether every byte of keys comes from input, in order.
bool in_order(std::string_view keys, std::string_view input) {
    std::size_t at = 0;
    for (char c : keys) {
        at = input.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 32;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    frontend::ProbeReplies whole;
    std::string whole_keys;
    frontend::take_probe_answers(whole, bytes, whole_keys);
    frontend::release_probe_partial(whole, whole_keys);

    frontend::ProbeReplies split;
    std::string split_keys;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        frontend::take_probe_answers(split, bytes.substr(at, piece), split_keys);
        if (split.partial.size() > frontend::MAX_PROBE_ANSWER) std::abort();
    }
    frontend::release_probe_partial(split, split_keys);

    if (!whole.partial.empty() || !split.partial.empty()) std::abort();
    if (whole_keys != split_keys) std::abort();
    if (whole.colour_255 != split.colour_255 || whole.attributes != split.attributes) std::abort();
    if (whole_keys.size() > bytes.size() || !in_order(whole_keys, bytes)) std::abort();
    return 0;
}
