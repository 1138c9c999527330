/*
 * Tries the first byte as a whole character, then as the lead of a pair.
 */
#include "record/cp932.h"

namespace {
#include "record/cp932_table.inc"

const uint16_t no_character = 0xFFFF;
} // namespace

size_t cp932_char(const unsigned char *s, size_t left, uint32_t &code)
{
    code = cp932_single[s[0]];
    if (code != no_character) return 1;
    unsigned row = cp932_lead_row[s[0]];
    // Rows are numbered from 1; 0 marks a byte that leads no pair.
    if (row == 0 || left < 2 || s[1] < cp932_first_trail || s[1] > cp932_last_trail)
        return 0;
    code = cp932_pairs[row - 1][s[1] - cp932_first_trail];
    return code != 0 ? 2 : 0;
}
