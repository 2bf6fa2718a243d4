// Substitution: copies a text into a buffer, replacing variable references
// ($NAME, ${NAME}, %NAME%) by the values' text forms, with the escape and
// quoting forms {$} {%} {$...} {%...%} '...' '' $$ %%, and the modifiers
// :e :h :r :N (file names) and :q (one word for the reader of the text: the
// command interpreter, or the language's own word reader) after a braced
// reference.
//
// The destination is bounded by its size: a result that does not fit is cut,
// always NUL-terminated, and nothing is written past dest[dest_size - 1].
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "values/variables.h"

namespace values {

// Substitutes source into dest (which must not overlap it). 0 when the whole
// result fitted, -1 when it was cut to dest_size - 1 characters (or dest_size
// is 0 and nothing was written).
int substitute_text(char* dest, std::size_t dest_size, const char* source);
template <std::size_t N> int substitute_text(char (&dest)[N], const char* source) {
    return substitute_text(dest, N, source);
}

// Who reads the substituted text, which decides what :q writes.
enum QuoteStyle : int {
    // The command interpreter (an item's execute action): /bin/sh single
    // quotes, or COMSPEC's double quotes with each double quote doubled.
    QUOTE_INTERPRETER = 0,
    // The language's own word reader (script lines, the menu word set, item
    // names): the value as it is when it is one word already, else in double
    // quotes. The language has no escape, so a value that needs quotes and
    // holds a double quote can be no word: the substitution then fails.
    QUOTE_WORD = 1,
};

// The :q words of a text substituted for the language's reader: where each
// stands in the destination (the quotes included), for readers that split
// words by white space alone (the script command execute), and whether one
// could not be written.
struct QuotedWords {
    static constexpr std::size_t MAX = 32;
    struct Span {
        std::uint16_t start, end; // [start, end) in the destination
    };
    std::size_t count = 0;
    bool unquotable = false;     // a value with a double quote needed quotes
    std::array<Span, MAX> spans; // the first count are set
};

// Substitutes source for the language's reader (QUOTE_WORD). words, when
// given, receives the :q words. 0 when the whole result fitted; -1 when it was
// cut; -2 when a :q value could be no word: reported with "error: value can
// not be one word: %s" (the source), and dest is emptied, so nothing of the
// text runs.
int substitute_words(char* dest, std::size_t dest_size, const char* source, QuotedWords* words);

// Writes the text form of v ("%d", "%X", the text, "%ld", "%lX", "%Fp";
// nothing for other tags) into dest, cut to dest_size - 1 characters and
// NUL-terminated. Gives the number of characters written.
std::size_t format_value(char* dest, std::size_t dest_size, const Value& v);

// Applies the modifiers that start at p (a ':' in the source, after a braced
// reference) to text, the value's text just produced, in place; text_size is
// the room for the text and its NUL. :e :h :r :N only shorten it; :q makes it
// one word for the reader style names (the command interpreter: /bin/sh
// 'it'\''s', COMSPEC "say ""hi"""; the language: "a b"); a quoted word that
// does not fit (or cannot be written) empties the text and sets *cut. Gives the source position
// after the modifiers (and after a '}' that directly follows them).
const char* apply_modifiers(char* text, std::size_t text_size, const char* p, bool* cut,
                            QuoteStyle style = QUOTE_INTERPRETER);

} // namespace values
