// Times by the tempo map: exact sums of ticks x tempo / ticks per quarter,
// rounded down once; one map for formats 0 and 1, one per track in format
// 2; SMPTE rates; saturation at 2^64 - 1.
#include "record/tempo_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct query {
    int32_t track;
    uint64_t tick;
    uint64_t time;
};

struct tempo_case {
    const char *what;
    uint16_t format;
    uint16_t division;
    std::vector<tempo_change> tempos;   // {tick, track, usec}, in file order
    std::vector<track_length> tracks;   // {track, ticks}
    uint64_t duration;
    std::vector<query> queries;
};

const uint64_t max = 18446744073709551615u;   // 2^64 - 1

TEST(TempoMap, Times)
{
    const tempo_case cases[] = {
        {"no Set Tempo: 500000 per quarter", 1, 480, {}, {{0, 1920}}, 2000000,
         // 1920 x 500000 / 480, not the listing's 1920 x 1041
         {{0, 480, 500000}, {0, 1, 1041}}},
        {"3 ticks at 7 per quarter, rounded once", 0, 7, {}, {{0, 3}}, 214285,
         // floor(3 x 500000 / 7); 3 x floor(500000 / 7) would be 214284
         {{0, 1, 71428}, {0, 2, 142857}, {0, 3, 214285}}},
        {"a tempo change in the middle", 0, 480, {{480, 0, 250000}}, {{0, 960}}, 750000,
         // 480 x 500000 / 480 + 480 x 250000 / 480
         {{0, 480, 500000}, {0, 720, 625000}}},
        {"format 1: a tempo of track 1 times track 0 too", 1, 480, {{480, 1, 250000}},
         {{0, 960}, {1, 480}}, 750000,
         {{0, 960, 750000}, {1, 480, 500000}}},
        {"format 1: same tick in two tracks, the later one holds", 1, 480,
         {{480, 0, 1000000}, {480, 1, 250000}}, {{0, 960}, {1, 0}}, 750000,
         // 480 ticks at 500000, then 480 at 250000: the 1000000 lasts 0 ticks
         {{0, 480, 500000}, {1, 960, 750000}}},
        {"format 0: same tick twice in one track, the later one holds", 0, 96,
         {{0, 0, 1000000}, {0, 0, 100000}}, {{0, 96}}, 100000,
         {{0, 48, 50000}}},
        {"format 1: tempos of later tracks fall between earlier ones", 1, 480,
         {{960, 0, 250000}, {480, 1, 1000000}}, {{0, 1440}, {1, 480}}, 1750000,
         // 480 at 500000 + 480 at 1000000 + 480 at 250000
         {{0, 960, 1500000}, {1, 480, 500000}, {0, 1200, 1625000}}},
        {"format 1: the latest end, not the last track", 1, 480, {},
         {{0, 960}, {1, 4800}, {2, 480}}, 5000000, {}},
        {"format 2: each track by its own tempos, times summed", 2, 480,
         {{0, 0, 250000}, {0, 1, 1000000}}, {{0, 480}, {1, 480}, {2, 480}}, 1750000,
         // track 0 at 250000, track 1 at 1000000, track 2 at 500000
         {{0, 480, 250000}, {1, 480, 1000000}, {2, 480, 500000}}},
        {"format 2: a track's tempo holds from its own tick", 2, 480,
         {{480, 1, 250000}}, {{0, 960}, {1, 960}}, 1750000,
         // track 0: 960 at 500000; track 1: 480 at 500000 + 480 at 250000
         {{0, 960, 1000000}, {1, 960, 750000}}},
        {"tempo 0 stops the clock", 1, 480, {{480, 0, 0}}, {{0, 4800}}, 500000,
         {{0, 4800, 500000}}},
        {"SMPTE 25 x 40: 1000 ticks a second, Set Tempo does not count", 1, 0xE728,
         {{0, 0, 1000000}}, {{0, 1000}}, 1000000,
         {{0, 1, 1000}, {0, 1500, 1500000}}},
        {"SMPTE 29 x 100: 30000/1001 frames a second", 1, 0xE364, {}, {{0, 30000}}, 10010000,
         // 2997 x 1001 x 10^6 / (30000 x 100) = 999999
         {{0, 2997, 999999}, {0, 3, 1001}}},
        {"SMPTE 30 x 80", 0, 0xE250, {}, {{0, 2400}}, 1000000, {{0, 1, 416}}},
        {"SMPTE 0x80: 128 frames", 0, 0x8001, {}, {{0, 128}}, 1000000, {{0, 1, 7812}}},
        {"SMPTE, format 2: tracks summed", 2, 0xE728, {}, {{0, 1000}, {1, 500}}, 1500000, {}},
        {"no tracks", 1, 480, {}, {}, 0, {}},
        {"products beyond 2^64 kept in 128 bits", 0, 32767, {{0, 0, 65536}},
         {{0, 1152921504606846976u}}, 2305913380105420802u,
         // floor(2^60 x 65536 / 32767)
         {}},
        {"beyond 2^64 - 1: saturates", 0, 1, {{0, 0, 0xFFFFFF}}, {{0, max}}, max,
         {{0, max, max}, {0, 1099511627776u, 18446742974197923840u}}},   // 2^40 x (2^24 - 1)
        {"format 2: two tracks of more than 2^63 us: the sum saturates", 2, 0xE728, {},
         // SMPTE 1000 ticks a second: a tick is 1000 us
         {{0, 9223372036854776u}, {1, 9223372036854776u}}, max, {}},
    };
    for (const tempo_case &c : cases) {
        tempo_map map;
        build_tempo_map(map, c.format, c.division, c.tempos);
        ASSERT_TRUE(has_times(map)) << c.what;
        EXPECT_EQ(file_duration(map, c.tracks), c.duration) << c.what;
        // Each query alone, then all of them in turn from one cursor, which
        // some of them send back to an earlier tick or another track.
        tempo_cursor cursor;
        for (const query &q : c.queries) {
            EXPECT_EQ(time_at(map, q.track, q.tick), q.time)
                << c.what << ": track " << q.track << " tick " << q.tick;
            EXPECT_EQ(time_at(map, cursor, q.track, q.tick), q.time)
                << c.what << ": from the cursor, track " << q.track << " tick " << q.tick;
        }
    }
}

