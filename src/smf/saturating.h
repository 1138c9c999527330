// Times and tick counts never wrap: a sum or product that would pass the
// largest 64-bit value stays at it.
#ifndef QUIVERN_SMF_SATURATING_H
#define QUIVERN_SMF_SATURATING_H

#include <cstdint>

namespace smf {

constexpr uint64_t time_max = UINT64_MAX;

inline uint64_t add_saturated(uint64_t a, uint64_t b)
{
    uint64_t sum = a + b;
    return sum < a ? time_max : sum;
}

inline uint64_t multiply_saturated(uint64_t a, uint64_t b)
{
#if defined(__GNUC__)
    // The processor's overflow flag, in place of a 64-bit division.
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? time_max : product;
#else
    if (a != 0 && b > time_max / a) return time_max;
    return a * b;
#endif
}

} // namespace smf

#endif
