// A second fuzz target, for the other text that comes from outside: file
// names. The input is a pattern and a name, split at the first zero byte.
// The matcher must agree with a plain recursive reading of the wildcard
// rules, with and without regard to case, and whether its pattern is fresh
// or has matched another name before; the terminal rule must leave no control byte and keep every
// other byte and the length.
#include "output/output.h"
#include "platform/wildcard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz names: %s\n", what);
    std::abort();
}

// The length of the character at s: a whole UTF-8 sequence where a valid
// one starts, else one byte.
size_t char_length(const std::string &s, size_t at)
{
    unsigned char c = static_cast<unsigned char>(s[at]);
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    if (len == 1 || at + len > s.size()) return 1;
    unsigned char second = static_cast<unsigned char>(s[at + 1]);
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (second < lo || second > hi) return 1;
    for (size_t i = 2; i < len; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 1;
    return len;
}

// match(p, n): '*' takes no character or one more, '?' exactly one, any
// other byte itself; memoized, so the reference stays quadratic.
struct reference_matcher {
    const std::string &pattern, &name;
    std::vector<signed char> memo;

    reference_matcher(const std::string &p, const std::string &n)
        : pattern(p), name(n), memo((p.size() + 1) * (n.size() + 1), -1) {}

    bool match(size_t p, size_t n)
    {
        signed char &m = memo[p * (name.size() + 1) + n];
        if (m < 0) m = compute(p, n) ? 1 : 0;
        return m == 1;
    }

    bool compute(size_t p, size_t n)
    {
        if (p == pattern.size()) return n == name.size();
        bool more = n < name.size();
        if (pattern[p] == '*')
            return match(p + 1, n) || (more && match(p, n + char_length(name, n)));
        if (pattern[p] == '?') return more && match(p + 1, n + char_length(name, n));
        return more && pattern[p] == name[n] && match(p + 1, n + 1);
    }
};

bool reference_match(const std::string &pattern, const std::string &name)
{
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    return reference_matcher(pattern, name).match(0, 0);
}

// Without regard to case, a match is a match of both with their ASCII
// letters folded: the bytes of UTF-8 sequences never change.
std::string folded(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void check_matcher(const std::string &pattern, const std::string &name)
{
    bool exact = reference_match(pattern, name);
    bool either_case = reference_match(folded(pattern), folded(name));
    if (wildcard_match(pattern.c_str(), name.c_str()) != exact)
        fail("the matcher and the reference disagree");
    if (wildcard_match(pattern.c_str(), name.c_str(), true) != either_case)
        fail("the matcher and the reference disagree on case");
    // A prepared pattern that matched the pattern's own text first.
    wildcard_pattern prepared;
    set_pattern(prepared, pattern.c_str(), true);
    wildcard_match(prepared, pattern.c_str());
    if (wildcard_match(prepared, name.c_str()) != either_case)
        fail("a prepared pattern answers otherwise the second time");
}

void check_terminal_rule(const std::string &text)
{
    std::string scratch;
    std::string shown = shown_text(text.c_str(), true, scratch);
    if (shown.size() != text.size()) fail("the terminal rule changed the length");
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool control = c < 0x20 || c == 0x7F;
        if (shown[i] != (control ? '?' : text[i])) fail("the terminal rule changed a byte");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 512) return 0;   // names of any use are shorter
    const char *bytes = reinterpret_cast<const char *>(data);
    const char *split = static_cast<const char *>(std::memchr(bytes, 0, size));
    std::string pattern(bytes, split ? size_t(split - bytes) : size);
    std::string name;
    if (split) {
        const char *rest = split + 1;
        size_t left = size - pattern.size() - 1;
        const char *end = static_cast<const char *>(std::memchr(rest, 0, left));
        name.assign(rest, end ? size_t(end - rest) : left);
    }
    check_matcher(pattern, name);
    if (has_wildcard(pattern.c_str()) != (pattern.find_first_of("*?") != std::string::npos))
        fail("has_wildcard is wrong");
    check_terminal_rule(name);
    return 0;
}
