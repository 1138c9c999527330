#include "record/tempo_stream.h"

#include "smf/saturating.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

bool store_tempo(event_store &store, const tempo_change &c)
{
    char entry[tempo_entry_size];
    std::memcpy(entry, &c.tick, 8);
    std::memcpy(entry + 8, &c.track, 4);
    std::memcpy(entry + 12, &c.usec_per_quarter, 4);
    return store_entry(store, entry, tempo_entry_size);
}

void start_tempos(entry_reader &r, const event_store &store, uint64_t first)
{
    start_entries_at(r, store, first, tempo_entry_size);
}

bool next_tempo(entry_reader &r, tempo_change &c)
{
    const unsigned char *entry = take_entry(r, tempo_entry_size);
    if (!entry) return false;
    std::memcpy(&c.tick, entry, 8);
    std::memcpy(&c.track, entry + 8, 4);
    std::memcpy(&c.usec_per_quarter, entry + 12, 4);
    return true;
}

namespace {

bool is_before(int32_t key, uint64_t tick, int32_t other_key, uint64_t other_tick)
{
    return key != other_key ? key < other_key : tick < other_tick;
}

void note_checkpoint(tempo_stream &s)
{
    if (s.taken % s.every != 0 || s.checkpoints.size() >= most_checkpoints) return;
    if (!s.checkpoints.empty() && s.checkpoints.back().next_entry >= s.taken) return;
    s.checkpoints.push_back({s.taken, s.key, s.from, s.elapsed, s.rate});
}

// The next point, read when it is not yet; false at the end of the store
// or when it cannot be read back.
bool peek_point(tempo_stream &s)
{
    if (s.peeked) return true;
    if (s.taken >= s.count) return false;
    if (!next_tempo(s.entries, s.peek)) {
        const int error = read_error(s.entries);
        s.error = error ? error : EIO;
        s.count = s.taken;
        return false;
    }
    s.peeked = true;
    return true;
}

int32_t key_of(const tempo_map &map, const tempo_change &p) { return map.per_track ? p.track : 0; }

// Takes the peeked point into the stretch: a key's first point starts it
// from tick 0 at the initial rate.
void take_point(const tempo_map &map, tempo_stream &s)
{
    const int32_t key = key_of(map, s.peek);
    if (key != s.key) {
        s.key = key;
        s.from = 0;
        s.elapsed = 0;
        s.rate = map.initial_rate;
    }
    s.elapsed += uint128(s.peek.tick - s.from) * s.rate;
    s.from = s.peek.tick;
    s.rate = s.peek.usec_per_quarter;
    s.peeked = false;
    ++s.taken;
    note_checkpoint(s);
}

// Goes back to the last place noted at or before (key, tick).
void go_back(tempo_stream &s, int32_t key, uint64_t tick)
{
    auto after = std::upper_bound(
        s.checkpoints.begin(), s.checkpoints.end(), tempo_checkpoint{0, key, tick, 0, 0},
        [](const tempo_checkpoint &a, const tempo_checkpoint &b) {
            return is_before(a.key, a.from, b.key, b.from);
        });
    const tempo_checkpoint &c = *(after - 1);   // the first is before everything
    s.taken = c.next_entry;
    s.key = c.key;
    s.from = c.from;
    s.elapsed = c.elapsed;
    s.rate = c.rate;
    s.peeked = false;
    start_tempos(s.entries, *s.store, c.next_entry);
}

} // namespace

void start_tempo_stream(tempo_stream &s, const tempo_map &map, const event_store &store,
                        uint64_t count)
{
    s.store = &store;
    s.count = count;
    s.taken = 0;
    s.peeked = false;
    s.key = -1;
    s.from = 0;
    s.elapsed = 0;
    s.rate = map.initial_rate;
    s.error = 0;
    s.every = count / most_checkpoints + 1;
    s.checkpoints.clear();
    s.checkpoints.reserve(std::min<uint64_t>(most_checkpoints, count + 1));
    s.checkpoints.push_back({0, -1, 0, 0, map.initial_rate});
    start_tempos(s.entries, store, 0);
}

uint64_t stream_time_at(const tempo_map &map, tempo_stream &s, int32_t track, uint64_t tick)
{
    if (!has_times(map)) return 0;
    const int32_t key = map.per_track ? track : 0;
    if (is_before(key, tick, s.key, s.from)) go_back(s, key, tick);
    while (peek_point(s) && !is_before(key, tick, key_of(map, s.peek), s.peek.tick))
        take_point(map, s);
    // No point of this key at or before the tick: its initial rate from 0.
    if (s.key != key) {
        s.key = key;
        s.from = 0;
        s.elapsed = 0;
        s.rate = map.initial_rate;
    }
    tempo_cursor stretch;
    stretch.from = s.from;
    stretch.elapsed = s.elapsed;
    stretch.rate = s.rate;
    return time_in_stretch(map, stretch, tick);
}

uint64_t stream_duration(const tempo_map &map, tempo_stream &s,
                         const std::vector<track_length> &tracks)
{
    if (!map.per_track) {
        // One key: the time grows with the tick, so the latest end is that
        // of the longest track.
        uint64_t longest = 0;
        bool any = false;
        for (const track_length &t : tracks) {
            longest = std::max(longest, t.ticks);
            any = true;
        }
        return any ? stream_time_at(map, s, 0, longest) : 0;
    }
    uint64_t total = 0;
    for (const track_length &t : tracks) {
        uint64_t time = stream_time_at(map, s, t.track, t.ticks);
        total = smf::add_saturated(total, time);
    }
    return total;
}
