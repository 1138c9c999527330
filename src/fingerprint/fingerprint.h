// The note fingerprint: a hash of the notes of a file that does not change
// with its time base, tempo, track split, velocities, texts or metadata.
//
// Every note-on with a velocity above 0 counts, at its onset: its tick from
// the start of its track over the time base (ticks per quarter note, or
// F x T ticks per second for an SMPTE time base, where 29 frames mean
// 30000/1001), as a fraction N/D in lowest terms. Its key is the pitch,
// with 128 added on the drum channel (10) and, in a format 2 file, whose
// tracks are separate sequences, (track + 1) x 256. Its hash is
// m(m(m(D) xor N) xor K), where m is the SplitMix64 finaliser, and the
// fingerprint is the sum of the hashes modulo 2^64, so the order of the
// notes does not matter and a note struck twice counts twice.
//
// How an onset is reduced without a division: the common factor of a tick
// and the time base is a divisor of the time base, and the time base has
// few prime factors, found once per file. The factor's power of 2 comes
// from the tick's trailing zeros; for each power p^j of an odd prime of
// the time base, whether it divides the tick is one multiplication by the
// inverse of p^j modulo 2^64 (x is a multiple of an odd q exactly when
// x times the inverse of q is at most (2^64 - 1) / q). The tests do not
// depend on each other, nor branch on the tick, whose divisibility by 3 is
// anyone's guess. Together they name the divisor (its index: its
// exponents in mixed radix), and what depends on the divisor alone, the
// inverse that divides the tick by it and the first step of the hash, is
// worked out once per divisor met.
#ifndef QUIVERN_FINGERPRINT_FINGERPRINT_H
#define QUIVERN_FINGERPRINT_FINGERPRINT_H

#include <cstddef>
#include <cstdint>

__extension__ typedef unsigned __int128 fingerprint_u128;