// The time at a tick worked out the long way: every tick of the track
// from 0, each at the tempo that holds there (the last change at or
// before it), summed, then divided once.
uint64_t time_by_steps(const std::vector<tempo_change> &tempos, bool per_track, int32_t track,
                       uint64_t tick, uint64_t ticks_per_quarter)
{
    uint128 sum = 0;
    for (uint64_t t = 0; t < tick; ++t) {
        uint32_t rate = smf::default_tempo_usec;
        uint64_t from = 0;
        for (const tempo_change &c : tempos) {
            if ((per_track && c.track != track) || c.tick > t || c.tick < from) continue;
            from = c.tick;
            rate = c.usec_per_quarter;
        }
        sum += rate;
    }
    return uint64_t(sum / ticks_per_quarter);
}

// A long map, asked in the order a record asks (each track's events in
// order of tick, track after track) and in a scrambled order, from one
// cursor: every time is the one worked out tick by tick.
TEST(TempoMap, CursorOverALongMap)
{
    for (uint16_t format : {uint16_t(1), uint16_t(2)}) {
        std::vector<tempo_change> tempos;
        uint32_t seed = 7;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int32_t track = 0; track < 3; ++track)
            for (uint64_t tick = 0; tick < 300; tick += 1 + next() % 23)
                tempos.push_back({tick, track, 100000 + next() % 900000});
        tempo_map map;
        build_tempo_map(map, format, 96, tempos);
        std::vector<query> in_order;
        for (int32_t track = 0; track < 3; ++track)
            for (uint64_t tick = 0; tick < 350; tick += next() % 9)
                in_order.push_back({track, tick, 0});
        std::vector<query> scrambled = in_order;
        for (size_t i = scrambled.size(); i > 1; --i) std::swap(scrambled[i - 1], scrambled[next() % i]);
        for (const std::vector<query> *queries : {&in_order, &scrambled}) {
            tempo_cursor cursor;
            for (const query &q : *queries)
                ASSERT_EQ(time_at(map, cursor, q.track, q.tick),
                          time_by_steps(tempos, format == 2, q.track, q.tick, 96))
                    << "format " << format << ", track " << q.track << ", tick " << q.tick
                    << (queries == &in_order ? ", in order" : ", scrambled");
        }
    }
}

// Many tracks set the tempo at one tick, after a later tick of the first
// track: the sort must keep file order, and the last one holds.
TEST(TempoMap, ManyTempoChangesAtOneTick)
{
    std::vector<tempo_change> tempos = {{1920, 0, 1000000}};
    for (int32_t t = 1; t <= 40; ++t) tempos.push_back({480, t, uint32_t(10000 * t)});
    tempo_map map;
    build_tempo_map(map, 1, 480, tempos);
    // 480 ticks at 500000, then 480 at track 40's 400000
    EXPECT_EQ(time_at(map, 0, 960), 900000u);
    // then to tick 1920 at 400000, then 480 at 1000000
    EXPECT_EQ(file_duration(map, {{0, 2400}}), 2700000u);
}

// A time base of zero gives no times at all.
TEST(TempoMap, ZeroTimeBase)
{
    const uint16_t divisions[] = {0x0000, 0xE700, 0xE300, 0x8000};
    for (uint16_t d : divisions) {
        tempo_map map;
        build_tempo_map(map, 1, d, {{0, 0, 250000}});
        EXPECT_FALSE(has_times(map)) << "division " << d;
        EXPECT_EQ(time_at(map, 0, 1000), 0u) << "division " << d;
    }
}

// A map built again for another file keeps nothing of the one before.
TEST(TempoMap, RebuiltForTheNextFile)
{
    tempo_map map;
    build_tempo_map(map, 2, 0xE728, {});
    build_tempo_map(map, 1, 480, {{480, 3, 250000}});
    EXPECT_TRUE(has_times(map));
    EXPECT_EQ(time_at(map, 0, 960), 750000u);   // one map for all tracks again
    build_tempo_map(map, 1, 480, {});
    EXPECT_EQ(time_at(map, 0, 960), 1000000u);  // the tempo of the file before is gone
    clear_tempo_map(map);
    EXPECT_FALSE(has_times(map));               // a file without a header
    EXPECT_EQ(file_duration(map, {{0, 960}}), 0u);
}

} // namespace
