#include "platform/wildcard.h"

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the character that starts at s: the whole UTF-8 sequence when a
// valid one starts there, otherwise 1. Never steps over the terminator.
int char_length(const char *s)
{
    const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
    unsigned char c = u[0];
    int len;
    unsigned char lo = 0x80, hi = 0xBF;   // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;          // no overlong forms
        if (c == 0xED) hi = 0x9F;          // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;          // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (u[1] < lo || u[1] > hi) return 1;
    for (int i = 2; i < len; ++i)
        if (!is_continuation(u[i])) return 1;
    return len;
}

} // namespace

bool has_wildcard(const char *pattern)
{
    for (; *pattern; ++pattern)
        if (*pattern == '*' || *pattern == '?') return true;
    return false;
}

bool wildcard_match(const char *p, const char *n)
{
    if (n[0] == '.' && p[0] != '.') return false;
    const char *star_p = nullptr;   // pattern just after the last '*'
    const char *star_n = nullptr;   // where that '*' stopped matching
    while (*n) {
        if (*p == '*') {
            star_p = ++p;
            star_n = n;
        } else if (*p == '?') {
            ++p;
            n += char_length(n);
        } else if (*p && *p == *n) {
            ++p;
            ++n;
        } else if (star_p) {
            star_n += char_length(star_n);   // let the '*' take one more
            n = star_n;
            p = star_p;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}
