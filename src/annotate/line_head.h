// The head of every annotation line: the time stamp and the track number.
#ifndef QUIVERN_ANNOTATE_LINE_HEAD_H
#define QUIVERN_ANNOTATE_LINE_HEAD_H

#include <cstdint>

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

#endif
