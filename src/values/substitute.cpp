// Substitution of variable values into text, and the text form of a Value.
//
// The source is read once from start to end; at each position the first of
// these forms that matches is applied:
//   {$}  {%}  {%...%}  {$...}  ''  '...'  $$  %%  ${NAME}[:mods]  %NAME%  $NAME
//   "$ " and any other character are copied.
// The modifiers after ${NAME} are :e :h :r :N (file names) and :q, which
// makes the value one word for the reader of the text: the command
// interpreter (substitute_text) or the language's own word reader
// (substitute_words).
// An unclosed {%, {$, ', ${ or % copies the rest of the source unchanged and
// ends the substitution. Inserted values are not scanned again.
#include "values/substitute.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/messages.h"
#include "pc/exec.h"
#include "text/scanner.h"

namespace values {

namespace {

constexpr std::size_t SHORT_RUN = 16;

// The destination: a bounded buffer that notes when something did not fit.
// size is at least 1: there is always room for the terminating NUL.
struct Output {
    char* dest;
    std::size_t size;
    std::size_t length;
    bool cut;

    std::size_t room() const { return size - 1 - length; }
    void put(char c) {
        if (length + 1 < size)
            dest[length++] = c;
        else
            cut = true;
    }
    void put_range(const char* from, std::size_t n) {
        if (n > room()) {
            n = room();
            cut = true;
        }
        if (n <= SHORT_RUN) {         // most values are a few characters: no library call
            char* to = dest + length; // a local: a char store may alias the members
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(dest + length, from, n);
        }
        length += n;
    }
    void put_range(const char* from, const char* to) {
        put_range(from, static_cast<std::size_t>(to - from));
    }
    void put_text(const char* text) {
        // One character past the room tells whether the text was cut.
        put_range(text, strnlen(text, room() + 1));
    }
    char* tail() { return dest + length; }
    // Nothing more is written: a quoted word that did not fit ends the text
    // here, so no command runs with a later part of the line but not the word.
    void close() {
        size = length + 1;
        cut = true;
    }
};

// Characters that may start a form; every other character is copied as it is.
constexpr std::array<bool, 256> make_form_starts() {
    std::array<bool, 256> starts{};
    for (const unsigned char c : {'\0', '{', '\'', '$', '%'})
        starts[c] = true;
    return starts;
}
constexpr std::array<bool, 256> FORM_STARTS = make_form_starts();

bool is_plain(char c) {
    return !FORM_STARTS[static_cast<unsigned char>(c)];
}

// Copies the plain characters from p up to the next possible form (or the
// NUL); gives that position.
const char* copy_plain(Output& out, const char* p) {
    char* to = out.dest + out.length;
    char* const limit = out.dest + out.size - 1;
    while (to < limit && is_plain(*p))
        *to++ = *p++;
    out.length = static_cast<std::size_t>(to - out.dest);
    if (is_plain(*p)) { // the buffer is full: the rest of the run is cut
        out.cut = true;
        while (is_plain(*p))
            ++p;
    }
    return p;
}

// Looks a reference's name up: the first word of [from, to), cut at 79 characters.
const Value* lookup_range(const char* from, const char* to) {
    while (from < to && text::is_space(*from))
        ++from;
    const char* end = from;
    while (end < to && !text::is_space(*end) &&
           static_cast<std::size_t>(end - from) < VARIABLE_NAME_SIZE - 1)
        ++end;
    return end > from ? lookup_variable(from, static_cast<std::size_t>(end - from)) : nullptr;
}

// Number forms, written backwards from the end of a buffer; each gives the
// first character written.
// "00" to "99", for two digits at a time.
constexpr std::array<char, 200> make_digit_pairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> DIGIT_PAIRS = make_digit_pairs();

char* decimal_back(char* end, std::uint32_t n) {
    while (n >= 100) {
        const std::uint32_t pair = (n % 100) * 2;
        n /= 100;
        *--end = DIGIT_PAIRS[pair + 1];
        *--end = DIGIT_PAIRS[pair];
    }
    if (n >= 10) {
        *--end = DIGIT_PAIRS[n * 2 + 1];
        *--end = DIGIT_PAIRS[n * 2];
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

char* signed_decimal_back(char* end, std::int32_t n) {
    const bool negative = n < 0;
    // The magnitude as unsigned, so that INT32_MIN has one too.
    char* start = decimal_back(end, negative ? 0u - static_cast<std::uint32_t>(n)
                                             : static_cast<std::uint32_t>(n));
    if (negative) *--start = '-';
    return start;
}

// Upper-case hexadecimal with at least min_digits digits (zeros in front).
char* hex_back(char* end, std::uint32_t n, std::ptrdiff_t min_digits) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    char* p = end;
    do {
        *--p = DIGITS[n & 0xF];
        n >>= 4;
    } while (n != 0);
    while (end - p < min_digits)
        *--p = '0';
    return p;
}

// Appends the value's text form; gives the start of what was written.
char* put_value(Output& out, const Value* v) {
    // The modifiers read what was written: it is terminated even when empty.
    char* start = out.tail();
    *start = '\0';
    if (v == nullptr) return start;
    char buf[24];
    char* const end = buf + sizeof buf;
    const char* text = end;
    const std::uint32_t cell = v->cell;
    switch (v->type) {
    case TYPE_INT: text = signed_decimal_back(end, static_cast<std::int16_t>(cell & 0xFFFF)); break;
    case TYPE_INT | TYPE_HEX: text = hex_back(end, cell & 0xFFFF, 1); break;
    case TYPE_STR: out.put_text(value_text(*v)); break;
    case TYPE_LONG: text = signed_decimal_back(end, static_cast<std::int32_t>(cell)); break;
    case TYPE_LONG | TYPE_HEX: text = hex_back(end, cell, 1); break;
    case TYPE_PTR: {
        char* colon = hex_back(end, pc::offset_of(cell), 4) - 1;
        *colon = ':';
        text = hex_back(colon, pc::segment_of(cell), 4);
        break;
    }
    default: break;
    }
    out.put_range(text, end);
    out.dest[out.length] = '\0';
    return start;
}

// The first c at or after p, or nullptr. The forms close within a few characters.
const char* find_char(const char* p, char c) {
    for (; *p != c; ++p)
        if (*p == '\0') return nullptr;
    return p;
}

// The first '}' that directly follows a '%', from p on, or nullptr.
const char* find_percent_brace(const char* p) {
    for (const char* q = find_char(p, '}'); q != nullptr; q = find_char(q + 1, '}'))
        if (q[-1] == '%') return q;
    return nullptr;
}

// Looks back from the last character of text for the first of stops.
char* find_back(char* text, const char* stops) {
    for (char* q = text + std::strlen(text); q > text;)
        if (std::strchr(stops, *--q) != nullptr) return q;
    return nullptr;
}

void modifier_extension(char* text) {
    char* q = find_back(text, ":\\.");
    if (q != nullptr && *q == '.') std::memmove(text, q + 1, std::strlen(q + 1) + 1);
}

void modifier_head(char* text) {
    char* q = find_back(text, ":\\");
    if (q != nullptr && *q == '\\') *q = '\0';
}

void modifier_root(char* text) {
    char* q = find_back(text, ":\\.");
    if (q != nullptr && *q == '.') *q = '\0';
}

// Quotes text in place as one word for the command interpreter: for /bin/sh
// in single quotes, each ' inside written '\''; for COMSPEC in double quotes,
// each " inside doubled. false, with the text emptied, when the quoted word
// and its NUL do not fit in size bytes.
bool modifier_quote(char* text, std::size_t size) {
    const bool dos = pc::comspec_interpreter() != nullptr;
    const char quote = dos ? '"' : '\'';
    const std::string_view inner = dos ? "\"\"" : "'\\''";
    const std::size_t n = std::strlen(text);
    std::size_t length = n + 2;
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == quote) length += inner.size() - 1;
    if (length >= size) {
        text[0] = '\0';
        return false;
    }
    // Written from the back, so every character is read before its place is reused.
    char* to = text + length;
    *to = '\0';
    *--to = quote;
    for (std::size_t i = n; i-- > 0;) {
        if (text[i] != quote) {
            *--to = text[i];
            continue;
        }
        to -= inner.size();
        std::memcpy(to, inner.data(), inner.size());
    }
    *--to = quote;
    return true;
}

// Makes text one word for the language's reader: as it is when it is one
// already (not empty, no white space, no leading double quote), else in
// double quotes. 0 done; 1 the quoted word and its NUL do not fit in size
// bytes; 2 it needs quotes and holds a double quote, which no word can. The
// text is emptied on failure.
int modifier_word(char* text, std::size_t size) {
    const std::size_t n = std::strlen(text);
    bool blank = false, quote = false;
    for (std::size_t i = 0; i < n; ++i) {
        blank = blank || text::is_space(text[i]);
        quote = quote || text[i] == '"';
    }
    if (n > 0 && !blank && text[0] != '"') return 0;
    int failure = quote ? 2 : (n + 2 >= size ? 1 : 0);
    if (failure != 0) {
        text[0] = '\0';
        return failure;
    }
    std::memmove(text + 1, text, n);
    text[0] = '"';
    text[n + 1] = '"';
    text[n + 2] = '\0';
    return 0;
}

// What the modifiers after a reference did.
struct Modified {
    const char* next; // the source position after them
    bool quoted;      // a :q was among them
    bool cut;         // a :q word did not fit, or could not be written
    bool unquotable;  // the latter
};

Modified modify(char* text, std::size_t text_size, const char* p, QuoteStyle style) {
    Modified m{p, false, false, false};
    while (*p == ':') {
        const char c = p[1];
        if (c == 'e' || c == 'h' || c == 'r' || c == 'q') {
            if (c == 'e') modifier_extension(text);
            if (c == 'h') modifier_head(text);
            if (c == 'r') modifier_root(text);
            if (c == 'q') {
                m.quoted = true;
                const int failure = style == QUOTE_WORD ? modifier_word(text, text_size)
                                                        : (modifier_quote(text, text_size) ? 0 : 1);
                m.cut = m.cut || failure != 0;
                m.unquotable = m.unquotable || failure == 2;
            }
            p += 2;
        } else if (text::is_digit(c)) {
            std::size_t n = 0;
            for (++p; text::is_digit(*p); ++p)
                if (n < 100000) n = n * 10 + static_cast<std::size_t>(*p - '0');
            if (n < std::strlen(text)) text[n] = '\0';
        } else {
            ++p; // the ':' ends the modifiers; the scan goes on at c
            break;
        }
    }
    if (*p == '}') ++p;
    m.next = p;
    return m;
}

[[gnu::always_inline]] inline int substitute(char* dest, std::size_t dest_size, const char* source,
                                             QuoteStyle style, QuotedWords* words);

} // namespace

std::size_t format_value(char* dest, std::size_t dest_size, const Value& v) {
    if (dest_size == 0) return 0;
    Output out{dest, dest_size, 0, false};
    put_value(out, &v);
    dest[out.length] = '\0';
    return out.length;
}

const char* apply_modifiers(char* text, std::size_t text_size, const char* p, bool* cut,
                            QuoteStyle style) {
    const Modified m = modify(text, text_size, p, style);
    if (m.cut) *cut = true;
    return m.next;
}

int substitute_text(char* dest, std::size_t dest_size, const char* source) {
    return substitute(dest, dest_size, source, QUOTE_INTERPRETER, nullptr);
}

int substitute_words(char* dest, std::size_t dest_size, const char* source, QuotedWords* words) {
    QuotedWords own;
    QuotedWords* w = words != nullptr ? words : &own;
    w->count = 0; // the spans need no clearing: only the first count are read
    w->unquotable = false;
    const int result = substitute(dest, dest_size, source, QUOTE_WORD, w);
    if (!w->unquotable) return result;
    if (dest_size > 0) dest[0] = '\0';
    w->count = 0;
    base::show_message("error: value can not be one word: %s", source);
    return -2;
}

namespace {

[[gnu::always_inline]] inline int substitute(char* dest, std::size_t dest_size, const char* source,
                                             QuoteStyle style, QuotedWords* words) {
    if (dest_size == 0) return -1;
    Output out{dest, dest_size, 0, false};
    const char* p = source;
    // Copies the rest unchanged: an unclosed form ends the substitution.
    auto rest = [&](const char* from) { out.put_text(from); };
    for (;;) {
        p = copy_plain(out, p);
        if (*p == '\0') break;
        const char c = p[0], d = p[1];
        if (c == '{' && (d == '$' || d == '%') && p[2] == '}') { // {$} {%}
            out.put(d);
            p += 3;
        } else if (c == '{' && d == '%') { // {%...%}
            const char* close = find_percent_brace(p + 2);
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if (c == '{' && d == '$') { // {$...}
            const char* close = find_char(p + 2, '}');
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if (c == '\'' && d == '\'') { // ''
            out.put('\'');
            p += 2;
        } else if (c == '\'') { // '...'
            const char* close = find_char(p + 1, '\'');
            if (close == nullptr) {
                rest(p);
                break;
            }
            out.put_range(p + 1, close);
            p = close + 1;
        } else if ((c == '$' && d == '$') || (c == '%' && d == '%')) { // $$ %%
            out.put(c);
            p += 2;
        } else if (c == '$' && d == '{') { // ${NAME}
            const char* close = find_char(p + 2, '}');
            if (close == nullptr) {
                rest(p);
                break;
            }
            char* written = put_value(out, lookup_range(p + 2, close));
            p = close + 1;
            if (*p == ':') {
                const std::size_t at = static_cast<std::size_t>(written - out.dest);
                const Modified m = modify(written, out.size - at, p, style);
                p = m.next;
                out.length = at + std::strlen(written);
                if (m.cut) out.close();
                if (m.unquotable && words != nullptr) words->unquotable = true;
                if (m.quoted && !m.cut && words != nullptr) {
                    // More :q words than the list holds: the line is refused
                    // rather than split wrongly.
                    if (words->count == QuotedWords::MAX) {
                        words->unquotable = true;
                    } else {
                        words->spans[words->count++] = {static_cast<std::uint16_t>(at),
                                                        static_cast<std::uint16_t>(out.length)};
                    }
                }
            }
        } else if (c == '%') { // %NAME%
            const char* close = find_char(p + 1, '%');
            if (close == nullptr) {
                rest(p);
                break;
            }
            put_value(out, lookup_range(p + 1, close));
            p = close + 1;
        } else if (c == '$' && d != '\0' && !text::is_space(d)) { // $NAME
            const char* end = text::skip_to_space(p + 1);
            put_value(out, lookup_range(p + 1, end));
            p = end;
            if (*p != '\0') out.put(*p++);
        } else if (c == '$' && d == '\0') { // a trailing '$' gives nothing
            ++p;
        } else {
            out.put(c);
            ++p;
        }
    }
    dest[out.length] = '\0';
    return out.cut ? -1 : 0;
}

} // namespace

} // namespace values
