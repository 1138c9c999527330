/*
 * Reduces note onsets to lowest terms and supplies the steps from which their hashes are made.
 * start_fingerprint must come before any note: it factors the time base and empties the table of
 * steps, which make_step fills as each divisor is first met. A divisor is named by one index, its
 * exponents in mixed radix, and the code that makes an index and the code that takes it apart must
 * agree on that layout.
 */
#include "fingerprint/fingerprint.h"

#include <algorithm>

namespace {

using u128 = fingerprint_u128;

// The inverse of an odd number modulo 2^128 by Newton's iteration: p is its
// own inverse modulo 8, and each step doubles the bits that are right.
u128 wide_inverse(uint64_t p)
{
    // The right bits go 3, 6, 12, 24, 48, 96, 192, so six steps cover 128.
    u128 inverse = p;
    for (int i = 0; i < 6; ++i) inverse *= 2 - p * inverse;
    return inverse;
}

void add_odd_factor(onset_base &base, uint64_t prime, uint32_t exponent)
{
    odd_factor &f = base.odd[base.odd_count++];
    f.prime = prime;
    f.exponent = exponent;
    // The stride is the number of divisors before this prime joins, so it is read before divisors
    // grows below. For 480 = 2^5 x 3 x 5, 3 gets stride 6, 5 gets 12 and divisors ends at 24.
    f.stride = base.divisors;
    f.inverse_wide = wide_inverse(prime);
    f.limit_wide = ~u128(0) / prime;
    uint64_t power = 1;
    for (uint32_t j = 1; j <= exponent; ++j) {
        power *= prime;
        power_test &t = base.powers[base.power_count++];
        t.inverse = odd_inverse(power);
        t.limit = UINT64_MAX / power;
        t.stride = f.stride;
    }
    base.divisors *= exponent + 1;
}

// The prime factors of the denominator, by trial division: once per file,
// of a number below 2^23.
void factor_base(onset_base &base)
{
    uint64_t rest = base.denominator;
    base.twos = static_cast<uint32_t>(__builtin_ctzll(rest));
    rest >>= base.twos;
    base.odd_count = 0;
    base.power_count = 0;
    base.divisors = base.twos + 1;
    for (uint64_t p = 3; p * p <= rest; p += 2) {
        uint32_t exponent = 0;
        while (rest % p == 0) {
            rest /= p;
            ++exponent;
        }
        if (exponent) add_odd_factor(base, p, exponent);
    }
    if (rest > 1) add_odd_factor(base, rest, 1);
}

uint32_t trailing_zeros(u128 x)
{
    // x must not be 0, for which __builtin_ctzll is undefined; reduce_scaled_onset returns early
    // for tick 0.
    uint64_t low = static_cast<uint64_t>(x);
    if (low) return static_cast<uint32_t>(__builtin_ctzll(low));
    return 64 + static_cast<uint32_t>(__builtin_ctzll(static_cast<uint64_t>(x >> 64)));
}

// The onset of a tick scaled by 1001 (29 frames), in 128 bits: its factors
// of the denominator divided out one by one. Rare enough not to need the
// tests of the unscaled ticks.
onset reduce_scaled_onset(const onset_base &base, uint64_t tick, uint32_t &divisor)
{
    divisor = base.divisors - 1;   // 0/1: the whole denominator divided out
    if (tick == 0) return {0, 1};
    u128 n = u128(tick) * base.scale;
    uint64_t d = base.denominator;
    uint32_t k = std::min(trailing_zeros(n), base.twos);
    n >>= k;
    d >>= k;
    uint32_t index = k;
    for (uint32_t i = 0; i < base.odd_count; ++i) {
        const odd_factor &f = base.odd[i];
        for (uint32_t e = f.exponent; e > 0; --e) {
            // An exact multiple gives its quotient here; any other n lands above the limit.
            u128 q = n * f.inverse_wide;
            if (q > f.limit_wide) break;
            n = q;
            // d still holds this prime, so multiplying by the inverse modulo 2^64 divides it
            // exactly.
            d *= static_cast<uint64_t>(f.inverse_wide);
            index += f.stride;
        }
    }
    divisor = index;
    return {static_cast<uint64_t>(n), d};
}

} // namespace

