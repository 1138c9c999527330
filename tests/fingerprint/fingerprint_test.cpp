// The arithmetic of the note fingerprint: the time bases of header words,
// onsets in lowest terms against a slow reference (Euclid's gcd in 128
// bits) over tables of time bases and ticks, the SplitMix64 finaliser
// against its published values, the note keys and the hex text.
#include "fingerprint/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using u128 = fingerprint_u128;

struct base_case {
    uint16_t division;
    bool usable;
    uint64_t denominator;
    uint32_t scale;
};

const base_case bases[] = {
    {96, true, 96, 1},
    {480, true, 480, 1},
    {384, true, 384, 1},
    {960, true, 960, 1},
    {1, true, 1, 1},
    {7, true, 7, 1},
    {30030, true, 30030, 1},        // 2 x 3 x 5 x 7 x 11 x 13
    {16384, true, 16384, 1},        // 2^14
    {32749, true, 32749, 1},        // a prime
    {19683, true, 19683, 1},        // 3^9
    {32767, true, 32767, 1},        // 7 x 31 x 151
    {0x7FFF, true, 32767, 1},
    {0, false, 0, 0},               // a time base of zero
    {0xE804, true, 24 * 4, 1},      // 24 frames, 4 ticks each
    {0xE728, true, 25 * 40, 1},     // 25 frames, 40 ticks
    {0xE250, true, 30 * 80, 1},     // 30 frames, 80 ticks
    {0xE350, true, 30000 * 80, 1001},    // 29 frames: 30000/1001 a second
    {0xE307, true, 30000 * 7, 1001},     // 7 divides 1001 too
    {0xE3E7, true, 30000 * 231, 1001},   // 231 = 3 x 7 x 11
    {0xE3FF, true, 30000 * 255, 1001},
    {0xE301, true, 30000, 1001},
    {0x80FF, true, 128 * 255, 1},   // the largest SMPTE rate
    {0xFF01, true, 1, 1},           // 1 frame of 1 tick
    {0xE700, false, 0, 0},          // SMPTE with 0 ticks per frame
    {0xE300, false, 0, 0},
};

TEST(Fingerprint, TimeBasesOfHeaderWords)
{
    for (const base_case &c : bases) {
        SCOPED_TRACE(testing::Message() << "division 0x" << std::hex << c.division);
        onset_base base;
        ASSERT_EQ(make_onset_base(base, c.division), c.usable);
        if (!c.usable) continue;
        EXPECT_EQ(base.denominator, c.denominator);
        EXPECT_EQ(base.scale, c.scale);
    }
}

