#include "annotate/line_head.h"

#include "output/formatters.h"

namespace {

// The track number as "%2d" writes it: a blank before a single digit, and
// every digit from track 100 on (at most 32766) rather than losing one.
// Written by hand, as this runs for every annotation line.
int write_track_number(char *buf, int32_t track)
{
    char digits[10];
    int count = 0;
    uint32_t value = static_cast<uint32_t>(track);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int n = 0;
    if (count == 1) buf[n++] = ' ';
    while (count > 0) buf[n++] = digits[--count];
    buf[n] = 0;
    return n;
}

} // namespace

int format_line_head(char *buf, bool timed, uint64_t time_usec, int32_t track)
{
    int n = 0;
    if (timed) {
        n = format_play_time(time_usec, buf);
        buf[n++] = ' ';
    }
    return n + write_track_number(buf + n, track);
}
