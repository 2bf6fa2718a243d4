// Conditions of if: number comparisons, word and range tests, files and keys.
#include "script/conditions.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/messages.h"
#include "pc/dos.h"
#include "screen/input.h"
#include "script/script.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace script {

namespace {

constexpr text::KeywordEntry<ConditionHandler> CONDITION_ENTRIES[] = {
    {"inrange", cond_inrange}, {"isdir", cond_isdir},         {"isfile", cond_isfile},
    {"isdev", cond_isdev},     {"issame", cond_issame},       {"isless", cond_isless},
    {"isequal", cond_isequal}, {"isgreater", cond_isgreater}, {"iskey", cond_iskey},
};
static_assert(std::size(CONDITION_ENTRIES) == CONDITION_COUNT);

enum class Compare { LESS, EQUAL, GREATER };

// A B: two numbers; one that is not a number reads as 0 without moving.
char* compare_numbers(char* text, int* result, Compare how) {
    const char* p = text::skip_space(text);
    std::int32_t a = 0;
    p = text::skip_space(values::parse_number(p, &a));
    std::int32_t b = 0;
    p = text::skip_space(values::parse_number(p, &b));
    switch (how) {
    case Compare::LESS: *result = a < b; break;
    case Compare::EQUAL: *result = a == b; break;
    case Compare::GREATER: *result = a > b; break;
    }
    return mutable_position(p);
}

bool is_path_character(char c) {
    return text::is_alnum(c) || (c != '\0' && std::strchr("_^$~!#%&-{}()", c) != nullptr);
}

// PATH: the word is asked for its status when it is a DOS path name.
char* test_path(char* text, int* result, pc::DosFileKind kind) {
    const char* p = text::skip_space(text);
    const char* end = text::skip_to_space(p);
    *result = 0;
    // A word too long for the 260-byte path buffer names no DOS file; it is
    // not cut short (a cut path could name another file).
    if (static_cast<std::size_t>(end - p) < pc::PATH_SIZE) {
        std::unique_ptr<char[]> path(new (std::nothrow) char[pc::PATH_SIZE]());
        if (!path) {
            base::show_message_box("error: not enough memory for dirname");
            return mutable_position(text::skip_space(end));
        }
        text::copy_plain_word(path.get(), pc::PATH_SIZE, p);
        pc::DosStat status{};
        if (is_dos_path(path.get()) && pc::dos_stat(path.get(), &status) == 0)
            *result = status.kind == kind;
    }
    return mutable_position(text::skip_space(end));
}

std::unique_ptr<char[]> copy_compare_word(const char* p) {
    std::unique_ptr<char[]> word(new (std::nothrow) char[text::word_length(p) + 2]());
    if (word) text::copy_word(word.get(), p);
    return word;
}

} // namespace

const std::array<const char*, CONDITION_COUNT + 1> CONDITIONS =
    text::keyword_words(CONDITION_ENTRIES);
const std::array<ConditionHandler, CONDITION_COUNT> CONDITION_HANDLERS =
    text::keyword_handlers(CONDITION_ENTRIES);

// isless A B
char* cond_isless(char* text, int* result) {
    return compare_numbers(text, result, Compare::LESS);
}
// isequal A B
char* cond_isequal(char* text, int* result) {
    return compare_numbers(text, result, Compare::EQUAL);
}
// isgreater A B
char* cond_isgreater(char* text, int* result) {
    return compare_numbers(text, result, Compare::GREATER);
}

// issame A B: the words, quote-aware, equal when letter case is ignored.
char* cond_issame(char* text, int* result) {
    const char* p = text::skip_space(text);
    std::unique_ptr<char[]> first = copy_compare_word(p);
    p = text::skip_space(text::skip_word(p));
    std::unique_ptr<char[]> second = copy_compare_word(p);
    if (!first || !second) {
        base::show_message_box("error: not enough memory for string compare");
        return nullptr;
    }
    p = text::skip_space(text::skip_word(p));
    const char* a = first.get();
    const char* b = second.get();
    while (*a != '\0' && text::upper_case(*a) == text::upper_case(*b)) {
        ++a;
        ++b;
    }
    *result = *a == '\0' && *b == '\0';
    return mutable_position(p);
}

// inrange C [LOW-HIGH]: low <= c < high, as signed 8-bit values; true without a range word.
char* cond_inrange(char* text, int* result) {
    const char* p = text::skip_space(text);
    const auto c = static_cast<signed char>(*p);
    const char* range = text::next_word(p);
    const char* range_end = text::skip_to_space(range);
    if (*range == '[') {
        // Characters of the range word only: a short word has no bound there.
        const std::ptrdiff_t length = range_end - range;
        const auto low = static_cast<signed char>(length > 1 ? range[1] : '\0');
        const auto high = static_cast<signed char>(length > 3 ? range[3] : '\0');
        *result = low <= c && c < high;
    } else {
        *result = range == range_end;
    }
    return mutable_position(text::skip_space(range_end));
}

// isdir PATH
char* cond_isdir(char* text, int* result) {
    return test_path(text, result, pc::DOS_DIRECTORY);
}
// isfile PATH
char* cond_isfile(char* text, int* result) {
    return test_path(text, result, pc::DOS_FILE);
}
// isdev PATH
char* cond_isdev(char* text, int* result) {
    return test_path(text, result, pc::DOS_DEVICE);
}

// iskey: a key waits in the keyboard buffer (it stays there).
char* cond_iskey(char* text, int* result) {
    *result = screen::key_ready() != 0;
    return text::skip_space(text);
}

int is_dos_path(const char* path) {
    const char* p = path;
    if (p[0] != '\0' && p[1] == ':') {
        if (!text::is_alpha(p[0])) return 0;
        p += 2;
    }
    while (*p != '\0') {
        int count = 0;
        for (; *p != '\0' && *p != '.'; ++p) { // name part
            if (*p == '\\') {
                if (count > 8 || p[1] == '\\') return 0;
                count = 0;
            } else if (is_path_character(*p)) {
                ++count;
            } else {
                return 0;
            }
        }
        if (count > 8) return 0;
        if (*p == '.') ++p;
        count = 0;
        for (; *p != '\0' && *p != '\\'; ++p) { // extension part
            if (*p == '.' || !is_path_character(*p)) return 0;
            ++count;
        }
        if (count > 3) return 0;
    }
    return 1;
}

} // namespace script