u128 gcd(u128 a, u128 b)
{
    while (b != 0) {
        u128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The onset as the definition has it: tick x scale over the denominator,
// both divided by their greatest common divisor, the numerator then taken
// modulo 2^64.
onset reference_onset(uint64_t denominator, uint32_t scale, uint64_t tick)
{
    u128 n = u128(tick) * scale;
    u128 g = gcd(n, denominator);
    return {static_cast<uint64_t>(n / g), static_cast<uint64_t>(denominator / g)};
}

std::vector<uint64_t> ticks_for(uint64_t denominator)
{
    std::vector<uint64_t> ticks = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17,
                                   25, 49, 77, 91, 120, 143, 1001, 1024, 3003, 65536,
                                   UINT64_MAX, UINT64_MAX - 1, uint64_t(1) << 63,
                                   (uint64_t(1) << 63) + 1, UINT64_MAX / 3 * 3,
                                   UINT64_MAX / 1001 * 1001, 12157665459056928801u};   // 3^40
    // Multiples and powers of the time base and of its parts, so that
    // every prime is divided out of the tick as often as it can be, and
    // more often than the time base holds it.
    uint64_t power = 1;
    for (int k = 1; k <= 4; ++k) {
        power *= denominator;
        for (uint64_t m : {uint64_t(1), uint64_t(2), uint64_t(3), uint64_t(7), uint64_t(1001)})
            ticks.push_back(power * m);
        ticks.push_back(power / 2);
        ticks.push_back(power / 3);
        ticks.push_back(power - 1);
        ticks.push_back(power + 1);
    }
    for (uint64_t d = 1; d <= denominator && d < 5000; d += (d < 64 ? 1 : d / 8)) {
        if (denominator % d) continue;
        for (uint64_t m = 1; m < 40; ++m) ticks.push_back(d * m);
    }
    // Ticks of every size from a fixed linear congruential sequence.
    uint64_t x = 0x243F6A8885A308D3u;
    for (int i = 0; i < 3000; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        uint64_t tick = x >> (i % 64);
        ticks.push_back(tick);
        ticks.push_back(tick * denominator);
    }
    return ticks;
}

TEST(Fingerprint, OnsetsInLowestTermsLikeTheReference)
{
    for (const base_case &c : bases) {
        if (!c.usable) continue;
        onset_base base;
        ASSERT_TRUE(make_onset_base(base, c.division));
        // The index of the factor taken out names the denominator: one
        // index, one denominator, each below the count of divisors.
        std::vector<uint64_t> denominator_of(base.divisors, 0);
        for (uint64_t tick : ticks_for(c.denominator)) {
            uint32_t divisor = UINT32_MAX;
            onset got = reduce_onset(base, tick, divisor);
            onset want = reference_onset(c.denominator, c.scale, tick);
            ASSERT_LT(divisor, base.divisors) << "tick " << tick;
            uint64_t &named = denominator_of[divisor];
            if (named == 0) named = got.denominator;
            ASSERT_EQ(named, got.denominator) << "division 0x" << std::hex << c.division
                                              << std::dec << ", tick " << tick;
            if (got.numerator != want.numerator || got.denominator != want.denominator) {
                ADD_FAILURE() << "division 0x" << std::hex << c.division << std::dec << ", tick "
                              << tick << ": " << got.numerator << "/" << got.denominator
                              << ", want " << want.numerator << "/" << want.denominator;
                break;
            }
        }
    }
}

TEST(Fingerprint, EveryTimeBaseWordFitsTheTableOfDivisors)
{
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        onset_base base;
        if (!make_onset_base(base, static_cast<uint16_t>(word))) continue;
        uint32_t count = 0;
        for (uint64_t d = 1; d * d <= base.denominator; ++d)
            if (base.denominator % d == 0) count += d * d == base.denominator ? 1 : 2;
        ASSERT_EQ(base.divisors, count) << "division 0x" << std::hex << word;
        ASSERT_LE(base.divisors, divisor_max) << "division 0x" << std::hex << word;
    }
}

TEST(Fingerprint, OnsetsOfTheSameMomentAgreeAcrossTimeBases)
{
    struct moment {
        uint16_t division;
        uint64_t tick;
    };
    // Each row: the same time written in several time bases.
    const std::vector<std::vector<moment>> rows = {
        {{96, 48}, {480, 240}, {384, 192}, {2, 1}},      // half a quarter
        {{96, 144}, {480, 720}, {960, 1440}, {2, 3}},    // a quarter and a half
        {{0xE728, 1000}, {0xE250, 2400}, {0xE804, 96}},  // one second
        {{0xE350, 80 * 30}, {0xE301, 30}},               // 30 frames at 29.97: 1001/1000 s
    };
    for (const auto &row : rows) {
        onset_base base;
        ASSERT_TRUE(make_onset_base(base, row[0].division));
        onset first = reduce_onset(base, row[0].tick);
        for (size_t i = 1; i < row.size(); ++i) {
            ASSERT_TRUE(make_onset_base(base, row[i].division));
            onset other = reduce_onset(base, row[i].tick);
            EXPECT_EQ(other.numerator, first.numerator) << "division " << row[i].division;
            EXPECT_EQ(other.denominator, first.denominator) << "division " << row[i].division;
        }
    }
}

