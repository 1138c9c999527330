#include "platform/utf8.h"

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length that a lead byte announces and the range its second byte must
// lie in, which rules out overlong forms, surrogates and values above
// U+10FFFF; 1 when c leads no sequence.
size_t announced_length(unsigned char c, unsigned char &lo, unsigned char &hi)
{
    lo = 0x80;
    hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) {
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
        return 4;
    }
    return 1;
}

} // namespace

size_t utf8_char(const unsigned char *s, size_t left, uint32_t &code)
{
    code = s[0];
    unsigned char lo, hi;
    size_t len = announced_length(s[0], lo, hi);
    if (len == 1 || left < len || s[1] < lo || s[1] > hi) return 1;
    for (size_t i = 2; i < len; ++i)
        if (!is_continuation(s[i])) return 1;
    // The lead byte keeps 7 - len bits of the value, each further byte 6.
    uint32_t value = static_cast<uint32_t>(s[0]) & (0x7Fu >> len);
    for (size_t i = 1; i < len; ++i)
        value = (value << 6) | (static_cast<uint32_t>(s[i]) & 0x3Fu);
    code = value;
    return len;
}
