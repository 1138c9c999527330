// Channel events and their running-status repeats, the bulk of every file.
// The repeats that lie whole in the window with short delta times are
// walked from a local pointer, and the reader's position is set once at
// the end; what a sink wants is chosen at compile time, so the loop for a
// sink that wants nothing does no more than pass over the bytes.
#ifndef QUIVERN_SMF_CHANNEL_EVENTS_H
#define QUIVERN_SMF_CHANNEL_EVENTS_H

#include "smf/event_time.h"
#include "smf/scan_support.h"

#if defined(__GNUC__)
#define QUIVERN_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define QUIVERN_ALWAYS_INLINE inline
#endif

namespace smf {

template <class Sink>
constexpr bool wants(unsigned flag) { return (Sink::events & flag) != 0; }

// A note-on of a run, to a sink that counts the notes (velocity above 0)
// or that takes each one.
template <class Sink, bool notes, bool note_events>
QUIVERN_ALWAYS_INLINE void report_note(Sink &sink, const note_event &e)
{
    if constexpr (notes) if (e.velocity != 0) sink.on_note_on();
    if constexpr (note_events) sink.on_note(e);
}

// The last repeat of a run, which the walk in the window left: read byte by
// byte. A velocity read past the end of the file is no note.
template <class Sink, bool notes, bool note_events>
uint8_t finish_last_repeat(scan_state &s, Sink &sink, uint32_t data_left, uint8_t data)
{
    uint8_t last_data;
    const uint64_t tick = note_events ? track_ticks(s.clock) : 0;
    const uint8_t channel = static_cast<uint8_t>((s.read_ahead & 0x0F) + 1);
    uint8_t next = finish_channel_event(s, data_left, last_data);
    if (!s.reader.eof || last_data != 0)
        report_note<Sink, notes, note_events>(
            sink, note_event{s.track_index, tick, channel, data, last_data});
    return next;
}

// A status that the walk of a run takes on as if it began a repeat, when
// the sink looks at none of the events walked (it wants no channels, and
// the run is not one of note-ons that it counts or takes, nor of the drum
// channel's): another channel event of two data bytes that the sink does
// not look at either. Controllers, pitch bends and note-offs on several
// channels are then walked in one loop, without a return to the event loop
// between them; the byte read ahead keeps the status the run began with,
// which such a sink is never told.
template <class Sink>
inline bool walked_on(uint8_t status)
{
    return status < status_sysex && (status & 0xE0) != 0xC0 &&
           !(wants<Sink>(want_drum_notes) && status == drum_note_on) &&
           !(wants<Sink>(want_note_count | want_notes) && (status & 0xF0) == status_note_on);
}

// The delta time after a repeat's data_left bytes at p, when it takes one
// byte (nearly always) or two: sets delta and after, the byte after it,
// and returns the number of bytes from p to after's end; 0 for a longer
// delta time, which the walk leaves to the byte-by-byte path.
inline uint32_t walk_delta(const unsigned char *p, uint32_t data_left, uint32_t &delta,
                           uint8_t &after)
{
    delta = p[data_left];
    after = p[data_left + 1];
    if (!(delta & 0x80)) return data_left + 2;
    if (after & 0x80) return 0;
    delta = (delta & 0x7Fu) << 7 | after;
    after = p[data_left + 2];
    return data_left + 3;
}

// Takes the status at p[-1] on as if it began a repeat (see walked_on),
// when this walk does so and the event lies in the window: true, with its
// first data byte in data and p past it.
template <class Sink, bool drums, bool notes, bool note_events>
QUIVERN_ALWAYS_INLINE bool walk_on(const unsigned char *&p, const unsigned char *last,
                                   uint32_t data_left, uint8_t status, uint8_t &data)
{
    if constexpr (!drums && !notes && !note_events && !wants<Sink>(want_channels)) {
        if (data_left == 1 && walked_on<Sink>(status) && p < last) {
            data = *p++;
            return true;
        }
    }
    return false;
}

// Walks the repeats of a channel event from its first data byte. With
// drums, each note number goes to the sink as it is read; with notes, each
// note-on whose velocity is not 0 is counted; with note events, each
// note-on goes to the sink with its tick. Returns the byte after the last
// repeat: a status byte, or whatever finish_channel_event gives once the
// run leaves the window.
template <class Sink, bool drums, bool notes, bool note_events = false>
uint8_t finish_repeats(scan_state &s, Sink &sink, uint32_t data_left, uint8_t data)
{
    byte_reader &r = s.reader;
    const unsigned char *start = window_next(r);
    const unsigned char *p = start;
    // A repeat is walked while its data, a delta time of up to two bytes
    // and the byte after it lie in the window: while p is at most last.
    const uint32_t left = window_left(r);
    if (left < data_left + 3) {
        if constexpr (drums) sink.on_drum_note(data);
        return finish_last_repeat<Sink, notes, note_events>(s, sink, data_left, data);
    }
    const unsigned char *last = start + (left - data_left - 3);
    const uint64_t first_tick = note_events ? track_ticks(s.clock) : 0;
    const uint8_t channel = static_cast<uint8_t>((s.read_ahead & 0x0F) + 1);
    uint32_t ticks = 0;
    uint8_t next = 0;
    for (;;) {
        if constexpr (drums) sink.on_drum_note(data);
        if (p > last) break;
        uint32_t delta;
        uint8_t after;
        const uint32_t taken = walk_delta(p, data_left, delta, after);
        if (taken == 0) break;
        report_note<Sink, notes, note_events>(
            sink, note_event{s.track_index, add_saturated(first_tick, ticks), channel, data, p[0]});
        ticks += delta;
        p += taken;
        if (!(after & 0x80)) {
            data = after;
        } else if (!walk_on<Sink, drums, notes, note_events>(p, last, data_left, after, data)) {
            next = after;
            break;
        }
    }
    add_ticks(s.clock, ticks);
    window_take(r, static_cast<uint32_t>(p - start));
    if (next & 0x80) return next;
    return finish_last_repeat<Sink, notes, note_events>(s, sink, data_left, data);
}

// The byte after a channel event: a data byte begins a running-status
// repeat (true, and it is the repeat's first data byte); a status byte, or
// the end of the file, ends the run and is left in read_ahead.
inline bool repeat_follows(scan_state &s, uint8_t next, uint8_t &data)
{
    if ((next & 0x80) || s.reader.eof) {
        s.read_ahead = next;
        return false;
    }
    data = next;
    return true;
}

// Runs the repeats of one status until a status byte (or the end of the
// file) comes. Always inline where it is called so: the notes of a sink
// that counts them are most of the runs of its files, and the compiler
// would otherwise call them.
template <class Sink, bool drums, bool notes, bool note_events = false>
QUIVERN_ALWAYS_INLINE void channel_repeats_inline(scan_state &s, Sink &sink, uint32_t data_left)
{
    uint8_t data = read_byte(s.reader);
    while (repeat_follows(
        s, finish_repeats<Sink, drums, notes, note_events>(s, sink, data_left, data), data)) {
    }
}

// The same, inlined or not as the compiler chooses.
template <class Sink, bool drums, bool notes, bool note_events = false>
void channel_repeats(scan_state &s, Sink &sink, uint32_t data_left)
{
    channel_repeats_inline<Sink, drums, notes, note_events>(s, sink, data_left);
}

template <class Sink>
void report_channel(scan_state &s, Sink &sink)
{
    if constexpr (wants<Sink>(want_channels))
        sink.on_channel(static_cast<uint8_t>((s.read_ahead & 0x0F) + 1));
}

// Note off, note on, key pressure, controllers, pitch bend. Only note-ons
// are looked at: their velocities for the note count, and on the drum
// channel their note numbers.
template <class Sink>
void channel_event_two_bytes(scan_state &s, Sink &sink)
{
    constexpr bool drums = wants<Sink>(want_drum_notes);
    constexpr bool notes = wants<Sink>(want_note_count);
    constexpr bool note_events = wants<Sink>(want_notes);
    report_channel(s, sink);
    uint8_t status = s.read_ahead;
    if (drums && status == drum_note_on)
        channel_repeats<Sink, drums, notes, note_events>(s, sink, 1);
    else if ((notes || note_events) && (status & 0xF0) == status_note_on)
        channel_repeats_inline<Sink, false, notes, note_events>(s, sink, 1);
    else
        channel_repeats_inline<Sink, false, false>(s, sink, 1);
}

// Program changes one by one, each with its time: a byte read past the end
// is no program number.
template <class Sink>
void program_changes(scan_state &s, Sink &sink)
{
    const uint8_t channel = static_cast<uint8_t>((s.read_ahead & 0x0F) + 1);
    uint8_t data = read_byte(s.reader);
    uint8_t last_data;
    do {
        if (data <= 0x7F && !s.reader.eof) {
            program_event e{channel, data, s.track_index, event_tick(s), 0};
            e.time_usec = event_time<Sink>(s);
            sink.on_program(e);
        }
    } while (repeat_follows(s, finish_channel_event(s, 0, last_data), data));
}

// Program changes and channel pressure, and their running-status repeats.
template <class Sink>
void channel_event_one_byte(scan_state &s, Sink &sink)
{
    report_channel(s, sink);
    if constexpr (wants<Sink>(want_programs)) {
        if ((s.read_ahead & 0xF0) == status_program) {
            program_changes(s, sink);
            return;
        }
    }
    channel_repeats<Sink, false, false>(s, sink, 0);
}

} // namespace smf

#endif
