// The columns that a name fills on screen, for lining up the listing. The
// name's bytes are read as UTF-8: a character fills one column, an East
// Asian Wide or Fullwidth one two, a combining mark none, and a byte that
// is no part of a valid sequence one. Names of ASCII characters fill one
// column per byte.
#ifndef QUIVERN_PLATFORM_NAME_WIDTH_H
#define QUIVERN_PLATFORM_NAME_WIDTH_H

#include <cstddef>
#include <cstdint>

// The columns of one character (a code point of a valid sequence).
int char_columns(uint32_t code) noexcept;

// The columns of the len bytes at s.
size_t text_columns(const char *s, size_t len) noexcept;

// The blanks that fill the len bytes at s to the given columns: none when
// the text already fills them. "%-14s" and the dot that becomes blanks up
// to column 9 both count columns so.
size_t blanks_to_fill(const char *s, size_t len, size_t columns) noexcept;

#endif
