// Meta events: text events go to the sink (a sequence name also to the
// name column), Set Tempo changes the clock, End of Track ends the track.
#ifndef QUIVERN_SMF_META_EVENTS_H
#define QUIVERN_SMF_META_EVENTS_H

#include "smf/event_time.h"
#include "smf/scan_support.h"

namespace smf {

// The name column comes from the first track, or from any track of a
// format 0 file; the last such event wins, over an earlier message too.
inline bool names_file(const scan_state &s, uint8_t type)
{
    return type == meta_sequence_name && (s.result.format == 0 || s.track_index == 0);
}

template <class Sink>
void text_meta(scan_state &s, Sink &sink, uint8_t type, const unsigned char *data, uint32_t held)
{
    bool naming = names_file(s, type);
    if (naming) capture_name(s.result, data, held);
    if constexpr ((Sink::events & want_text) != 0) {
        text_event e{type, data, held, s.track_index, 0, 0, naming};
        e.tick = event_tick(s);
        e.time_usec = event_time<Sink>(s);
        sink.on_text(e);
    }
}

template <class Sink>
void other_meta(scan_state &s, Sink &sink, uint8_t type, uint32_t held)
{
    if (type == meta_set_tempo) {
        uint32_t tempo = set_tempo(s, held);
        if constexpr ((Sink::events & want_tempo) != 0)
            sink.on_tempo(tempo_event{tempo, s.track_index, event_tick(s)});
    } else if (type == meta_time_signature || type == meta_key_signature) {
        if constexpr ((Sink::events & want_signatures) != 0)
            sink.on_signature(
                signature_event{type, s.meta_data, held, s.track_index, event_tick(s)});
    }
}

// False at End of Track, which ends the track where it stands: nothing
// after it is read.
template <class Sink>
bool meta_event(scan_state &s, Sink &sink)
{
    byte_reader &r = s.reader;
    uint8_t type = read_byte(r);
    const uint32_t len = read_varlen(r);
    const bool text = type >= 0x01 && type <= 0x0F;
    const unsigned char *data = s.meta_data;
    uint32_t held;
    if (text && len <= meta_data_max && len <= window_left(r)) {
        // A text that lies whole in the window, as nearly every one does,
        // goes to the sink from there, without a copy.
        data = window_next(r);
        window_take(r, len);
        held = len;
    } else {
        // All of the data is read; the first meta_data_max bytes are kept,
        // and only the bytes the file holds count.
        held = read_bytes(r, len, s.meta_data, meta_data_max);
        if (held > meta_data_max) held = meta_data_max;
        s.meta_data[held] = 0;
    }
    if (text) {
        text_meta(s, sink, type, data, held);
    } else if (type == meta_end_of_track) {
        return false;
    } else {
        other_meta(s, sink, type, held);
    }
    next_event(s);
    return true;
}

} // namespace smf

#endif
