// The head of every annotation line: the time stamp and the track number.
#ifndef QUIVERN_ANNOTATE_LINE_HEAD_H
#define QUIVERN_ANNOTATE_LINE_HEAD_H

#include <cstdint>
#include <cstring>

// The longest line head: the longest time stamp, a blank and a track
// number of five digits. Heads of tracks 0 to 99 have 2 characters (8 with
// a time stamp below 100 minutes).
const int line_head_max = 21;

// Writes the line head at the start of buf (which holds at least
// line_head_max + 1 characters): when timed, the time of the event from
// the start of its track and a blank, then the track number in two
// columns, or in full from track 100 on. Returns the number of characters
// written: 2 or 8, or more for a track of 100 or more or a time stamp of
// 100 minutes or more.
int format_line_head(char *buf, bool timed, uint64_t time_usec, int32_t track);

// The head of the line before. A file's lines come track by track, in
// runs of one second or one minute, so a head is mostly the last one
// again, or the last one with other seconds.
struct line_head_cache {
    bool valid = false;
    int32_t track = 0;
    uint64_t second = 0;       // of the time stamp, 0 untimed
    int len = 0;
    int seconds_at = 0;        // where the time stamp's two digits of seconds are
    char text[line_head_max + 1] = {};
};

// The head for another second or track, made from the one before or anew.
int remake_line_head(line_head_cache &cache, bool timed, uint64_t second, uint64_t time_usec,
                     int32_t track);

// The same as format_line_head, by way of the head before: buf holds at
// least line_head_max + 1 characters, which may all be written.
inline int cached_line_head(line_head_cache &cache, char *buf, bool timed, uint64_t time_usec,
                            int32_t track)
{
    const uint64_t second = timed ? time_usec / 1000000 : 0;
    const int len = cache.valid && second == cache.second && track == cache.track
                        ? cache.len
                        : remake_line_head(cache, timed, second, time_usec, track);
    std::memcpy(buf, cache.text, sizeof cache.text);
    return len;
}

#endif
