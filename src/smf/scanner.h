// The Standard MIDI File decoder: one forward pass over a file, reporting
// what it decodes to a sink (see events.h) and returning what it found
// (scan_result), which the sink's finish then shows. It knows no options,
// no output and no file names.
//
// How the event loop reads: every handler is entered with the status byte
// of its event in read_ahead, reads the event's data, then the delta time
// of the next event and the byte after it, and leaves that byte in
// read_ahead (the read-ahead rule; a status byte there is the running
// status). So the loop dispatches on a byte that has always been read
// already, and a channel handler that finds a data byte there goes on with
// a running-status repeat itself. All bytes
// come through the byte reader, whose refill rule (byte_reader.h) makes
// a read past the end yield 0 and set eof. Every byte read after that is
// 0 as well, so once the file has ended the byte read ahead is 0, no
// status: eof is tested only where the loop finds no status, not for
// every event.
//
// The scanner never skips by a chunk length: a track ends at its End of
// Track event (or the end of the file), and the next chunk id is read from
// the byte after it.
#ifndef QUIVERN_SMF_SCANNER_H
#define QUIVERN_SMF_SCANNER_H

#include "smf/channel_events.h"
#include "smf/meta_events.h"
#include "smf/scan_support.h"

namespace smf {

// Decodes the event whose status byte is read ahead. False when the track
// ends: at its End of Track event, or at the end of the file.
template <class Sink>
bool decode_event(scan_state &s, Sink &sink)
{
    // A chain of tests rather than a switch: the processor predicts them
    // better than the jump table a switch becomes, which missed at nearly
    // every change of status.
    uint8_t status = s.read_ahead;
    if (status < 0x80) {
        if (s.reader.eof) {
            set_message(s, msg_unexpected_eof);
            s.track_index = s.result.track_count;   // no further track
            return false;
        }
        unknown_status(s);
    } else if (status >= status_sysex) {
        if (status == status_meta) return meta_event(s, sink);
        system_event(s);
    } else if ((status & 0xE0) == 0xC0) {   // program change, channel pressure
        channel_event_one_byte(s, sink);
    } else {
        channel_event_two_bytes(s, sink);
    }
    return true;
}

template <class Sink>
void run_event_loop(scan_state &s, Sink &sink)
{
    while (decode_event(s, sink)) {
    }
}

template <class Sink>
bool scan_track(scan_state &s, Sink &sink)
{
    if (!read_chunk_id(s.reader, "MTrk")) {
        set_message(s, "** MTrk not found.  Bad file?");
        return false;
    }
    read_be32(s.reader);   // the chunk length is read and not used
    const int32_t track = s.track_index;
    start_track_clock(s.clock);
    add_ticks(s.clock, read_varlen(s.reader));
    s.read_ahead = read_byte(s.reader);
    run_event_loop(s, sink);
    end_track(s);
    if constexpr ((Sink::events & want_track_ends) != 0)
        sink.on_track_end(track_end_event{track, s.clock.flushed_ticks});
    ++s.track_index;
    return true;
}

// Scans the file opened as file (-1 when it could not be opened) of the
// size the search reported. The file is the caller's to close.
template <class Sink>
const scan_result &scan_smf(scan_state &s, Sink &sink, input_handle file, uint64_t file_size)
{
    begin_scan(s, file, file_size);
    if (file < 0) {
        set_message(s, msg_cant_open);
        s.result.status = 1;
        return s.result;
    }
    if (!read_header(s)) {
        s.result.status = 1;
        return s.result;
    }
    if constexpr ((Sink::events & want_header) != 0)
        sink.on_header(header_event{s.result.format, s.result.track_count, s.result.division});
    for (s.track_index = 0; s.track_index < s.result.track_count;) {
        if (!scan_track(s, sink)) {
            s.result.status = 1;
            return s.result;
        }
    }
    return s.result;
}

} // namespace smf

#endif
