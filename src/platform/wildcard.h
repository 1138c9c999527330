// File name patterns with the wildcards '*' and '?'.
#ifndef QUIVERN_PLATFORM_WILDCARD_H
#define QUIVERN_PLATFORM_WILDCARD_H

// True when the name part of an argument holds a wildcard.
bool has_wildcard(const char *pattern);

// Matches a whole name against a pattern: '*' any run of characters, '?'
// exactly one character (one UTF-8 sequence where the name holds a valid one
// there, one byte otherwise), every other byte itself, case-sensitively. A
// wildcard never matches a leading '.' of the name.
bool wildcard_match(const char *pattern, const char *name);

#endif
