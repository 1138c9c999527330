#include "annotate/line_head.h"

#include "output/formatters.h"

#include <cstring>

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

// The head, and where its two digits of seconds are (0 untimed).
int make_line_head(char *buf, bool timed, uint64_t time_usec, int32_t track, int &seconds_at)
{
    int n = 0;
    seconds_at = 0;
    if (timed) {
        n = format_play_time(time_usec, buf);
        seconds_at = n - 2;   // the time stamp ends with them
        buf[n++] = ' ';
    }
    return n + write_track_number(buf + n, track);
}

} // namespace

int format_line_head(char *buf, bool timed, uint64_t time_usec, int32_t track)
{
    int seconds_at;
    return make_line_head(buf, timed, time_usec, track, seconds_at);
}

int remake_line_head(line_head_cache &cache, bool timed, uint64_t second, uint64_t time_usec,
                     int32_t track)
{
    if (cache.valid && track == cache.track && second / 60 == cache.second / 60) {
        const unsigned in_minute = static_cast<unsigned>(second % 60);
        cache.text[cache.seconds_at] = static_cast<char>('0' + in_minute / 10);
        cache.text[cache.seconds_at + 1] = static_cast<char>('0' + in_minute % 10);
    } else {
        cache.len = make_line_head(cache.text, timed, time_usec, track, cache.seconds_at);
        cache.track = track;
        cache.valid = true;
    }
    cache.second = second;
    return cache.len;
}
