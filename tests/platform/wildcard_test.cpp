#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct match_case {
    const char *pattern;
    const char *name;
    bool matches;
};

TEST(Wildcard, Matching)
{
    const match_case cases[] = {
        {"*", "JIG.MID", true},
        {"*.MID", "JIG.MID", true},
        {"*.MID", "JIG.mid", false},          // case counts
        {"*.MID", "JIG.MIDI", false},
        {"J?G.MID", "JIG.MID", true},
        {"J?G.MID", "JG.MID", false},
        {"???", "ab", false},
        {"*", "", true},
        {"a*", "a", true},                    // the empty run
        {"*a*b*", "xaybz", true},
        {"*a*b*", "xbya", false},
        {"*.*", "a.b.c", true},
        {"*c", "a.b.c", true},                // '*' runs over dots
        {"[ab].MID", "[ab].MID", true},       // no bracket expressions
        {"[ab].MID", "a.MID", false},
        {"a\\*", "a\\xyz", true},             // no escapes
        {"*", ".hidden", false},              // no leading dot from a wildcard
        {"?hidden", ".hidden", false},
        {".*", ".hidden", true},
        {".h*", ".hidden", true},
        {"*.mid", "x.hidden.mid", true},      // only the leading dot is kept
        {"?.mid", "\xc3\xa9.mid", true},      // one UTF-8 character
        {"??.mid", "\xc3\xa9.mid", false},
        {"??.mid", "\xe2\x82\xac.mid", false},
        {"?.mid", "\xf0\x9f\x8e\xb5.mid", true},
        {"??.mid", "\xc3\x28.mid", true},     // invalid UTF-8: one byte each
        {"?.mid", "\xc3.mid", true},
        {"*?", "\xc3\xa9", true},
        {"*\xa9", "\xc3\xa9", false},         // '*' does not split a character
        // Where a character ends depends on where it starts: the first '*'
        // takes the lone f1, so that the second can stop before the byte
        // 88 that a '*' starting at the second f1 would step over.
        {"*\xf1*\x88*", "\xf1\xf1\x88\xa9\xa9", true},
        {"\xc3?", "\xc3\xa9", true},          // a pattern byte matches itself
    };
    for (const match_case &c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches)
            << "pattern '" << c.pattern << "' name '" << c.name << "'";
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

TEST(Wildcard, HasWildcard)
{
    EXPECT_TRUE(has_wildcard("*.MID"));
    EXPECT_TRUE(has_wildcard("A?"));
    EXPECT_FALSE(has_wildcard("JIG.MID"));
    EXPECT_FALSE(has_wildcard("[x]\\"));
}

} // namespace
