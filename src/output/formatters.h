// The two fixed-width fields of the listing line.
#ifndef QUIVERN_OUTPUT_FORMATTERS_H
#define QUIVERN_OUTPUT_FORMATTERS_H

#include <cstdint>

// Five characters and a terminator: tens of minutes (blank when 0),
// minutes, ':', tens of seconds, seconds. out holds at least 6 bytes.
void format_play_time(uint32_t usec, char *out);

// Seven characters and a terminator: the size right-aligned with a comma
// before the hundreds, 999,999 at most. out holds at least 8 bytes.
void format_file_size(uint64_t size, char *out);

#endif
