// Substitution: copies a text into a buffer, replacing variable references
// ($NAME, ${NAME}, %NAME%) by the values' text forms, with the escape and
// quoting forms {$} {%} {$...} {%...%} '...' '' $$ %%, and the modifiers
// :e :h :r :N (file names) and :q (one word for the command interpreter)
// after a braced reference.
//
// The destination is bounded by its size: a result that does not fit is cut,
// always NUL-terminated, and nothing is written past dest[dest_size - 1].
#pragma once

#include <cstddef>

#include "values/variables.h"

namespace values {

// Substitutes source into dest (which must not overlap it). 0 when the whole
// result fitted, -1 when it was cut to dest_size - 1 characters (or dest_size
// is 0 and nothing was written).
int substitute_text(char* dest, std::size_t dest_size, const char* source);
template <std::size_t N> int substitute_text(char (&dest)[N], const char* source) {
    return substitute_text(dest, N, source);
}

// Writes the text form of v ("%d", "%X", the text, "%ld", "%lX", "%Fp";
// nothing for other tags) into dest, cut to dest_size - 1 characters and
// NUL-terminated. Gives the number of characters written.
std::size_t format_value(char* dest, std::size_t dest_size, const Value& v);

// Applies the modifiers that start at p (a ':' in the source, after a braced
// reference) to text, the value's text just produced, in place; text_size is
// the room for the text and its NUL. :e :h :r :N only shorten it; :q quotes it
// as one word for the command interpreter (/bin/sh: 'it'\''s'; COMSPEC:
// "say ""hi"""); a quoted word that does not fit empties the text and sets
// *cut. Gives the source position after the modifiers (and after a '}' that
// directly follows them).
const char* apply_modifiers(char* text, std::size_t text_size, const char* p, bool* cut);

} // namespace values
