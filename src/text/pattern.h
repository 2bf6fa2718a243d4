// Pattern matcher: finds the first place in a text where a pattern matches.
//
// The pattern language: '*' any sequence (shortest first), '?' one character,
// [set] with ranges, [!group] negative look-ahead, [*group] repetition, '!'
// negation, '^' and '$' anchors, backslash escapes and %NAME% environment
// values. Texts are prepared (case folded, escapes compiled) into 512-byte
// buffers: a pattern that does not fit in 511 characters matches nothing; a
// longer subject is cut to 511 characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text {

enum : std::uint16_t {
    OPT_NO_ESCAPES = 0x0001,
    OPT_CASE_MASK = 0x000C,
    OPT_RAW_PATTERN = 0x0010,
    OPT_COMPILE_SUBJECT = 0x0020,
    OPT_NO_ENVIRONMENT = 0x0040,
    OPT_TRACE = 0x0080,
    OPT_ANCHOR_END = 0x0100,
    OPT_ANCHOR_START = 0x0200,
};

constexpr std::size_t PATTERN_BUFFER_SIZE = 512;

// The one result record, overwritten by every call.
struct PatternMatch {
    char pattern[PATTERN_BUFFER_SIZE]; // the prepared pattern
    char subject[PATTERN_BUFFER_SIZE]; // the prepared copy of the subject
    char matched[PATTERN_BUFFER_SIZE]; // text matched so far (for the trace)
    int start;                         // index into the caller's subject
    int end;                           // last matched index; start - 1 for an empty match
};

// The record when the pattern matches somewhere in subject, else nullptr.
// The caller's options word and subject are left unchanged.
const PatternMatch* match_pattern(const char* pattern, const char* subject, std::uint16_t options);

// Prepare source into a PATTERN_BUFFER_SIZE buffer using the working options
// of the current (or last) match_pattern call; dest is always NUL-terminated.
void compile_pattern(char* dest, const char* source);
void copy_folded(char* dest, const char* source);

// 1 when the rest of the prepared pattern at p matches the prepared subject at
// s (both positions into the record's buffers), recording the end; else 0.
// matched is the position in the record's matched buffer to write next.
int match_at(const char* p, const char* s, char* matched);

// Working options of the current call (the caller's word plus the anchor bits).
std::uint16_t pattern_options();
void set_pattern_options(std::uint16_t options);

// Remembering failed positions is on by default; turning it off gives the
// plain exponential walk (same results), for comparison in tests and benchmarks.
void set_pattern_memo(bool on);

// The trace of OPT_TRACE: each literal comparison as one line (done part,
// subject rest, pattern rest, five spaces apart, ending in a line feed), given
// to the installed sink with its context. nullptr: no trace (the default).
using PatternTrace = void (*)(void* context, const char* line);
void set_pattern_trace(PatternTrace trace, void* context);

// Returns the matcher's last record, options, memo switch and trace to their fresh state.
void pattern_reset();

} // namespace text
