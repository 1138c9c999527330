/*
 * Turns the numbers of a listing line and of a run's totals into text by integer arithmetic,
 * writing into buffers the caller sizes by the header's limits.
 */
#include "output/formatters.h"

#include <cstdio>
#include <cstring>

int format_play_time(uint64_t usec, char *out)
{
    uint64_t s = usec / 1000000;
    uint64_t m = s / 60;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    int len = 0;
    // At 65 seconds m is 1, a single digit, so the blank gives " 1:05".
    if (n == 1) out[len++] = ' ';   // the tens of minutes, blank when 0
    while (n > 0) out[len++] = digits[--n];
    out[len++] = ':';
    out[len++] = static_cast<char>('0' + (s / 10) % 6);
    out[len++] = static_cast<char>('0' + s % 10);
    out[len] = 0;
    return len;
}

void format_file_size(uint64_t size, char *out)
{
    // The 8 bytes include the terminator; for size 0 the loop never runs and this 0 stays.
    std::memcpy(out, "      0", 8);
    uint32_t value = size > 999999 ? 999999 : static_cast<uint32_t>(size);
    int p = 6;
    while (value != 0) {
        // Reached only when a fourth digit follows: 1234 becomes "  1,234", while 999 gets no
        // comma.
        if (p == 3) {
            out[3] = ',';
            p = 2;
        }
        out[p] = static_cast<char>('0' + value % 10);
        value /= 10;
        --p;
    }
}

int format_count(uint64_t n, char *out)
{
    char digits[count_text_max];
    int len = 0;
    int in_group = 0;
    do {
        // Waiting for a further digit avoids a leading comma; 20 digits and 6 commas just fill
        // digits.
        if (in_group == 3) {
            digits[len++] = ',';
            in_group = 0;
        }
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
        ++in_group;
    } while (n != 0);
    for (int i = 0; i < len; ++i) out[i] = digits[len - 1 - i];
    out[len] = 0;
    return len;
}

int format_megabytes(uint64_t bytes, char *out)
{
    uint64_t tenths = bytes / 100000;
    int n = std::snprintf(out, megabytes_text_max + 1, "%llu.%u MB",
                          static_cast<unsigned long long>(tenths / 10),
                          static_cast<unsigned>(tenths % 10));
    return n;
}
