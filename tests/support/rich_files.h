// Files that hold every kind of event the scanner knows, for the tests that
// cut and alter whole files (the property tests) and for the fuzzer's starting
// corpus. Each is a pure function of nothing: two calls give the same bytes.
#ifndef QUIVERN_TESTS_RICH_FILES_H
#define QUIVERN_TESTS_RICH_FILES_H

#include "support/midi_builder.h"

#include <string>
#include <vector>

namespace midi {

struct rich_file {
    std::string name;   // a file name of the 8.3 kind
    bytes data;
    std::string sequence_name;   // what the name column shows when it is whole
    std::vector<size_t> track_starts;   // offset of each "MTrk"
};

// Format 1 at 480 ticks per quarter note: a conductor track with tempo
// changes and every text type, a melody and a drum track that use running
// status for every kind of channel event, and system events of each kind.
rich_file rich_format1();

// Format 0 in SMPTE time (25 frames of 40 ticks): long texts that wrap,
// zero bytes in a name, a meta event longer than 255 bytes and drum notes
// under several kits.
rich_file rich_smpte();

// Format 2 with a time base of 96 and a program change on every channel.
rich_file rich_format2();

// Many small tracks, so that track numbers of 100 and more appear.
rich_file many_tracks(int count);

// Unknown status bytes, a data byte after a meta event and a time base of
// zero.
rich_file odd_statuses();

// Every file above, and one larger than the 32768-byte window.
std::vector<rich_file> all_rich_files();

} // namespace midi

#endif
