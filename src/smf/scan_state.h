// The state of one scan and what it returns. Everything the decoder keeps
// lives here, so that any number of files can be scanned at once, each with
// a state of its own.
#ifndef QUIVERN_SMF_SCAN_STATE_H
#define QUIVERN_SMF_SCAN_STATE_H

#include "smf/byte_reader.h"
#include "smf/events.h"
#include "smf/track_clock.h"

#include <cstdint>

namespace smf {

// The longest sequence name the name column shows; longer ones are cut.
constexpr uint32_t name_column_max = 34;
// Room for the longest message, "** unknown MIDI status" with a 64-bit
// offset, which is shown whole.
constexpr uint32_t message_max = 48;

// What a scan found, for its sink's finish.
struct scan_result {
    int status;              // 1: not opened, refused, or a track chunk missing; else 0
    bool header_accepted;
    uint16_t format;         // 0, 1 or 2 once the header is accepted; else 0
    int16_t track_count;     // 0 until the header is accepted
    uint16_t division;       // the raw time base word, once accepted
    uint64_t file_time_usec;
    // The name column: empty, a sequence name (zero bytes shown as '_'),
    // or a message beginning "**".
    char name_column[message_max + 1];
    // The message the scan put into the name column last, even where a
    // later sequence name took its place there; empty when none.
    char message[message_max + 1];
};

struct scan_state {
    byte_reader reader;
    track_clock clock;
    // The byte read ahead of the next event: each event's handler reads the
    // delta time after its event and the byte after that, and leaves that
    // byte here for the event loop to dispatch on. A status byte here is the
    // running status. A channel event's handler walks its running-status
    // repeats itself before it leaves, so a data byte here (after a meta or
    // system event) is not taken as running status: it is no status at all
    // (unknown_status).
    uint8_t read_ahead;
    int32_t track_index;     // 0-based; wider than the header's count, so it never wraps
    unsigned char meta_data[meta_data_max + 1];
    scan_result result;
};

} // namespace smf

#endif
