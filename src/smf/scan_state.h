// The state of one scan and what it returns. Everything the decoder keeps
// lives here, so that any number of files can be scanned at once, each with
// a state of its own.
#ifndef QUIVERN_SMF_SCAN_STATE_H
#define QUIVERN_SMF_SCAN_STATE_H

#include "smf/chunk_reader.h"
#include "smf/events.h"
#include "smf/track_clock.h"

#include <cstdint>

namespace smf {

// The longest sequence name the name column shows; longer ones are cut.
constexpr uint32_t name_column_max = 34;
// Room for the longest message, "** unknown MIDI status" with a 64-bit
// offset, which is shown whole.
constexpr uint32_t message_max = 48;

struct scan_result {
    int result;              // 1: not opened, refused, or a track chunk missing; else 0
    char format_char;        // '-' until the header is accepted, then '0' to '2'
    int16_t track_count;     // 0 until the header is accepted
    uint64_t file_time_usec;
    bool header_accepted;
    uint16_t division;       // the raw time base word, once accepted
    // The name column: empty, a sequence name (zero bytes shown as '_'),
    // or a message beginning "**".
    char name_column[message_max + 1];
    // The message the scan put into the name column last, even where a
    // later sequence name took its place there; empty when none.
    char message[message_max + 1];
};

struct scan_state {
    chunk_reader reader;
    track_clock clock;
    // The read-ahead byte: each event's handler reads the delta time after
    // its event and the byte after that, and leaves that byte here for the
    // event loop to dispatch on. A data byte where a status belongs is not
    // taken as running status: it is no status at all (unknown_status).
    uint8_t running_status;
    bool end_of_track;
    int32_t track_index;     // 0-based; wider than the header's count, so it never wraps
    uint32_t meta_len;
    unsigned char meta_data[meta_data_max + 1];
    scan_result out;
};

} // namespace smf

#endif
