/*
 * Counts screen columns character by character: ASCII bytes directly, other sequences through
 * utf8_char and a binary search in the table of ranges.
 */
#include "platform/name_width.h"

#include "platform/utf8.h"

namespace {

struct width_range {
    uint32_t first, last;
    int columns;
};

#include "platform/name_width_table.inc"

const size_t range_count = sizeof width_ranges / sizeof width_ranges[0];

} // namespace

int char_columns(uint32_t code) noexcept
{
    // The ranges are sorted and apart: find the first that ends at or
    // after code.
    size_t lo = 0, hi = range_count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (width_ranges[mid].last < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Past the last range, or before the start of the one found, code lies in no range and fills
    // one column.
    if (lo < range_count && width_ranges[lo].first <= code) return width_ranges[lo].columns;
    return 1;
}

size_t text_columns(const char *s, size_t len) noexcept
{
    const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
    size_t columns = 0;
    for (size_t at = 0; at < len;) {
        if (u[at] < 0x80) {   // ASCII, the common case: no look-up
            ++columns;
            ++at;
            continue;
        }
        uint32_t code;
        size_t n = utf8_char(u + at, len - at, code);
        // A length of 1 here is a byte of 0x80 or above outside a valid sequence, so its value is
        // no code point to look up.
        columns += n == 1 ? 1 : static_cast<size_t>(char_columns(code));
        at += n;
    }
    return columns;
}

size_t blanks_to_fill(const char *s, size_t len, size_t columns) noexcept
{
    size_t filled = text_columns(s, len);
    // The sizes are unsigned: 12 columns filled of 9 would wrap round to a huge count.
    return filled < columns ? columns - filled : 0;
}
