// File name patterns with the wildcards '*' and '?'.
#ifndef QUIVERN_PLATFORM_WILDCARD_H
#define QUIVERN_PLATFORM_WILDCARD_H

#include <string>
#include <vector>

// True when the name part of an argument holds a wildcard.
bool has_wildcard(const char *pattern);

// A pattern made ready to match the names of a whole directory: each run of
// '*' merged into one (a run matches what one '*' does), ASCII letters
// folded to lower case when case is ignored, and the rows the match works
// in, kept so that matching another name allocates nothing.
struct wildcard_pattern {
    std::string text;
    bool ignore_case = false;
    // Only ASCII bytes and '*' (no '?'): such a pattern matches byte by
    // byte what it matches character by character, as an ASCII byte is
    // always a character of its own, and so goes the short way.
    bool stars_only = true;
    std::vector<unsigned char> rows;
};

void set_pattern(wildcard_pattern &p, const char *pattern, bool ignore_case);

// Matches a whole name: '*' any run of characters, '?' exactly one
// character (one UTF-8 sequence where the name holds a valid one there, one
// byte otherwise), every other byte itself, case-sensitively unless the
// pattern ignores the case of ASCII letters. A wildcard never matches a
// leading '.' of the name. The cost is at most the pattern's length (after
// merging) times the name's.
bool wildcard_match(wildcard_pattern &p, const char *name);

// The same for one name, with a pattern of its own.
bool wildcard_match(const char *pattern, const char *name, bool ignore_case = false);

#endif
