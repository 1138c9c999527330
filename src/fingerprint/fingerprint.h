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

// An odd prime factor of the time base, with what tests and performs an
// exact division by it without dividing: for odd p, x is a multiple of p
// exactly when x times the inverse of p modulo 2^w is at most
// (2^w - 1) / p, and that product is then x / p.
struct odd_factor {
    uint64_t inverse;
    uint64_t limit;
    fingerprint_u128 inverse_wide;
    fingerprint_u128 limit_wide;
    uint32_t exponent;           // of the prime in the time base
};

// A file's time base as onsets are reduced over it, worked out once per
// file, so that a note costs no division.
struct onset_base {
    uint64_t denominator;        // ticks per quarter, F x T, or 30000 x T for 29 frames
    uint32_t scale;              // every tick is multiplied by it: 1, or 1001 for 29 frames
    uint32_t twos;               // the exponent of 2 in the denominator
    uint32_t odd_count;
    odd_factor odd[8];           // a time base has at most 7 odd prime factors
};

// An onset in lowest terms, each part modulo 2^64.
struct onset {
    uint64_t numerator;
    uint64_t denominator;
};

// The base of a header's time base word; false for a time base of zero,
// which gives no fingerprint.
bool make_onset_base(onset_base &base, uint16_t division);

// The onset of a tick scaled by 1001, in 128 bits.
onset reduce_scaled_onset(const onset_base &base, uint64_t tick);

// The onset of a tick: its factors of 2 are shifted out, and each odd
// prime of the time base is divided out of both parts as often as it goes
// into the tick, by multiplications.
inline onset reduce_onset(const onset_base &base, uint64_t tick)
{
    if (tick == 0) return {0, 1};
    if (base.scale != 1) return reduce_scaled_onset(base, tick);
    uint64_t d = base.denominator;
    uint32_t k = static_cast<uint32_t>(__builtin_ctzll(tick));
    if (k > base.twos) k = base.twos;
    tick >>= k;
    d >>= k;
    for (uint32_t i = 0; i < base.odd_count; ++i) {
        const odd_factor &f = base.odd[i];
        for (uint32_t e = f.exponent; e > 0; --e) {
            uint64_t q = tick * f.inverse;
            if (q > f.limit) break;
            tick = q;
            d *= f.inverse;
        }
    }
    return {tick, d};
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

// The sum of a file's note hashes, made as its note-ons come.
struct note_fingerprint {
    onset_base base;
    uint64_t sum;
    uint64_t notes;              // note-ons with a velocity above 0
    bool usable;                 // the header was accepted, its time base not zero
    bool separate_tracks;        // format 2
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

inline void add_note(note_fingerprint &f, int32_t track, uint64_t tick, uint8_t channel,
                     uint8_t pitch, uint8_t velocity)
{
    if (velocity == 0 || !f.usable) return;
    f.sum += note_hash(reduce_onset(f.base, tick), note_key(f.separate_tracks, track, channel, pitch));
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