// The SplitMix64 finaliser.
inline uint64_t splitmix64(uint64_t x)
{
    uint64_t z = x + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// An odd prime factor of the time base.
struct odd_factor {
    uint64_t prime;
    uint32_t exponent;           // of the prime in the time base
    uint32_t stride;             // of its exponent in a divisor's index
    fingerprint_u128 inverse_wide;   // of the prime modulo 2^128
    fingerprint_u128 limit_wide;     // (2^128 - 1) / prime
};

// p^j, for j from 1 to the exponent of an odd prime p of the time base.
struct power_test {
    uint64_t inverse;            // of p^j modulo 2^64
    uint64_t limit;              // (2^64 - 1) / p^j
    uint32_t stride;             // of p's exponent in a divisor's index
};

// The most divisors a time base has (6,930,000, for 29 frames of 231
// ticks, has 300), and the most powers of odd primes (3^14 is below 2^23).
constexpr uint32_t divisor_max = 320;
constexpr uint32_t power_max = 16;

// A file's time base as onsets are reduced over it, worked out once per
// file.
struct onset_base {
    uint64_t denominator;        // ticks per quarter, F x T, or 30000 x T for 29 frames
    uint32_t scale;              // every tick is multiplied by it: 1, or 1001 for 29 frames
    uint32_t twos;               // the exponent of 2 in the denominator
    uint32_t odd_count;
    uint32_t power_count;
    uint32_t divisors;           // how many the denominator has
    odd_factor odd[8];           // a time base has at most 7 odd prime factors
    power_test powers[power_max];
};

// An onset in lowest terms, each part modulo 2^64.
struct onset {
    uint64_t numerator;
    uint64_t denominator;
};

// The base of a header's time base word; false for a time base of zero,
// which gives no fingerprint.
bool make_onset_base(onset_base &base, uint16_t division);

// The index (0 to divisors - 1) of the common factor of an unscaled tick
// and the denominator; twos receives that factor's power of 2. A tick of
// 0 is a multiple of everything: its factor is the whole denominator.
inline uint32_t divisor_index(const onset_base &base, uint64_t tick, uint32_t &twos)
{
    uint32_t k = static_cast<uint32_t>(__builtin_ctzll(tick | uint64_t(1) << 63));
    twos = k < base.twos ? k : base.twos;
    uint32_t index = twos;
    for (uint32_t i = 0; i < base.power_count; ++i) {
        const power_test &t = base.powers[i];
        index += t.stride & (0u - static_cast<uint32_t>(tick * t.inverse <= t.limit));
    }
    return index;
}

// The odd part of the divisor of an index, and the inverse of that part
// modulo 2^64.
uint64_t divisor_odd_part(const onset_base &base, uint32_t index);
uint64_t odd_inverse(uint64_t odd);

// The onset of a tick; divisor receives the index of the common factor
// taken out, which names the denominator.
onset reduce_onset(const onset_base &base, uint64_t tick, uint32_t &divisor);

inline onset reduce_onset(const onset_base &base, uint64_t tick)
{
    uint32_t divisor;
    return reduce_onset(base, tick, divisor);
}

inline uint64_t note_key(bool separate_tracks, int32_t track, uint8_t channel, uint8_t pitch)
{
    uint64_t key = (channel == 10 ? 128u : 0u) + pitch;
    if (separate_tracks) key += (static_cast<uint64_t>(static_cast<uint32_t>(track)) + 1) * 256;
    return key;
}

inline uint64_t note_hash(onset at, uint64_t key)
{
    return splitmix64(splitmix64(splitmix64(at.denominator) ^ at.numerator) ^ key);
}

// What a divisor of the time base gives every note whose onset it
// reduces: the inverse that divides the tick by its odd part, and
// m(D) of the denominator left. inverse 0 (no inverse is even): not yet
// worked out.
struct divisor_step {
    uint64_t inverse;
    uint64_t mixed;
};

// The sum of a file's note hashes, made as its note-ons come.
struct note_fingerprint {
    onset_base base;
    uint64_t sum;
    uint64_t notes;              // note-ons with a velocity above 0
    bool usable;                 // the header was accepted, its time base not zero
    bool separate_tracks;        // format 2
    divisor_step steps[divisor_max];
};

// Before a file's scan: no fingerprint until a header is accepted.
inline void clear_fingerprint(note_fingerprint &f)
{
    f.sum = 0;
    f.notes = 0;
    f.usable = false;
}

// At the accepted header.
void start_fingerprint(note_fingerprint &f, uint16_t format, uint16_t division);

// The step of a divisor met for the first time, and the hash of a note of
// a time base of 29 frames, whose ticks are scaled in 128 bits.
void make_step(note_fingerprint &f, uint32_t index);
uint64_t scaled_note_hash(note_fingerprint &f, uint64_t tick, uint64_t key);

inline void add_note(note_fingerprint &f, int32_t track, uint64_t tick, uint8_t channel,
                     uint8_t pitch, uint8_t velocity)
{
    if (velocity == 0 || !f.usable) return;
    uint64_t key = note_key(f.separate_tracks, track, channel, pitch);
    if (f.base.scale != 1) {
        f.sum += scaled_note_hash(f, tick, key);
    } else {
        uint32_t twos;
        uint32_t index = divisor_index(f.base, tick, twos);
        divisor_step &step = f.steps[index];
        if (step.inverse == 0) make_step(f, index);
        uint64_t numerator = (tick >> twos) * step.inverse;
        f.sum += splitmix64(splitmix64(step.mixed ^ numerator) ^ key);
    }
    ++f.notes;
}

// The fingerprint, when the file has one: an accepted header, a time base
// that is not zero and at least one note.
inline bool fingerprint_of(const note_fingerprint &f, uint64_t &value)
{
    value = f.sum;
    return f.usable && f.notes > 0;
}

// 16 lower-case hex digits and a terminating zero.
constexpr size_t fingerprint_text_size = 17;
void fingerprint_text(uint64_t fingerprint, char out[fingerprint_text_size]);

#endif