// The sum a file's notes make, note by note, against the hashes of the
// reference's onsets: the steps kept per divisor change nothing.
TEST(Fingerprint, SumOfTheNotesHashes)
{
    for (const base_case &c : bases) {
        if (!c.usable) continue;
        for (uint16_t format : {uint16_t(1), uint16_t(2)}) {
            note_fingerprint f;
            start_fingerprint(f, format, c.division);
            ASSERT_TRUE(f.usable);
            uint64_t sum = 0, count = 0;
            std::vector<uint64_t> ticks = ticks_for(c.denominator);
            for (size_t i = 0; i < ticks.size(); ++i) {
                const int32_t track = int32_t(i % 3);
                const uint8_t channel = uint8_t(1 + i % 16), pitch = uint8_t(i % 128);
                const uint8_t velocity = uint8_t(i % 5 == 0 ? 0 : 1 + i % 127);
                add_note(f, track, ticks[i], channel, pitch, velocity);
                if (velocity == 0) continue;
                sum += note_hash(reference_onset(c.denominator, c.scale, ticks[i]),
                                 note_key(format == 2, track, channel, pitch));
                ++count;
            }
            uint64_t value = 0;
            ASSERT_TRUE(fingerprint_of(f, value));
            EXPECT_EQ(value, sum) << "division 0x" << std::hex << c.division;
            EXPECT_EQ(f.notes, count);
        }
    }
    note_fingerprint none;
    start_fingerprint(none, 0, 0);   // a time base of zero
    add_note(none, 0, 96, 1, 60, 100);
    uint64_t value;
    EXPECT_FALSE(fingerprint_of(none, value));
    start_fingerprint(none, 0, 96);  // no note
    add_note(none, 0, 96, 1, 60, 0);
    EXPECT_FALSE(fingerprint_of(none, value));
}

TEST(Fingerprint, SplitMix64FinaliserGivesThePublishedSequence)
{
    // The generator seeded with 0 returns m(0), m(g), m(2g), ... for the
    // golden-ratio step g that the finaliser adds first.
    const uint64_t expected[] = {0xe220a8397b1dcdafu, 0x6e789e6aa1b965f4u,
                                 0x06c45d188009454fu, 0xf88bb8a8724c81ecu};
    uint64_t state = 0;
    for (uint64_t e : expected) {
        EXPECT_EQ(splitmix64(state), e);
        state += 0x9E3779B97F4A7C15u;
    }
}

TEST(Fingerprint, NoteKeys)
{
    struct key_case {
        bool separate_tracks;
        int32_t track;
        uint8_t channel;
        uint8_t pitch;
        uint64_t key;
    };
    const key_case cases[] = {
        {false, 0, 1, 60, 60},
        {false, 5, 3, 60, 60},        // the track does not count
        {false, 0, 5, 60, 60},        // nor the channel of a pitched note
        {false, 0, 10, 36, 128 + 36}, // the drum channel does
        {false, 0, 16, 127, 127},
        {false, 0, 10, 0, 128},
        {true, 0, 1, 60, 256 + 60},   // format 2: the track counts
        {true, 1, 1, 60, 512 + 60},
        {true, 2, 10, 36, 768 + 128 + 36},
        {true, 32766, 1, 0, 32767u * 256},
    };
    for (const key_case &c : cases)
        EXPECT_EQ(note_key(c.separate_tracks, c.track, c.channel, c.pitch), c.key)
            << c.separate_tracks << " track " << c.track << " channel " << int(c.channel)
            << " pitch " << int(c.pitch);
}

TEST(Fingerprint, HexText)
{
    const std::pair<uint64_t, const char *> cases[] = {
        {0, "0000000000000000"},
        {1, "0000000000000001"},
        {0xABCDEF, "0000000000abcdef"},
        {0x0123456789ABCDEFu, "0123456789abcdef"},
        {UINT64_MAX, "ffffffffffffffff"},
    };
    for (const auto &c : cases) {
        char text[fingerprint_text_size];
        fingerprint_text(c.first, text);
        EXPECT_EQ(std::string(text), c.second);
    }
}

} // namespace
