#include "platform/wildcard.h"

#include <cstring>
#include <vector>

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

// The match runs over the name once, keeping for each name position the
// set of pattern positions that can stand there. '?' and a '*' that takes
// one more character step over the whole character at that position (one
// to four bytes), so where a character ends depends on where it starts: a
// '*' that began elsewhere may stop at other places, and no '*' may be
// given up for a later one. The sets of the next four positions are kept
// in a ring of five rows, reused from call to call.
namespace {

const size_t ring_rows = 5;   // a character has at most four bytes
std::vector<unsigned char> ring;
size_t row_width;

unsigned char *row(size_t name_pos)
{
    return ring.data() + (name_pos % ring_rows) * row_width;
}

// A '*' may also take no character at all.
void skip_stars(const char *p, size_t plen, unsigned char *states)
{
    for (size_t i = 0; i < plen; ++i)
        if (states[i] && p[i] == '*') states[i + 1] = 1;
}

// Moves the states at name position pos on over the character there.
void step_over(const char *p, size_t plen, const char *n, size_t pos)
{
    const unsigned char *states = row(pos);
    size_t len = size_t(char_length(n + pos));
    for (size_t i = 0; i < plen; ++i) {
        if (!states[i]) continue;
        if (p[i] == '*')
            row(pos + len)[i] = 1;
        else if (p[i] == '?')
            row(pos + len)[i + 1] = 1;
        else if (p[i] == n[pos])
            row(pos + 1)[i + 1] = 1;
    }
}

} // namespace

bool wildcard_match(const char *p, const char *n)
{
    if (n[0] == '.' && p[0] != '.') return false;
    size_t plen = std::strlen(p), nlen = std::strlen(n);
    row_width = plen + 1;
    ring.assign(ring_rows * row_width, 0);
    row(0)[0] = 1;
    for (size_t pos = 0;; ++pos) {
        unsigned char *states = row(pos);
        skip_stars(p, plen, states);
        if (pos == nlen) return states[plen] != 0;
        step_over(p, plen, n, pos);
        std::memset(states, 0, row_width);   // the row of position pos + 5
    }
}
