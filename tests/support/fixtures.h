// Whole files that several tests share.
#ifndef QUIVERN_TESTS_FIXTURES_H
#define QUIVERN_TESTS_FIXTURES_H

#include "support/midi_builder.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace midi {

// A file of exactly size bytes: the first track is padded at its start
// with a system exclusive event, which adds no time.
bytes sized_smf(size_t size, int format, int division, std::initializer_list<bytes> tracks);

// The listing line of a file of these bytes (fewer than 1,000,000) under a
// display name of 14 columns or fewer that are as many bytes: the time
// column as given, with its leading blank where it has one.
std::string listing_line(const std::string &shown, const bytes &file, char format, int tracks,
                         const char *time, const std::string &midi_name);

// A valid file of 27 bytes that plays for one second, and its listing
// line under the given display name.
extern const bytes one_second_file;
std::string one_second_line(const std::string &shown);

} // namespace midi

// The usage text as it stands on standard error after the banner.
extern const char usage_text[];

#endif
