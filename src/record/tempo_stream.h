// The record's Set Tempo events, kept in a store like its other events (a
// file may hold millions of them), and the tempo map of a file with more
// of them than its record may hold in memory: its points are then read
// from the store as the times are asked for, instead of being held. That
// needs the store in the map's order (the sink checks it as the events
// come; otherwise the map is held after all), so the times of one track's
// events, asked for in order, take one pass over it; a time asked for
// behind the last goes back to the nearest of a bounded number of places
// noted on the way.
#ifndef QUIVERN_RECORD_TEMPO_STREAM_H
#define QUIVERN_RECORD_TEMPO_STREAM_H

#include "record/event_store.h"
#include "record/tempo_map.h"

#include <cstdint>
#include <vector>

// An entry of the store: the tick (8 bytes), the track (4) and the
// microseconds per quarter note (4), as this machine holds them.
const size_t tempo_entry_size = 16;

// Appends the event to the store; false when it could not be kept.
bool store_tempo(event_store &store, const tempo_change &c);

// Reads the store's entries in order, from entry `first` on.
void start_tempos(entry_reader &r, const event_store &store, uint64_t first);

// The next entry; false at the end of the store, or when it cannot be read
// back (read_error(r) then says why).
bool next_tempo(entry_reader &r, tempo_change &c);

// The state after the first next_entry points: the stretch they end in.
struct tempo_checkpoint {
    uint64_t next_entry;
    int32_t key;
    uint64_t from;
    uint128 elapsed;
    uint32_t rate;
};

struct tempo_stream {
    uint64_t count = 0;              // points in the store
    const event_store *store = nullptr;
    entry_reader entries;
    uint64_t taken = 0;              // points taken so far
    bool peeked = false;             // the next point is in peek
    tempo_change peek{};
    // The stretch the points taken end in: from tick `from` of key on,
    // rate holds, with elapsed before it.
    int32_t key = -1;
    uint64_t from = 0;
    uint128 elapsed = 0;
    uint32_t rate = 0;
    std::vector<tempo_checkpoint> checkpoints;   // in the map's order
    uint64_t every = 1;              // a checkpoint each this many points
    int error = 0;                   // the store could not be read back: why
};

// The most places noted on the way: a time asked for behind the last
// reads at most count / most_checkpoints points again.
const size_t most_checkpoints = 4096;

// Starts reading the points of a map begun for them (begin_tempo_map)
// from the store of its count events. Throws std::bad_alloc.
void start_tempo_stream(tempo_stream &s, const tempo_map &map, const event_store &store,
                        uint64_t count);

// time_at by the points of the store.
uint64_t stream_time_at(const tempo_map &map, tempo_stream &s, int32_t track, uint64_t tick);

// file_duration by the points of the store.
uint64_t stream_duration(const tempo_map &map, tempo_stream &s,
                         const std::vector<track_length> &tracks);

#endif
