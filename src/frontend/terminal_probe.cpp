// The answers to the terminal presenter's colour probe.
#include "frontend/terminal_probe.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "frontend/terminal_capabilities.h"
#include "pc/host_io.h"

namespace frontend {

namespace {

// The colour query for colour 255 (ended by ST: no bell where it is not
// understood), then the primary device attributes.
constexpr const char* COLOUR_PROBE = "\x1b]4;255;?\x1b\\\x1b[c";

// Matches a report on any colour, so that all of them are kept out of the keys; only one starting
// with COLOUR_255_HEAD sets colour_255.
constexpr std::string_view COLOUR_HEAD = "\x1b]4;";
constexpr std::string_view COLOUR_255_HEAD = "\x1b]4;255;";
constexpr std::string_view ATTRIBUTES_HEAD = "\x1b[?";

// MORE means the input ended before the sequence could be told apart or was complete.
enum class Scan { ANSWER, NOT_ANSWER, MORE };

struct Found {
    Scan scan;
    std::size_t end; // one past the answer; for NOT_ANSWER, how far to drop (at the start: none)
};

// True while the bytes are a proper beginning of either head, such as a lone ESC, which may also
// be the Escape key. Empty input counts too.
bool bare_head(std::string_view rest) {
    auto head_of = [&](std::string_view head) {
        return rest.size() < head.size() && head.substr(0, rest.size()) == rest;
    };
    return head_of(COLOUR_HEAD) || head_of(ATTRIBUTES_HEAD);
}

// An OSC 4 report at i, looked for within MAX_PROBE_ANSWER bytes.
Found scan_colour(std::string_view b, std::size_t i) {
    const std::size_t limit = std::min(b.size(), i + MAX_PROBE_ANSWER);
    for (std::size_t k = i + COLOUR_HEAD.size(); k < limit; ++k) {
        // Terminals may end the report with BEL or with ST ("ESC \"), so both are taken.
        if (b[k] == '\x07') return {Scan::ANSWER, k + 1};
        if (b[k] == '\x1b') {
            // The ESC is the last byte in reach; if the input simply ended here, the result is
            // MORE and the backslash is awaited.
            if (k + 1 >= limit) break;
            if (b[k + 1] == '\\') return {Scan::ANSWER, k + 2};
        }
    }
    if (b.size() < i + MAX_PROBE_ANSWER) return {Scan::MORE, 0};
    return {Scan::NOT_ANSWER, i + MAX_PROBE_ANSWER}; // never ended: dropped
}

// A device attributes answer at i.
Found scan_attributes(std::string_view b, std::size_t i) {
    const std::size_t limit = std::min(b.size(), i + MAX_PROBE_ANSWER);
    std::size_t k = i + ATTRIBUTES_HEAD.size();
    while (k < limit && ((b[k] >= '0' && b[k] <= '9') || b[k] == ';'))
        ++k;
    // Another final byte makes it some other sequence. Returning i drops nothing, so its bytes
    // reach the keys.
    if (k < limit) return b[k] == 'c' ? Found{Scan::ANSWER, k + 1} : Found{Scan::NOT_ANSWER, i};
    if (b.size() < i + MAX_PROBE_ANSWER) return {Scan::MORE, 0};
    return {Scan::NOT_ANSWER, i};
}

} // namespace

void take_probe_answers(ProbeReplies& replies, std::string_view input, std::string& keys) {
    // Bytes held back by the last call go in front, so an answer split between two reads is
    // scanned again from its ESC.
    std::string b = std::move(replies.partial);
    replies.partial.clear();
    b.append(input);
    std::size_t i = 0;
    while (i < b.size()) {
        if (b[i] != '\x1b') {
            keys += b[i++];
            continue;
        }
        const std::string_view rest = std::string_view(b).substr(i);
        const bool colour = rest.starts_with(COLOUR_HEAD);
        Found f{Scan::NOT_ANSWER, i};
        if (bare_head(rest))
            f = {Scan::MORE, 0};
        else if (colour)
            f = scan_colour(b, i);
        else if (rest.starts_with(ATTRIBUTES_HEAD))
            f = scan_attributes(b, i);
        if (f.scan == Scan::MORE) {
            replies.partial.assign(rest);
            return;
        }
        if (f.scan == Scan::ANSWER) {
            if (colour)
                replies.colour_255 = replies.colour_255 || rest.starts_with(COLOUR_255_HEAD);
            else
                replies.attributes = true;
            i = f.end;
        } else if (f.end > i) {
            // A colour report that never ended: its bytes are skipped, not typed.
            i = f.end;
        } else {
            // Only the ESC is passed on here; the bytes after it follow as ordinary ones in the
            // next rounds.
            keys += b[i++];
        }
    }
}

ProbeReplies ask_colour_256(int fd, std::string& keys) {
    pc::write_whole(fd, COLOUR_PROBE, std::strlen(COLOUR_PROBE), pc::WRITE_WAIT_FOREVER);
    ProbeReplies replies;
    const long long deadline = now_ms() + COLOUR_PROBE_MS;
    // The attributes were asked for last, so their answer ends the wait early even on terminals
    // that ignore the colour query.
    while (!replies.attributes && now_ms() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        // An interrupted poll is tried again, while a timeout ends at the loop's own check.
        if (poll(&pfd, 1, static_cast<int>(deadline - now_ms())) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        take_probe_answers(replies, std::string_view(buf, static_cast<std::size_t>(n)), keys);
    }
    return replies;
}

void release_probe_partial(ProbeReplies& replies, std::string& keys) {
    // Only a bare head can be something typed, so a lone ESC is handed on as a key, while a longer
    // piece such as "ESC[?6" is dropped as a cut-off answer.
    if (bare_head(replies.partial)) keys += replies.partial;
    replies.partial.clear();
}

} // namespace frontend
