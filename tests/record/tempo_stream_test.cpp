// The tempo map read from the record's store of Set Tempo events, as a
// file with more of them than memory may hold is timed: every time, asked
// for in any order, is the time the map held in memory gives, and the
// record made that way is byte for byte the one made with the map held.
#include "record/feed_events.h"
#include "record/record_sink.h"
#include "record/tempo_map.h"
#include "record/tempo_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct stream_case {
    const char *what;
    uint16_t format;
    uint16_t division;
    std::vector<tempo_change> tempos;   // in file order, which is the map's
    std::vector<track_length> tracks;
};

// count changes over `tracks` tracks (one for formats 0 and 1), every few
// ticks, several at one tick now and then, rates from the seed.
std::vector<tempo_change> many_tempos(size_t count, int32_t tracks, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<tempo_change> out;
    for (int32_t t = 0; t < tracks; ++t) {
        uint64_t tick = gen() % 3;
        for (size_t i = 0; i < count / size_t(tracks); ++i) {
            out.push_back({tick, t, 1 + uint32_t(gen() % 16777215)});
            tick += gen() % 4;   // 0: two at one tick, the later holds
        }
    }
    return out;
}

// A store of the changes small enough in memory that most of it is in its
// temporary file.
void fill_store(event_store &store, const std::vector<tempo_change> &tempos)
{
    set_store_budget(store, 40);   // two entries and a part of one: entries stay whole
    for (const tempo_change &c : tempos) ASSERT_TRUE(store_tempo(store, c));
    if (tempos.size() > 2) {
        ASSERT_NE(store.entries.spill, nullptr);
    }
}

// Queries as a record asks them, track after track in order of tick, then
// again from the start (the programs after the texts), with jumps back.
std::vector<std::pair<int32_t, uint64_t>> queries_for(const stream_case &c, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<std::pair<int32_t, uint64_t>> q;
    uint64_t last = c.tempos.empty() ? 100 : c.tempos.back().tick + 50;
    for (int pass = 0; pass < 2; ++pass)
        for (const track_length &t : c.tracks)
            for (uint64_t tick = 0; tick < last; tick += 1 + gen() % 97) q.push_back({t.track, tick});
    for (int i = 0; i < 300; ++i) q.push_back({c.tracks[gen() % c.tracks.size()].track, gen() % last});
    return q;
}

TEST(TempoStream, TimesAreThoseOfTheHeldMap)
{
    const stream_case cases[] = {
        {"format 0, one track of tempos", 0, 96, many_tempos(20000, 1, 1), {{0, 40000}}},
        {"format 1, tempos in the first track, three tracks timed", 1, 480,
         many_tempos(9000, 1, 2), {{0, 5}, {1, 30000}, {2, 12000}}},
        {"format 2, each track its own tempos", 2, 96, many_tempos(12000, 3, 3),
         {{0, 9000}, {1, 20000}, {2, 100}}},
        {"format 2, a track without tempos", 2, 96, many_tempos(5000, 1, 4),
         {{0, 4000}, {1, 4000}}},
        {"a time base of zero", 1, 0, many_tempos(100, 1, 5), {{0, 50}}},
        {"no tempo at all", 0, 96, {}, {{0, 960}}},
        {"times past 2^64", 0, 1, {{0, 0, 16777215}, {1, 0, 16777215}}, {{0, 18446744073709551615u}}},
    };
    unsigned seed = 10;
    for (const stream_case &c : cases) {
        tempo_map held;
        build_tempo_map(held, c.format, c.division, c.tempos);
        event_store store;
        fill_store(store, c.tempos);
        tempo_map map;
        const bool points = begin_tempo_map(map, c.format, c.division);
        tempo_stream s;
        if (points) start_tempo_stream(s, map, store, c.tempos.size());
        tempo_cursor cursor;
        for (const auto &q : queries_for(c, seed++)) {
            uint64_t expected = time_at(held, cursor, q.first, q.second);
            uint64_t got = points ? stream_time_at(map, s, q.first, q.second)
                                  : time_at(map, q.first, q.second);
            ASSERT_EQ(got, expected) << c.what << ": track " << q.first << ", tick " << q.second;
        }
        if (points) {
            EXPECT_EQ(stream_duration(map, s, c.tracks), file_duration(held, c.tracks)) << c.what;
            EXPECT_EQ(s.error, 0) << c.what;
            EXPECT_LE(s.checkpoints.size(), most_checkpoints) << c.what;
        }
    }
}

// The store cannot be read back: the stream says so rather than making
// times up.
TEST(TempoStream, AStoreThatCannotBeReadBack)
{
    const std::vector<tempo_change> tempos = many_tempos(4000, 1, 7);
    event_store store;
    fill_store(store, tempos);
    ASSERT_EQ(std::fflush(store.entries.spill), 0);
    ASSERT_EQ(ftruncate(fileno(store.entries.spill), 160), 0);
    tempo_map map;
    ASSERT_TRUE(begin_tempo_map(map, 0, 96));
    tempo_stream s;
    start_tempo_stream(s, map, store, tempos.size());
    stream_time_at(map, s, 0, tempos.back().tick);
    EXPECT_EQ(s.error, EIO);
}

std::string record_with_tempos(const std::vector<tempo_change> &tempos, uint16_t format,
                               size_t budget)
{
    record_sink sink;
    reset_record_sink(sink);
    set_pending_budget(sink, budget * 4);
    feed::header(sink, format, 2, 96);
    for (const tempo_change &c : tempos) feed::tempo(sink, c.track, c.tick, c.usec_per_quarter);
    for (int i = 0; i < 50; ++i) feed::text(sink, 1, uint64_t(i) * 997, 1, "t");
    for (int i = 0; i < 50; ++i) feed::program(sink, 0, uint64_t(i) * 1009, 1, 5);
    feed::track_end(sink, 0, 60000);
    feed::track_end(sink, 1, 50000);
    return feed::record_line(feed::summary("t.mid", 1, true, nullptr, "0:00"), sink);
}

// Past its budget the store is read as the record is made, and the record
// is the one that the map held in memory makes; tempos out of the map's
// order are held as before.
TEST(TempoStream, ARecordOfManyTemposIsTheSame)
{
    struct record_case {
        const char *what;
        uint16_t format;
        std::vector<tempo_change> tempos;
    };
    std::vector<tempo_change> two_tracks = many_tempos(3000, 2, 9);
    const record_case cases[] = {
        {"in order, format 1", 1, many_tempos(6000, 1, 8)},
        {"in order, format 2", 2, two_tracks},
        {"out of order: tempos in two tracks of a format 1 file", 1, two_tracks},
    };
    for (const record_case &c : cases) {
        const std::string held = record_with_tempos(c.tempos, c.format, 1 << 24);
        const std::string streamed = record_with_tempos(c.tempos, c.format, 64);
        ASSERT_FALSE(held.empty()) << c.what;
        EXPECT_TRUE(held == streamed) << c.what << "\n" << held.substr(0, 300) << "\n"
                                      << streamed.substr(0, 300);
    }
}

} // namespace
