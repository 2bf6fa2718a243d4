// Fuzzes the pattern matcher: two bytes of options, then the pattern up to
// the first line feed, then the subject. Checks the reported positions and,
// for short texts, that remembering failures gives the plain walk's result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The trace only prints; leave it out to keep the runs fast.
    auto options = static_cast<std::uint16_t>((data[0] | data[1] << 8) & ~text::OPT_TRACE);
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::size_t split = rest.find('\n');
    std::string pattern = rest.substr(0, split);
    std::string subject = split == std::string::npos ? "" : rest.substr(split + 1);

    text::set_pattern_memo(true);
    const text::PatternMatch* m = text::match_pattern(pattern.c_str(), subject.c_str(), options);
    int len = static_cast<int>(std::strlen(subject.c_str()));
    if (m) {
        if (m->start < 0 || m->start > len || m->end < m->start - 1 || m->end >= len) std::abort();
    }
    if (pattern.size() <= 12 && subject.size() <= 16) {
        int start = m ? m->start : -2, end = m ? m->end : -2;
        text::set_pattern_memo(false);
        const text::PatternMatch* plain =
            text::match_pattern(pattern.c_str(), subject.c_str(), options);
        text::set_pattern_memo(true);
        if ((plain ? plain->start : -2) != start || (plain ? plain->end : -2) != end) std::abort();
    }
    return 0;
}
