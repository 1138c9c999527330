#include "output/formatters.h"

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
    std::memcpy(out, "      0", 8);
    uint32_t value = size > 999999 ? 999999 : static_cast<uint32_t>(size);
    int p = 6;
    while (value != 0) {
        if (p == 3) {
            out[3] = ',';
            p = 2;
        }
        out[p] = static_cast<char>('0' + value % 10);
        value /= 10;
        --p;
    }
}
