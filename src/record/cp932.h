// Shift-JIS as Windows writes it (code page 932), decoded by a table made
// from Python's cp932 codec (tools/gen_cp932.py), the same on every system.
#ifndef QUIVERN_RECORD_CP932_H
#define QUIVERN_RECORD_CP932_H

#include <cstddef>
#include <cstdint>

// The length of the character that starts at s, of which left bytes are
// there to read (at least 1): 1 for a byte that stands alone, 2 for a
// lead byte and the byte after it where the pair is a character, and 0
// where no character starts (a lead byte whose pair is none, or that the
// end cuts off). code receives the character's code point.
size_t cp932_char(const unsigned char *s, size_t left, uint32_t &code);

#endif
