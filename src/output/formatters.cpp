#include "output/formatters.h"

#include <cstring>

void format_play_time(uint32_t usec, char *out)
{
    std::memcpy(out, " 0:00", 6);
    uint32_t s = usec / 1000000;
    out[4] = static_cast<char>('0' + s % 10);
    out[3] = static_cast<char>('0' + (s / 10) % 6);
    uint32_t m = s / 60;
    out[1] = static_cast<char>('0' + m % 10);
    if (m / 10 != 0) out[0] = static_cast<char>('0' + m / 10);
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
