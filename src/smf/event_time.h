// When an event happens, for the sinks: its tick from the start of its
// track, and its time by the listing's clock.
#ifndef QUIVERN_SMF_EVENT_TIME_H
#define QUIVERN_SMF_EVENT_TIME_H

#include "smf/scan_state.h"

namespace smf {

// The event's own delta time is still pending; it counts in.
inline uint64_t event_tick(const scan_state &s) { return track_ticks(s.clock); }

// Only a sink that wants track times pays for the conversion. Converting
// more often changes nothing: the rate is the same until the next tempo
// change, which converts anyway.
template <class Sink>
uint64_t event_time(scan_state &s)
{
    if constexpr ((Sink::events & want_track_time) != 0) {
        flush_ticks(s.clock);
        return s.clock.track_time_usec;
    } else {
        return 0;
    }
}

} // namespace smf

#endif
