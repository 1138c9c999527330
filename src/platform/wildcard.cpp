#include "platform/wildcard.h"

#include "platform/utf8.h"

#include <cstring>

bool has_wildcard(const char *pattern)
{
    for (; *pattern; ++pattern)
        if (*pattern == '*' || *pattern == '?') return true;
    return false;
}

namespace {

// Only ASCII letters have a case here: every other byte, those of UTF-8
// sequences included, stays as it is.
char fold(char c, bool ignore_case)
{
    if (ignore_case && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

size_t char_length(const char *name, size_t pos, size_t len)
{
    uint32_t code;
    return utf8_char(reinterpret_cast<const unsigned char *>(name) + pos, len - pos, code);
}

} // namespace

void set_pattern(wildcard_pattern &p, const char *pattern, bool ignore_case)
{
    p.ignore_case = ignore_case;
    p.text.clear();
    p.stars_only = true;
    for (const char *c = pattern; *c; ++c) {
        if (*c == '?' || static_cast<unsigned char>(*c) >= 0x80) p.stars_only = false;
        if (*c != '*' || p.text.empty() || p.text.back() != '*')
            p.text.push_back(fold(*c, ignore_case));
    }
}

// The match runs over the name once, keeping for each name position the
// set of pattern positions that can stand there. '?' and a '*' that takes
// one more character step over the whole character at that position (one
// to four bytes), so where a character ends depends on where it starts: a
// '*' that began elsewhere may stop at other places, and no '*' may be
// given up for a later one. The sets of the next four positions are kept
// in a ring of five rows.
namespace {

const size_t ring_rows = 5;   // a character has at most four bytes

struct match_run {
    const std::string &p;
    bool ignore_case;
    const char *n;
    size_t nlen;
    unsigned char *ring;
    size_t width;

    unsigned char *row(size_t name_pos) const { return ring + (name_pos % ring_rows) * width; }
};

// A '*' may also take no character at all.
void skip_stars(const match_run &m, unsigned char *states)
{
    for (size_t i = 0; i < m.p.size(); ++i)
        if (states[i] && m.p[i] == '*') states[i + 1] = 1;
}

// Moves the states at name position pos on over the character there.
void step_over(const match_run &m, size_t pos)
{
    const unsigned char *states = m.row(pos);
    size_t len = char_length(m.n, pos, m.nlen);
    char c = fold(m.n[pos], m.ignore_case);
    for (size_t i = 0; i < m.p.size(); ++i) {
        if (!states[i]) continue;
        if (m.p[i] == '*')
            m.row(pos + len)[i] = 1;
        else if (m.p[i] == '?')
            m.row(pos + len)[i + 1] = 1;
        else if (m.p[i] == c)
            m.row(pos + 1)[i + 1] = 1;
    }
}

// A pattern of ASCII bytes and '*' over the bytes of a name: each byte
// is matched as it comes, and on a mismatch the last '*' takes one byte
// more. Going back to the last '*' alone is enough, as whatever an
// earlier '*' would take instead the later one takes as well; so the
// cost is at most the pattern's length times the name's. A '*' that ends
// the pattern takes the rest of the name, whatever it is.
bool match_stars(const std::string &pattern, const char *name, bool ignore_case)
{
    const size_t plen = pattern.size();
    size_t pi = 0;
    size_t star = plen;   // the last '*' met, plen: none yet
    const char *resume = name;
    for (const char *n = name; *n;) {
        if (pi < plen && pattern[pi] == '*') {
            if (pi + 1 == plen) return true;
            star = pi++;
            resume = n;
        } else if (pi < plen && pattern[pi] == fold(*n, ignore_case)) {
            ++pi;
            ++n;
        } else if (star != plen) {
            pi = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (pi < plen && pattern[pi] == '*') ++pi;
    return pi == plen;
}

} // namespace

bool wildcard_match(wildcard_pattern &p, const char *name)
{
    if (name[0] == '.' && (p.text.empty() || p.text[0] != '.')) return false;
    if (p.stars_only) return match_stars(p.text, name, p.ignore_case);
    size_t width = p.text.size() + 1;
    p.rows.assign(ring_rows * width, 0);
    match_run m{p.text, p.ignore_case, name, std::strlen(name), p.rows.data(), width};
    m.row(0)[0] = 1;
    for (size_t pos = 0;; ++pos) {
        unsigned char *states = m.row(pos);
        skip_stars(m, states);
        if (pos == m.nlen) return states[p.text.size()] != 0;
        step_over(m, pos);
        std::memset(states, 0, width);   // the row of position pos + 5
    }
}

bool wildcard_match(const char *pattern, const char *name, bool ignore_case)
{
    wildcard_pattern p;
    set_pattern(p, pattern, ignore_case);
    return wildcard_match(p, name);
}
