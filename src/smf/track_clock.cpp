#include "smf/track_clock.h"

namespace smf {

void set_rate(track_clock &c)
{
    uint32_t rate = 0;   // a time base of zero keeps every time at 0
    if (c.smpte_ticks_per_sec != 0)
        rate = 1000000 / c.smpte_ticks_per_sec;
    else if (c.ticks_per_quarter != 0)
        rate = c.tempo_usec / c.ticks_per_quarter;
    c.usec_per_tick = rate;
}

} // namespace smf
