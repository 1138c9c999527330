#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

enum match_case_rule { exact_case, ignore_case };

struct match_case {
    const char *pattern;
    const char *name;
    bool matches;
    match_case_rule rule;
};

const match_case cases[] = {
    {"*", "JIG.MID", true, exact_case},
    {"*.MID", "JIG.MID", true, exact_case},
    {"*.MID", "JIG.mid", false, exact_case},          // case counts
    {"*.MID", "JIG.MIDI", false, exact_case},
    {"J?G.MID", "JIG.MID", true, exact_case},
    {"J?G.MID", "JG.MID", false, exact_case},
    {"???", "ab", false, exact_case},
    {"*", "", true, exact_case},
    {"a*", "a", true, exact_case},                    // the empty run
    {"*a*b*", "xaybz", true, exact_case},
    {"*a*b*", "xbya", false, exact_case},
    {"*.*", "a.b.c", true, exact_case},
    {"*c", "a.b.c", true, exact_case},                // '*' runs over dots
    {"[ab].MID", "[ab].MID", true, exact_case},       // no bracket expressions
    {"[ab].MID", "a.MID", false, exact_case},
    {"a\\*", "a\\xyz", true, exact_case},             // no escapes
    {"*", ".hidden", false, exact_case},              // no leading dot from a wildcard
    {"?hidden", ".hidden", false, exact_case},
    {".*", ".hidden", true, exact_case},
    {".h*", ".hidden", true, exact_case},
    {"*.mid", "x.hidden.mid", true, exact_case},      // only the leading dot is kept
    {"?.mid", "\xc3\xa9.mid", true, exact_case},      // one UTF-8 character
    {"??.mid", "\xc3\xa9.mid", false, exact_case},
    {"??.mid", "\xe2\x82\xac.mid", false, exact_case},
    {"?.mid", "\xf0\x9f\x8e\xb5.mid", true, exact_case},
    {"??.mid", "\xc3\x28.mid", true, exact_case},     // invalid UTF-8: one byte each
    {"?.mid", "\xc3.mid", true, exact_case},
    {"*?", "\xc3\xa9", true, exact_case},
    {"*\xa9", "\xc3\xa9", false, exact_case},         // '*' does not split a character
    // Where a character ends depends on where it starts: the first '*'
    // takes the lone f1, so that the second can stop before the byte
    // 88 that a '*' starting at the second f1 would step over.
    {"*\xf1*\x88*", "\xf1\xf1\x88\xa9\xa9", true, exact_case},
    {"\xc3?", "\xc3\xa9", true, exact_case},          // a pattern byte matches itself

    // Runs of '*' match what one '*' matches.
    {"a**b", "ab", true, exact_case},
    {"a***b", "axyzb", true, exact_case},
    {"***", "", true, exact_case},
    {"**", ".hidden", false, exact_case},
    {"*?**?*", "ab", true, exact_case},
    {"*?**?*", "\xc3\xa9", false, exact_case},        // one character, not two
    {"**\xf1**\x88**", "\xf1\xf1\x88\xa9\xa9", true, exact_case},
    {"**\xa9", "\xc3\xa9", false, exact_case},

    // Ignoring case folds ASCII letters only.
    {"*.mid", "SONG.MID", true, ignore_case},
    {"*.MID", "song.mid", true, ignore_case},
    {"song.mid", "SoNg.MiD", true, ignore_case},
    {"song.mid", "song.midi", false, ignore_case},
    {"S?NG.MID", "sOng.mid", true, ignore_case},
    {"*", ".MID", false, ignore_case},                // still no leading dot
    {".MID", ".mid", true, ignore_case},
    {"[", "{", false, ignore_case},                   // 0x5B and 0x7B are no letters
    {"@", "`", false, ignore_case},
    {"^", "~", false, ignore_case},
    {"\xc3\xa9.mid", "\xc3\x89.mid", false, ignore_case},  // e-acute and E-acute
    {"a\xc3", "A\xe3", false, ignore_case},           // bytes above 0x7F never fold
    {"\xe3", "\xc3", false, ignore_case},
};

std::string shown(const char *s)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        if (*p >= 0x20 && *p < 0x7F) {
            out += static_cast<char>(*p);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", *p);
            out += hex;
        }
    }
    return out;
}

TEST(Wildcard, Matching)
{
    for (const match_case &c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name, c.rule == ignore_case), c.matches)
            << "pattern '" << shown(c.pattern) << "' name '" << shown(c.name) << "'"
            << (c.rule == ignore_case ? " ignoring case" : "");
}

