// UTF-8 sequences in names, which are bytes that need not be valid UTF-8.
#ifndef QUIVERN_PLATFORM_UTF8_H
#define QUIVERN_PLATFORM_UTF8_H

#include <cstddef>
#include <cstdint>

// The length of the character that starts at s, of which left bytes are
// there to read (at least 1): the whole sequence when a valid UTF-8 sequence
// starts at s (no overlong forms, no surrogates, nothing above U+10FFFF),
// otherwise 1. code receives the character's code point, or the byte itself
// when it is no valid sequence.
size_t utf8_char(const unsigned char *s, size_t left, uint32_t &code);

#endif
