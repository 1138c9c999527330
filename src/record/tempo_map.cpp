#include "record/tempo_map.h"

#include <algorithm>

using smf::add_saturated;
using smf::default_tempo_usec;
using smf::is_smpte;
using smf::smpte_frames;
using smf::smpte_ticks_per_frame;

namespace {

constexpr uint32_t usec_per_second = 1000000;
// "29 frames" in an SMPTE division is the NTSC rate, 30000/1001 frames a
// second: a tick lasts 1001 x 10^6 / (30000 x ticks per frame) us.
constexpr uint32_t drop_frame_fps = 29;
constexpr uint32_t ntsc_numerator = 1001u * usec_per_second;
constexpr uint32_t ntsc_denominator = 30000;

void set_time_base(tempo_map &map, uint16_t division)
{
    if (!is_smpte(division)) {
        map.denominator = division;
        map.initial_rate = default_tempo_usec;
        return;
    }
    uint32_t frames = smpte_frames(division);
    uint32_t ticks_per_frame = smpte_ticks_per_frame(division);
    if (frames == drop_frame_fps) {
        map.denominator = uint64_t(ntsc_denominator) * ticks_per_frame;
        map.initial_rate = ntsc_numerator;
    } else {
        map.denominator = uint64_t(frames) * ticks_per_frame;
        map.initial_rate = usec_per_second;
    }
}

bool point_before(const tempo_point &a, const tempo_point &b)
{
    return a.key != b.key ? a.key < b.key : a.tick < b.tick;
}

// Orders the points (stable, so that at one tick file order stays) and
// works out the time elapsed before each within its key.
void accumulate(std::vector<tempo_point> &points, uint32_t initial_rate)
{
    if (!std::is_sorted(points.begin(), points.end(), point_before))
        std::stable_sort(points.begin(), points.end(), point_before);
    for (size_t i = 0; i < points.size(); ++i) {
        tempo_point &p = points[i];
        if (i == 0 || points[i - 1].key != p.key) {
            p.elapsed = uint128(p.tick) * initial_rate;
            continue;
        }
        const tempo_point &q = points[i - 1];
        p.elapsed = q.elapsed + uint128(p.tick - q.tick) * q.rate;
    }
}

} // namespace

bool begin_tempo_map(tempo_map &map, uint16_t format, uint16_t division)
{
    map.points.clear();
    map.per_track = format == 2;
    set_time_base(map, division);
    // An SMPTE time base does not depend on the tempo.
    return !is_smpte(division) && map.denominator != 0;
}

void finish_tempo_map(tempo_map &map) { accumulate(map.points, map.initial_rate); }

void build_tempo_map(tempo_map &map, uint16_t format, uint16_t division,
                     const std::vector<tempo_change> &changes)
{
    if (!begin_tempo_map(map, format, division)) return;
    map.points.reserve(changes.size());
    for (const tempo_change &c : changes) add_tempo_point(map, c);
    finish_tempo_map(map);
}

void clear_tempo_map(tempo_map &map)
{
    map.points.clear();
    map.denominator = 0;
    map.initial_rate = default_tempo_usec;
    map.per_track = false;
}

namespace {

// Steps taken from the cursor before a search of the rest of the map.
constexpr int cursor_steps = 8;

// The first point after the probe (upper_bound: a point at the probe's
// tick is before it), found from the cursor.
size_t point_after(const tempo_map &map, tempo_cursor &cursor, const tempo_point &probe)
{
    const std::vector<tempo_point> &p = map.points;
    size_t after = std::min(cursor.after, p.size());
    if (after > 0 && point_before(probe, p[after - 1])) {
        after = size_t(std::upper_bound(p.begin(), p.begin() + long(after), probe, point_before) -
                       p.begin());
    } else {
        for (int step = 0; after < p.size() && !point_before(probe, p[after]); ++step) {
            if (step == cursor_steps) {
                after = size_t(std::upper_bound(p.begin() + long(after), p.end(), probe,
                                                point_before) -
                               p.begin());
                break;
            }
            ++after;
        }
    }
    cursor.after = after;
    return after;
}

} // namespace

uint64_t time_at(const tempo_map &map, int32_t track, uint64_t tick)
{
    tempo_cursor cursor;
    return time_at(map, cursor, track, tick);
}

uint64_t time_at_searched(const tempo_map &map, tempo_cursor &cursor, int32_t key,
                          uint64_t tick)
{
    tempo_point probe{0, tick, 0, key};
    size_t after = point_after(map, cursor, probe);
    // Of several points at one tick the last is taken: the one just before
    // `after`. Before a key's first point its initial rate holds from 0.
    cursor.known = true;
    cursor.key = key;
    cursor.from = 0;
    cursor.elapsed = 0;
    cursor.rate = map.initial_rate;
    if (after > 0 && map.points[after - 1].key == key) {
        const tempo_point &p = map.points[after - 1];
        cursor.from = p.tick;
        cursor.elapsed = p.elapsed;
        cursor.rate = p.rate;
    }
    const bool ends = after < map.points.size() && map.points[after].key == key;
    cursor.until = ends ? map.points[after].tick : UINT64_MAX;
    return time_in_stretch(map, cursor, tick);
}

uint64_t file_duration(const tempo_map &map, const std::vector<track_length> &tracks)
{
    uint64_t total = 0;
    for (const track_length &t : tracks) {
        uint64_t time = time_at(map, t.track, t.ticks);
        total = map.per_track ? add_saturated(total, time) : std::max(total, time);
    }
    return total;
}