TEST(Wildcard, OnePatternServesManyNames)
{
    // The same prepared pattern, its rows reused from name to name, gives
    // every case the answer a fresh one gives.
    wildcard_pattern star_mid, dot_star, utf8_pattern;
    set_pattern(star_mid, "**.mid", true);
    set_pattern(dot_star, ".*", false);
    set_pattern(utf8_pattern, "*\xf1*\x88*", false);
    const struct {
        wildcard_pattern &pattern;
        const char *name;
        bool matches;
    } uses[] = {
        {star_mid, "A.MID", true}, {star_mid, ".x.mid", false},
        {star_mid, "a-much-longer-name.Mid", true}, {star_mid, "b.midi", false},
        {star_mid, "B.mid", true}, {dot_star, ".hidden", true},
        {dot_star, "visible", false}, {dot_star, ".", true},
        {utf8_pattern, "\xf1\xf1\x88\xa9\xa9", true}, {utf8_pattern, "\xf1\x88", true}, {utf8_pattern, "\xf1\xa9\xa9", false},
    };
    for (const auto &u : uses)
        EXPECT_EQ(wildcard_match(u.pattern, u.name), u.matches) << shown(u.name);
}

TEST(Wildcard, RunsOfStarsAreMerged)
{
    wildcard_pattern p;
    set_pattern(p, "a***?**b*", false);
    EXPECT_EQ(p.text, "a*?*b*");
    set_pattern(p, "*****", false);
    EXPECT_EQ(p.text, "*");
    set_pattern(p, "Song*.MID", true);
    EXPECT_EQ(p.text, "song*.mid");
    set_pattern(p, "Song*.MID", false);
    EXPECT_EQ(p.text, "Song*.MID");
}

TEST(Wildcard, LongRunsOfStarsStayFast)
{
    // Backtracking is bounded: this would take ages if each '*' retried
    // every split of the name.
    std::string pattern(60, '*');
    pattern += "b";
    std::string name(5000, 'a');
    EXPECT_FALSE(wildcard_match(pattern.c_str(), name.c_str()));
}

TEST(Wildcard, RunsOfStarsOfAnyLength)
{
    // A run of stars of any length is one '*': with the set of reachable
    // positions this is a single step per name byte.
    std::string stars(100000, '*');
    std::string name(5000, 'a');
    EXPECT_TRUE(wildcard_match(stars.c_str(), name.c_str()));
    EXPECT_FALSE(wildcard_match((stars + "b").c_str(), name.c_str()));
    EXPECT_TRUE(wildcard_match((stars + "a" + stars).c_str(), name.c_str()));
    EXPECT_FALSE(wildcard_match((stars + "?" + stars).c_str(), ""));
    // Stars between other characters stay quadratic at worst.
    std::string spaced;
    for (int i = 0; i < 60; ++i) spaced += "*a";
    EXPECT_TRUE(wildcard_match((spaced + "*").c_str(), name.c_str()));
    EXPECT_FALSE(wildcard_match((spaced + "b").c_str(), name.c_str()));
}

// Byte by byte, straight from the definition: '*' any run of bytes, every
// other byte itself (ASCII letters folded when case is ignored), no
// leading '.' from a wildcard.
bool bytes_match(const char *p, const char *n, bool fold_case)
{
    auto lower = [fold_case](char c) {
        return fold_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (*p == 0) return *n == 0;
    if (*p == '*') return bytes_match(p + 1, n, fold_case) || (*n && bytes_match(p, n + 1, fold_case));
    return *n && lower(*p) == lower(*n) && bytes_match(p + 1, n + 1, fold_case);
}

bool bytes_match_name(const char *p, const char *n, bool fold_case)
{
    return !(n[0] == '.' && p[0] != '.') && bytes_match(p, n, fold_case);
}

TEST(Wildcard, StarPatternsOfAsciiMatchByteByByte)
{
    // A pattern of ASCII bytes and stars matches a name byte by byte as it
    // does character by character, whatever UTF-8 (valid or not) the name
    // holds: every such pattern and name of a few bytes, drawn from a
    // small alphabet, against the definition.
    const char pattern_bytes[] = {'a', 'B', '.', '*'};
    const char name_bytes[] = {'a', 'A', 'b', '.', '\xc3', '\xa9', '\xf1'};
    unsigned seed = 12345;
    auto draw = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string pattern, name;
        for (unsigned k = draw(6); k > 0; --k) pattern += pattern_bytes[draw(sizeof pattern_bytes)];
        for (unsigned k = draw(8); k > 0; --k) name += name_bytes[draw(sizeof name_bytes)];
        for (bool fold_case : {false, true}) {
            wildcard_pattern prepared;
            set_pattern(prepared, pattern.c_str(), fold_case);
            ASSERT_TRUE(prepared.stars_only);
            ASSERT_EQ(wildcard_match(prepared, name.c_str()),
                      bytes_match_name(pattern.c_str(), name.c_str(), fold_case))
                << "pattern '" << shown(pattern.c_str()) << "' name '" << shown(name.c_str()) << "'"
                << (fold_case ? " ignoring case" : "");
        }
    }
    wildcard_pattern p;
    set_pattern(p, "a?", false);
    EXPECT_FALSE(p.stars_only);
    set_pattern(p, "\xc3*", false);
    EXPECT_FALSE(p.stars_only);
}

TEST(Wildcard, HasWildcard)
{
    EXPECT_TRUE(has_wildcard("*.MID"));
    EXPECT_TRUE(has_wildcard("A?"));
    EXPECT_FALSE(has_wildcard("JIG.MID"));
    EXPECT_FALSE(has_wildcard("[x]\\"));
    EXPECT_FALSE(has_wildcard(""));
}

} // namespace
