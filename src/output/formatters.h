// The fields of the listing line, and the numbers of the lines about a
// whole run.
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

// A count in full with a ',' between groups of three digits
// ("5,319,884"). Writes a terminator and returns the number of characters;
// out holds at least count_text_max + 1 bytes.
constexpr int count_text_max = 26;   // 18,446,744,073,709,551,615
int format_count(uint64_t n, char *out);

// Bytes in megabytes of 1,000,000 with one decimal, truncated ("123.4 MB").
// Writes a terminator and returns the number of characters; out holds at
// least megabytes_text_max + 1 bytes.
constexpr int megabytes_text_max = 20;
int format_megabytes(uint64_t bytes, char *out);

#endif
