// UTF-8 sequences in bytes that need not be valid UTF-8 (names, texts of
// a file). The one rule of what a valid sequence is lives here.
#ifndef QUIVERN_PLATFORM_UTF8_H
#define QUIVERN_PLATFORM_UTF8_H

#include <cstddef>
#include <cstdint>

namespace utf8_rule {

inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length that a lead byte announces and the range its second byte must
// lie in, which rules out overlong forms, surrogates and values above
// U+10FFFF; 1 when c leads no sequence.
inline size_t announced_length(unsigned char c, unsigned char &lo, unsigned char &hi)
{
    lo = 0x80;
    hi = 0xBF;
    if (c < 0xC2 || c > 0xF4) return 1;
    if (c <= 0xDF) return 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c <= 0xEF) return 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    return 4;
}

} // namespace utf8_rule

// The length of the character that starts at s, of which left bytes are
// there to read (at least 1): the whole sequence when a valid UTF-8 sequence
// starts at s (no overlong forms, no surrogates, nothing above U+10FFFF),
// otherwise 1.
inline size_t utf8_length(const unsigned char *s, size_t left)
{
    unsigned char lo, hi;
    size_t len = utf8_rule::announced_length(s[0], lo, hi);
    if (len == 1 || left < len || s[1] < lo || s[1] > hi) return 1;
    for (size_t i = 2; i < len; ++i)
        if (!utf8_rule::is_continuation(s[i])) return 1;
    return len;
}

// The same, and code receives the character's code point, or the byte
// itself when it is no valid sequence.
size_t utf8_char(const unsigned char *s, size_t left, uint32_t &code);

#endif
