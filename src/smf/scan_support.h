// The parts of the decoder that no sink sees: the header, chunk ids, the
// name column's messages, and the events that carry nothing for a sink.
#ifndef QUIVERN_SMF_SCAN_SUPPORT_H
#define QUIVERN_SMF_SCAN_SUPPORT_H

#include "smf/scan_state.h"

namespace smf {

extern const char msg_cant_open[];
extern const char msg_unexpected_eof[];

// Resets the state for a file opened as file (or -1) of the given size.
void begin_scan(scan_state &s, input_handle file, uint64_t file_size);

// Puts a message into the name column.
void set_message(scan_state &s, const char *text);

// The name column takes a sequence name, cut to name_column_max bytes,
// each zero byte shown as '_' so that it cannot end the text early.
void capture_name(scan_result &found, const unsigned char *data, uint32_t len);

// The 14 bytes of the header chunk; false (with its message) when the file
// is refused.
bool read_header(scan_state &s);

// Reads four bytes and compares them with a chunk id. Bytes read past the
// end are 0, so a file that ends early never passes.
bool read_chunk_id(byte_reader &r, const char *id);

// The delta time of the next event and the byte after it.
inline void next_event(scan_state &s)
{
    add_ticks(s.clock, read_varlen(s.reader));
    s.read_ahead = read_byte(s.reader);
}

// The end of a channel event: its remaining data bytes (0 or 1) are passed
// over, the last of them kept in last_data (0 when there is none), the
// next delta time is added, and the byte after it is returned.
uint8_t finish_channel_event(scan_state &s, uint32_t data_left, uint8_t &last_data);

// System exclusive and system common events, and the bytes that are no
// status; a meta event is the sink's business and is not handled here.
void system_event(scan_state &s);

// A byte where a status belongs that is none: reported once in the name
// column, then the run of such bytes is passed over.
void unknown_status(scan_state &s);

// Set Tempo: the pending ticks are converted at the old tempo first.
// Returns the new tempo; bytes the event does not hold count as 0.
uint32_t set_tempo(scan_state &s, uint32_t held);

// The end of a track: its time folds into the file's time, the longest
// track's for formats 0 and 1, the sum of the tracks' for format 2.
void end_track(scan_state &s);

} // namespace smf

#endif
