// The clock of the track being scanned: delta times are summed as pending
// ticks and turned into microseconds only when the tempo changes or the
// time of an event is asked for. The rate is whole microseconds per tick,
// truncated, so times truncate per tick, as the listing has always shown
// them; it is worked out when the time base or the tempo changes, not at
// each conversion.
#ifndef QUIVERN_SMF_TRACK_CLOCK_H
#define QUIVERN_SMF_TRACK_CLOCK_H

#include "smf/saturating.h"
#include "smf/time_base.h"

#include <cstdint>

namespace smf {

struct track_clock {
    uint32_t tempo_usec;           // microseconds per quarter note
    uint32_t ticks_per_quarter;    // metrical time base, 0 for SMPTE
    uint32_t smpte_ticks_per_sec;  // SMPTE time base, 0 for metrical
    uint32_t usec_per_tick;        // the rate, from the three above (set_rate)
    uint64_t pending_ticks;        // delta ticks since the last conversion
    uint64_t track_time_usec;      // time of the track up to that conversion
    uint64_t flushed_ticks;        // ticks of the track up to that conversion
};

// Works out the rate again, after a change of the time base or the tempo.
void set_rate(track_clock &c);

// Converts the pending ticks into track time.
inline void flush_ticks(track_clock &c)
{
    c.track_time_usec =
        add_saturated(c.track_time_usec, multiply_saturated(c.usec_per_tick, c.pending_ticks));
    c.flushed_ticks = add_saturated(c.flushed_ticks, c.pending_ticks);
    c.pending_ticks = 0;
}

// The ticks read in the track so far.
inline uint64_t track_ticks(const track_clock &c)
{
    return add_saturated(c.flushed_ticks, c.pending_ticks);
}

// Adds delta ticks to the pending ones.
inline void add_ticks(track_clock &c, uint64_t ticks)
{
    c.pending_ticks = add_saturated(c.pending_ticks, ticks);
}

// Starts a track: time and ticks from 0; the tempo carries over from the
// track before, as the listing's clock has it.
inline void start_track_clock(track_clock &c)
{
    c.track_time_usec = 0;
    c.pending_ticks = 0;
    c.flushed_ticks = 0;
}

} // namespace smf

#endif
