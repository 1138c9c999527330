// The two fixed-width fields of the listing line.
#ifndef QUIVERN_OUTPUT_FORMATTERS_H
#define QUIVERN_OUTPUT_FORMATTERS_H

#include <cstdint>

// Minutes and seconds, truncated: below 100 minutes five characters (tens
// of minutes, blank when 0, minutes, ':', tens of seconds, seconds), from
// 100 minutes on the minutes in full. Writes a terminator and returns the
// number of characters; out holds at least play_time_max + 1 bytes.
constexpr int play_time_max = 15;   // 307445734561:49, the largest time
int format_play_time(uint64_t usec, char *out);

// Seven characters and a terminator: the size right-aligned with a comma
// before the hundreds, 999,999 at most. out holds at least 8 bytes.
void format_file_size(uint64_t size, char *out);

#endif
