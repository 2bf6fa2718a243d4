// Pattern matcher: a backtracking walk over a prepared pattern and subject.
//
// The walk goes on one pattern token at a time; literal runs are followed in a
// loop and only the branching tokens ('*', groups, negated sets) recurse, each
// into a later pattern position, so the depth is bounded by the pattern length
// (and checked against MAX_DEPTH as well). A walk from a pattern position and a
// subject position always gives the same result, so failed (pattern, subject)
// pairs are remembered for the rest of the call, and for every '*' the lowest
// subject position from which it is known to fail. The first match found is
// exactly the one of the plain backtracking walk, in polynomial time.
#include "text/pattern.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/scanner.h"
#include "text/text_state.h"

namespace text {
namespace {

constexpr std::size_t LAST = PATTERN_BUFFER_SIZE - 1; // room for text before the NUL
constexpr int MAX_DEPTH = 1024;
constexpr std::size_t MEMO_WORDS = PATTERN_BUFFER_SIZE / 64;
constexpr char SPECIALS[] = "*?[]!$\\";

PatternCall& last_call() {
    return text_state().pattern_call;
}
PatternSetup& setup() {
    return text_state().pattern_setup;
}

// The working state of one walk, on the caller's stack and passed down it.
// The memo arrays are cleared by clear_memo for the rows and words in use
// only, so the record is not zero-filled on construction.
struct MatchState {
    MatchState(PatternMatch& r, std::uint16_t o, const char* s)
        : record(r), options(o), start(s), memo_off(setup().memo_off), depth(0), cutoffs(0) {}
    PatternMatch& record;
    std::uint16_t options;
    const char* start; // subject position being tried (for the trace)
    bool memo_off;
    int depth;   // current recursion depth
    int cutoffs; // branches failed by the depth bound (never remembered)
    // Walks known to fail, by (pattern position, subject position); and for each
    // '*', the lowest subject position from which it is known to fail.
    std::uint64_t failed[PATTERN_BUFFER_SIZE][MEMO_WORDS];
    int star_fails_from[PATTERN_BUFFER_SIZE];
};

// ---- preparing ----

// A character as the match options fold it (upper, lower or as it is).
char fold_by_options(char c) {
    switch ((last_call().options & OPT_CASE_MASK) >> 2) {
    case 1:
    case 3: return upper_case(c);
    case 2: return lower_case(c);
    default: return c;
    }
}

bool is_special(char c) {
    return c != '\0' && std::strchr(SPECIALS, c) != nullptr;
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Escapes that compile to one fixed byte.
struct EscapeByte {
    char letter;
    char byte;
};
constexpr EscapeByte ESCAPE_BYTES[] = {
    {'%', '%'},    {'b', '\x08'}, {'e', '\x1B'}, {'f', '\x0C'}, {'g', '`'},
    {'i', '<'},    {'n', '\x0A'}, {'o', '>'},    {'p', '|'},    {'q', '"'},
    {'r', '\x0D'}, {'s', '\''},   {'t', '\x09'}, {'z', '\xFF'},
};

// Bounded writer into a prepared buffer.
struct Out {
    char* dest;
    std::size_t len = 0;
    bool last_escaped = false; // the last thing written was a backslash pair
    bool cut = false;          // something did not fit
    bool put(char c) {
        if (len >= LAST) return !(cut = true);
        dest[len++] = c;
        last_escaped = false;
        return true;
    }
    bool put_pair(char c) {
        if (len + 2 > LAST) return !(cut = true);
        dest[len++] = '\\';
        dest[len++] = c;
        last_escaped = true;
        return true;
    }
};

// %NAME%: the environment value, folded; its special characters are escaped so
// that a path with backslashes matches as the text it is. Gives the position
// after the closing '%', or nullptr when there is none (the pattern ends).
const char* put_environment(Out& out, const char* src, bool for_pattern) {
    const char* close = std::strchr(src + 1, '%');
    if (!close) return nullptr;
    std::array<char, 260> name{};
    std::size_t n = static_cast<std::size_t>(close - (src + 1));
    if (n > 0 && n < name.size()) {
        std::memcpy(name.data(), src + 1, n);
        const char* value = std::getenv(name.data());
        if (!value) {
            text_to_upper(name.data());
            value = std::getenv(name.data());
        }
        for (; value && *value; ++value) {
            char c = fold_by_options(*value);
            bool ok = for_pattern && is_special(c) ? out.put_pair(c) : out.put(c);
            if (!ok) break;
        }
    }
    return close + 1;
}

// One backslash escape at src (src[0] is the backslash, src[1] not NUL).
// Gives the position after it, or nullptr when it ends the text (a NUL byte).
const char* put_escape(Out& out, const char* src) {
    char c = src[1];
    src += 2;
    if (c == 'a' || c == 'd' || c == 'w' || is_special(c)) {
        out.put_pair(c);
        return src;
    }
    for (const EscapeByte& e : ESCAPE_BYTES) {
        if (e.letter == c) {
            out.put(e.byte);
            return src;
        }
    }
    int byte = -1;
    if (c == 'x') {
        int high = hex_value(src[0]);
        if (high >= 0) {
            byte = high;
            ++src;
            int low = hex_value(src[0]);
            if (low >= 0) {
                byte = byte * 16 + low;
                ++src;
            }
        }
    } else if (is_digit(c)) {
        byte = c - '0';
    } else if (is_upper(c)) {
        byte = c - 'A' + 1;
    }
    if (byte == 0) return nullptr; // a NUL byte ends the prepared text
    out.put(byte > 0 ? static_cast<char>(byte) : fold_by_options(c));
    return src;
}

// Compiles source into dest; false when the prepared text did not fit (it is
// then cut to LAST characters).
bool compile_into(char* dest, const char* source, bool for_pattern) {
    Out out{dest};
    const char* src = source ? source : "";
    if (*src == '^') {
        ++src;
        last_call().options |= OPT_ANCHOR_START;
    }
    bool escapes = !(last_call().options & (OPT_NO_ESCAPES | OPT_RAW_PATTERN));
    while (src && *src && !out.cut) {
        if (*src == '\\' && escapes && src[1] != '\0') {
            src = put_escape(out, src);
        } else if (*src == '%' && !(last_call().options & OPT_NO_ENVIRONMENT)) {
            src = put_environment(out, src, for_pattern);
        } else {
            out.put(fold_by_options(*src++));
        }
    }
    dest[out.len] = '\0';
    if (out.len > 0 && dest[out.len - 1] == '$' && !out.last_escaped)
        last_call().options |= OPT_ANCHOR_END;
    return !out.cut;
}

// Copies source folded into dest; false when it did not fit (it is then cut
// to LAST characters).
bool copy_folded_into(char* dest, const char* source) {
    std::size_t i = 0;
    for (; source && source[i] && i < LAST; ++i)
        dest[i] = fold_by_options(source[i]);
    dest[i] = '\0';
    return !(source && source[i]);
}

// ---- matching ----

struct Step {
    const char* p; // where the walk goes on, or nullptr when the handler decided
    const char* s;
    const char* result; // when decided: the subject position after the match, or nullptr
};
Step go_on(const char* p, const char* s) {
    return {p, s, nullptr};
}
Step decide(const char* result) {
    return {nullptr, nullptr, result};
}

const char* walk(MatchState& ms, const char* p, const char* s, const char* stop);

bool is_top(const char* stop) {
    return *stop == '\0';
}

std::size_t pattern_index(MatchState& ms, const char* p) {
    return static_cast<std::size_t>(p - ms.record.pattern);
}
std::size_t subject_index(MatchState& ms, const char* s) {
    return static_cast<std::size_t>(s - ms.record.subject);
}

void trace(MatchState& ms, const char* p, const char* s) {
    if (!(ms.options & OPT_TRACE) || setup().trace == nullptr) return;
    int done = static_cast<int>(s - ms.start) + (*s ? 1 : 0);
    std::array<char, 3 * PATTERN_BUFFER_SIZE + 16> line{};
    std::snprintf(line.data(), line.size(), "%.*s     %s     %s\n", done, ms.start, s, p);
    setup().trace(setup().trace_context, line.data());
}

// The ']' that closes the set opened before p, within the region ending at
// stop; backslash pairs are passed over; groups ([! and [*) may hold sets.
const char* find_close(const char* p, const char* stop, bool nested) {
    int depth = 0;
    for (; p < stop; ++p) {
        if (*p == '\\' && p + 1 < stop) {
            ++p;
        } else if (*p == '[' && nested) {
            ++depth;
        } else if (*p == ']') {
            if (depth == 0) return p;
            --depth;
        }
    }
    return nullptr;
}

// Matches one escaped character c at s: characters used (1, or 0 for \w at
// the end of the subject), or -1.
int match_escaped(char c, const char* s) {
    bool ok;
    switch (c) {
    case 'a': ok = is_alnum(*s); break;
    case 'd': ok = is_digit(*s); break;
    case 'w':
        if (*s == '\0') return 0;
        ok = *s == ' ' || *s == '\t';
        break;
    default: ok = *s == c; break;
    }
    return ok ? 1 : -1;
}

// Members between first and close, tried in order: characters used, or -1.
int match_members(const char* m, const char* close, const char* s) {
    auto c = static_cast<unsigned char>(*s);
    while (m < close) {
        bool escaped = *m == '\\' && m + 1 < close;
        char member = escaped ? m[1] : m[0];
        m += escaped ? 2 : 1;
        bool is_class = escaped && (member == 'a' || member == 'd' || member == 'w');
        if (!is_class && m + 1 < close && *m == '-') {
            auto low = static_cast<unsigned char>(member);
            auto high = static_cast<unsigned char>(m[1]);
            m += 2;
            if (c != 0 && c >= low && c <= high) return 1;
            continue;
        }
        int used = escaped ? match_escaped(member, s) : (*s != '\0' && *s == member ? 1 : -1);
        if (used >= 0) return used;
    }
    return -1;
}

Step star_handler(MatchState& ms, const char* p, const char* s, const char* stop) {
    const char* star = p;
    while (p < stop && *p == '*')
        ++p;
    int& fails_from = ms.star_fails_from[pattern_index(ms, star)];
    if (ms.memo_off) fails_from = INT_MAX;
    int cutoffs = ms.cutoffs;
    for (const char* t = s; static_cast<int>(subject_index(ms, t)) < fails_from; ++t) {
        if (const char* r = walk(ms, p, t, stop)) return decide(r);
        if (*t == '\0') break;
    }
    // Every position from s on fails (those past fails_from were known to).
    if (ms.cutoffs == cutoffs && !ms.memo_off) fails_from = static_cast<int>(subject_index(ms, s));
    return decide(nullptr);
}

Step any_handler(MatchState&, const char* p, const char* s, const char* stop) {
    while (p < stop && *p == '?') {
        if (*s == '\0') return decide(nullptr);
        ++p;
        ++s;
    }
    return go_on(p, s);
}

Step set_handler(MatchState& ms, const char* p, const char* s, const char* stop) {
    const char* first = p + 1;
    bool group = first < stop && (*first == '!' || *first == '*');
    const char* close = group ? find_close(first + 1, stop, true) : find_close(first, stop, false);
    if (!close) return decide(nullptr);
    if (*first == '!') { // negative look-ahead
        if (walk(ms, first + 1, s, close)) return decide(nullptr);
        return go_on(close + 1, s);
    }
    if (*first == '*') { // repetition: as often as the group matches, using characters
        while (const char* r = walk(ms, first + 1, s, close)) {
            if (r == s) break;
            s = r;
        }
        return go_on(close + 1, s);
    }
    int used = match_members(first, close, s);
    if (used < 0) return decide(nullptr);
    return go_on(close + 1, s + used);
}

Step literal(MatchState& ms, const char* p, const char* s) {
    trace(ms, p, s);
    if (*p != *s) return decide(nullptr);
    return go_on(p + 1, s + 1);
}

// A ']' outside any set is an ordinary character.
Step close_handler(MatchState& ms, const char* p, const char* s, const char*) {
    return literal(ms, p, s);
}

Step not_handler(MatchState& ms, const char* p, const char* s, const char* stop) {
    if (p + 1 >= stop) return literal(ms, p, s); // a '!' at the end is an ordinary character
    char c = p[1];
    if (c == '*') {
        if (*s != '*') return decide(nullptr);
        return go_on(p + 2, s + 1);
    }
    if (c == '[') { // negated set: fails where the set and the rest would match
        if (walk(ms, p + 1, s, stop)) return decide(nullptr);
        bool group = p + 2 < stop && (p[2] == '!' || p[2] == '*');
        const char* close = group ? find_close(p + 3, stop, true) : find_close(p + 2, stop, false);
        if (!close) return decide(nullptr);
        return go_on(close + 1, s);
    }
    if (*s == '\0' || *s == c) return decide(nullptr);
    return go_on(p + 2, s + 1);
}

Step end_handler(MatchState& ms, const char* p, const char* s, const char* stop) {
    if (is_top(stop) && p + 1 == stop) return decide(*s == '\0' ? s : nullptr);
    return literal(ms, p, s);
}

Step escape_handler(MatchState& ms, const char* p, const char* s, const char* stop) {
    if (p + 1 >= stop) return literal(ms, p, s);
    int used = match_escaped(p[1], s);
    if (used < 0) return decide(nullptr);
    return go_on(p + 2, s + used);
}

using Handler = Step (*)(MatchState& ms, const char* p, const char* s, const char* stop);
// In the order of SPECIALS.
constexpr std::array<Handler, 7> HANDLERS = {star_handler,  any_handler, set_handler,
                                             close_handler, not_handler, end_handler,
                                             escape_handler};
static_assert(HANDLERS.size() == sizeof(SPECIALS) - 1);

// The walk of one region (the whole pattern, or a group up to its ']').
const char* walk_region(MatchState& ms, const char* p, const char* s, const char* stop) {
    bool specials =
        (ms.options & (OPT_NO_ESCAPES | OPT_RAW_PATTERN)) != (OPT_NO_ESCAPES | OPT_RAW_PATTERN);
    for (;;) {
        if (p >= stop) {
            if (is_top(stop) && (ms.options & OPT_ANCHOR_END) && *s != '\0') return nullptr;
            return s;
        }
        Step step;
        const char* special = specials && *p ? std::strchr(SPECIALS, *p) : nullptr;
        if (special) {
            step = HANDLERS[static_cast<std::size_t>(special - SPECIALS)](ms, p, s, stop);
        } else {
            step = literal(ms, p, s);
        }
        if (!step.p) return step.result;
        p = step.p;
        s = step.s;
    }
}

bool known_failed(MatchState& ms, std::size_t pi, std::size_t si) {
    return (ms.failed[pi][si / 64] >> (si % 64)) & 1U;
}

// Gives the subject position just after the match of the region from p, or nullptr.
const char* walk(MatchState& ms, const char* p, const char* s, const char* stop) {
    std::size_t pi = pattern_index(ms, p), si = subject_index(ms, s);
    if (known_failed(ms, pi, si)) return nullptr;
    if (ms.depth >= MAX_DEPTH) {
        ++ms.cutoffs;
        return nullptr;
    }
    int cutoffs = ms.cutoffs;
    ++ms.depth;
    const char* r = walk_region(ms, p, s, stop);
    --ms.depth;
    if (!r && ms.cutoffs == cutoffs && !ms.memo_off)
        ms.failed[pi][si / 64] |= std::uint64_t{1} << (si % 64);
    return r;
}

void clear_memo(MatchState& ms) {
    std::size_t rows = std::strlen(ms.record.pattern) + 1;
    std::size_t words = std::strlen(ms.record.subject) / 64 + 1;
    for (std::size_t i = 0; i < rows; ++i) {
        std::memset(ms.failed[i], 0, words * sizeof(std::uint64_t));
        ms.star_fails_from[i] = INT_MAX;
    }
}

bool in_buffer(const char* p, const char* buffer) {
    return p >= buffer && p < buffer + PATTERN_BUFFER_SIZE;
}

} // namespace

void copy_folded(char* dest, const char* source) {
    copy_folded_into(dest, source);
}

void compile_pattern(char* dest, const char* source) {
    compile_into(dest, source, true);
}

int match_at(const char* p, const char* s, char* matched) {
    PatternMatch& record = last_call().record;
    if (!in_buffer(p, record.pattern) || !in_buffer(s, record.subject)) return 0;
    MatchState ms(record, last_call().options, s);
    if (in_buffer(matched, record.matched)) {
        std::size_t back = static_cast<std::size_t>(matched - record.matched);
        ms.start = back <= subject_index(ms, s) ? s - back : record.subject;
    }
    record.pattern[LAST] = '\0';
    record.subject[LAST] = '\0';
    clear_memo(ms);
    const char* r = walk(ms, p, s, p + std::strlen(p));
    if (!r) return 0;
    record.end = static_cast<int>(subject_index(ms, r)) - 1;
    return 1;
}

const PatternMatch* match_pattern(const char* pattern, const char* subject, std::uint16_t options) {
    last_call().options = options;
    std::memset(&last_call().record, 0, sizeof last_call().record);
    PatternMatch& m = last_call().record;
    // A pattern cut to fit its buffer would mean something else: it matches nothing.
    const bool pattern_fits = (options & OPT_RAW_PATTERN) ? copy_folded_into(m.pattern, pattern)
                                                          : compile_into(m.pattern, pattern, true);
    if (!pattern_fits) return nullptr;
    if (options & OPT_COMPILE_SUBJECT)
        compile_into(m.subject, subject, false);
    else
        copy_folded(m.subject, subject);

    std::size_t plen = std::strlen(m.pattern), slen = std::strlen(m.subject);
    if ((plen == 0) != (slen == 0)) return nullptr;
    if (plen == 0) {
        m.start = 0;
        m.end = -1;
        return &m;
    }
    MatchState ms(m, last_call().options, m.subject);
    clear_memo(ms);
    std::size_t tries = (ms.options & OPT_ANCHOR_START) ? 1 : slen;
    // A plain first character rules out most positions at once (the trace
    // wants every comparison, so not while tracing).
    bool specials =
        (ms.options & (OPT_NO_ESCAPES | OPT_RAW_PATTERN)) != (OPT_NO_ESCAPES | OPT_RAW_PATTERN);
    char first = m.pattern[0];
    bool quick = !(ms.options & OPT_TRACE) && !(specials && is_special(first));
    for (std::size_t i = 0; i < tries; ++i) {
        if (quick && m.subject[i] != first) continue;
        ms.start = m.subject + i;
        const char* r = walk(ms, m.pattern, m.subject + i, m.pattern + plen);
        if (!r) continue;
        // The prepared subject has the caller's length unless it was compiled;
        // keep the positions inside the caller's text either way.
        int caller_len = static_cast<int>(subject ? strnlen(subject, PATTERN_BUFFER_SIZE) : 0);
        int start = static_cast<int>(i);
        int end = static_cast<int>(subject_index(ms, r)) - 1;
        if (start > caller_len) start = caller_len;
        if (end >= caller_len) end = caller_len - 1;
        if (end < start - 1) end = start - 1;
        std::size_t len = static_cast<std::size_t>(subject_index(ms, r) - i);
        std::memcpy(m.matched, m.subject + i, len);
        m.matched[len] = '\0';
        m.start = start;
        m.end = end;
        return &m;
    }
    return nullptr;
}

void set_pattern_memo(bool on) {
    setup().memo_off = !on;
}

void set_pattern_trace(PatternTrace trace, void* context) {
    setup().trace = trace;
    setup().trace_context = trace != nullptr ? context : nullptr;
}

std::uint16_t pattern_options() {
    return last_call().options;
}
void set_pattern_options(std::uint16_t options) {
    last_call().options = options;
}

void pattern_reset() {
    last_call() = PatternCall{};
    setup() = PatternSetup{};
}

} // namespace text
