#include "fingerprint/fingerprint.h"

#include "smf/time_base.h"

namespace {

using u128 = fingerprint_u128;

// The inverse of an odd number modulo 2^128 by Newton's iteration: p is its
// own inverse modulo 8, and each step doubles the bits that are right.
u128 odd_inverse(uint64_t p)
{
    u128 inverse = p;
    for (int i = 0; i < 6; ++i) inverse *= 2 - p * inverse;
    return inverse;
}

void add_odd_factor(onset_base &base, uint64_t prime, uint32_t exponent)
{
    odd_factor &f = base.odd[base.odd_count++];
    f.inverse_wide = odd_inverse(prime);
    f.inverse = static_cast<uint64_t>(f.inverse_wide);
    f.limit = UINT64_MAX / prime;
    f.limit_wide = ~u128(0) / prime;
    f.exponent = exponent;
}

// The prime factors of the denominator, by trial division: once per file,
// of a number below 2^23.
void factor_base(onset_base &base)
{
    uint64_t rest = base.denominator;
    base.twos = static_cast<uint32_t>(__builtin_ctzll(rest));
    rest >>= base.twos;
    base.odd_count = 0;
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
    uint64_t low = static_cast<uint64_t>(x);
    if (low) return static_cast<uint32_t>(__builtin_ctzll(low));
    return 64 + static_cast<uint32_t>(__builtin_ctzll(static_cast<uint64_t>(x >> 64)));
}

} // namespace

bool make_onset_base(onset_base &base, uint16_t division)
{
    uint64_t ticks = division;
    base.scale = 1;
    if (smf::is_smpte(division)) {
        uint64_t frames = smf::smpte_frames(division);
        ticks = smf::smpte_ticks_per_frame(division);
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

onset reduce_scaled_onset(const onset_base &base, uint64_t tick)
{
    if (tick == 0) return {0, 1};
    u128 n = u128(tick) * base.scale;
    uint64_t d = base.denominator;
    uint32_t k = trailing_zeros(n);
    if (k > base.twos) k = base.twos;
    n >>= k;
    d >>= k;
    for (uint32_t i = 0; i < base.odd_count; ++i) {
        const odd_factor &f = base.odd[i];
        for (uint32_t e = f.exponent; e > 0; --e) {
            u128 q = n * f.inverse_wide;
            if (q > f.limit_wide) break;
            n = q;
            d *= f.inverse;
        }
    }
    return {static_cast<uint64_t>(n), d};
}

void start_fingerprint(note_fingerprint &f, uint16_t format, uint16_t division)
{
    clear_fingerprint(f);
    f.usable = make_onset_base(f.base, division);
    f.separate_tracks = format == 2;
}

void fingerprint_text(uint64_t fingerprint, char out[fingerprint_text_size])
{
    static const char hex[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i) {
        out[i] = hex[fingerprint & 0x0F];
        fingerprint >>= 4;
    }
    out[16] = '\0';
}
