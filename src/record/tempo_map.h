// Playing times by the tempo map: the microseconds at a tick of a track,
// worked out exactly from the Set Tempo events of the whole file.
#ifndef QUIVERN_RECORD_TEMPO_MAP_H
#define QUIVERN_RECORD_TEMPO_MAP_H

#include "smf/saturating.h"
#include "smf/time_base.h"

#include <cstddef>
#include <cstdint>
#include <vector>

__extension__ typedef unsigned __int128 uint128;

// A Set Tempo event as the record keeps it.
struct tempo_change {
    uint64_t tick;                // from the start of its track
    int32_t track;
    uint32_t usec_per_quarter;
};

// A track's length in ticks: the sum of the delta times read in it.
struct track_length {
    int32_t track;
    uint64_t ticks;
};

// A tick from which one rate holds, with the time already elapsed before
// it. Times are kept multiplied by the map's denominator, so nothing is
// rounded until a time is asked for.
struct tempo_point {
    uint128 elapsed;              // microseconds x denominator
    uint64_t tick;
    uint32_t rate;                // microseconds x denominator per tick
    int32_t key;                  // the track in a format 2 file, else 0
};

struct tempo_map {
    // Ordered by key, then by tick; at one tick the last one holds.
    std::vector<tempo_point> points;
    uint64_t denominator;         // 0 for a time base of zero: no times
    uint32_t initial_rate;        // before a key's first point
    bool per_track;               // format 2: each track its own tempos
};

// Builds the map of a file from its header values and its Set Tempo
// events in file order, reusing the map's storage. May throw
// std::bad_alloc.
void build_tempo_map(tempo_map &map, uint16_t format, uint16_t division,
                     const std::vector<tempo_change> &changes);

// The same in steps, for events that come from elsewhere: begin the map
// (true when it takes points: ticks per quarter note, not zero), add each
// event in file order, then finish it.
bool begin_tempo_map(tempo_map &map, uint16_t format, uint16_t division);
inline void add_tempo_point(tempo_map &map, const tempo_change &c)
{
    map.points.push_back({0, c.tick, c.usec_per_quarter, map.per_track ? c.track : 0});
}
void finish_tempo_map(tempo_map &map);

// A map without times, for a file whose header was not accepted.
void clear_tempo_map(tempo_map &map);

inline bool has_times(const tempo_map &map) { return map.denominator != 0; }

// Microseconds from the start of the file (formats 0 and 1) or of its
// track (format 2) to a tick of a track, rounded down; 0 without times.
uint64_t time_at(const tempo_map &map, int32_t track, uint64_t tick);

// Where the last time asked for was found. The events of a track come in
// order of tick, so the next one's time is most often in the same stretch
// of one rate, or the point that ends it is just after: from the cursor it
// is found at once, or in a step or two, where a search of a long map
// takes many. Any order gives the same times.
struct tempo_cursor {
    size_t after = 0;             // the first point past the last tick asked for
    // The stretch the last tick fell in: ticks from..until (not until
    // itself) of key, where rate holds from the time elapsed at from.
    bool known = false;
    int32_t key = 0;
    uint64_t from = 0;
    uint64_t until = 0;
    uint128 elapsed = 0;
    uint32_t rate = 0;
};

// The time in the stretch the cursor holds, rounded down.
inline uint64_t time_in_stretch(const tempo_map &map, const tempo_cursor &c, uint64_t tick)
{
    uint128 scaled = c.elapsed + uint128(tick - c.from) * c.rate;
    // Nearly every time fits 64 bits before the division, which then costs
    // far less than a 128-bit one.
    if ((scaled >> 64) == 0) return uint64_t(scaled) / map.denominator;
    scaled /= map.denominator;
    return scaled > smf::time_max ? smf::time_max : uint64_t(scaled);
}

// time_at by way of the map's points; sets the cursor's stretch.
uint64_t time_at_searched(const tempo_map &map, tempo_cursor &cursor, int32_t key,
                          uint64_t tick);

inline uint64_t time_at(const tempo_map &map, tempo_cursor &cursor, int32_t track, uint64_t tick)
{
    if (!has_times(map)) return 0;
    int32_t key = map.per_track ? track : 0;
    if (cursor.known && key == cursor.key && tick >= cursor.from && tick < cursor.until)
        return time_in_stretch(map, cursor, tick);
    return time_at_searched(map, cursor, key, tick);
}

// The playing time: the latest end of a track, or in a format 2 file the
// sum of the tracks' times.
uint64_t file_duration(const tempo_map &map, const std::vector<track_length> &tracks);

#endif