uint64_t odd_inverse(uint64_t odd)
{
    uint64_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

bool make_onset_base(onset_base &base, uint16_t division)
{
    uint64_t ticks = division;
    base.scale = 1;
    // 0xE728 means 25 frames of 40 ticks, a denominator of 1000; 0xE328 means 29 frames, so 30000
    // x 40 with ticks scaled by 1001.
    if (division & 0x8000) {
        // A negative frame rate in the high byte, ticks per frame in the low.
        uint64_t frames = 256u - (division >> 8);
        ticks = division & 0xFFu;
        if (frames == 29) {
            frames = 30000;
            base.scale = 1001;
        }
        ticks *= frames;
    }
    if (ticks == 0) return false;
    base.denominator = ticks;
    factor_base(base);
    return true;
}

uint64_t divisor_odd_part(const onset_base &base, uint32_t index)
{
    // Takes the exponents off in the order they were added. With 480, index 21 leaves 3 once the
    // twos are off, then 1 for the prime 3 and 1 for 5, giving 15.
    uint32_t rest = index / (base.twos + 1);
    uint64_t part = 1;
    for (uint32_t i = 0; i < base.odd_count; ++i) {
        const odd_factor &f = base.odd[i];
        for (uint32_t e = rest % (f.exponent + 1); e > 0; --e) part *= f.prime;
        rest /= f.exponent + 1;
    }
    return part;
}

onset reduce_onset(const onset_base &base, uint64_t tick, uint32_t &divisor)
{
    if (base.scale != 1) return reduce_scaled_onset(base, tick, divisor);
    uint32_t twos;
    divisor = divisor_index(base, tick, twos);
    uint64_t odd = divisor_odd_part(base, divisor);
    // Tick 120 of 480 has index 21 and twos 3: 15 times the inverse of 15 is 1, and 60 / 15 is 4,
    // so the onset is 1/4.
    return {(tick >> twos) * odd_inverse(odd), (base.denominator >> twos) / odd};
}

void start_fingerprint(note_fingerprint &f, uint16_t format, uint16_t division)
{
    clear_fingerprint(f);
    f.usable = make_onset_base(f.base, division);
    f.separate_tracks = format == 2;
    // An inverse of 0 marks a step as not yet made. Without this, steps left from another time
    // base would give wrong hashes.
    if (f.usable) std::fill(f.steps, f.steps + f.base.divisors, divisor_step{0, 0});
}

void make_step(note_fingerprint &f, uint32_t index)
{
    const uint64_t odd = divisor_odd_part(f.base, index);
    const uint32_t twos = index % (f.base.twos + 1);
    f.steps[index].inverse = odd_inverse(odd);
    f.steps[index].mixed = splitmix64((f.base.denominator >> twos) / odd);
}

uint64_t scaled_note_hash(note_fingerprint &f, uint64_t tick, uint64_t key)
{
    uint32_t index;
    onset at = reduce_scaled_onset(f.base, tick, index);
    // The inverse serves only as the mark of a made step here, as the numerator is already
    // reduced.
    if (f.steps[index].inverse == 0) make_step(f, index);
    return splitmix64(splitmix64(f.steps[index].mixed ^ at.numerator) ^ key);
}

void fingerprint_text(uint64_t fingerprint, char out[fingerprint_text_size])
{
    static const char hex[] = "0123456789abcdef";
    // Filled from the last digit back, so leading zeros are kept.
    for (int i = 15; i >= 0; --i) {
        out[i] = hex[fingerprint & 0x0F];
        fingerprint >>= 4;
    }
    out[16] = '\0';
}
