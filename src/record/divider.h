// Division of 64-bit numbers by one divisor, many times over: a multiply
// and shifts in place of the processor's divide instruction, which takes
// many cycles and on most machines cannot begin the next division until
// the last is done. The quotient is exact, rounded down like `/`: this is
// the method of Granlund and Montgomery for unsigned division by an
// invariant integer ("Division by invariant integers using
// multiplication", 1994, figure 4.1).
#ifndef QUIVERN_RECORD_DIVIDER_H
#define QUIVERN_RECORD_DIVIDER_H

#include <cstdint>

__extension__ typedef unsigned __int128 uint128;

struct divider {
    uint64_t multiplier = 1;
    uint8_t shift1 = 0;
    uint8_t shift2 = 0;
};

// A divider for d (1 or more). With l the smallest number such that
// 2^l >= d, the multiplier is floor(2^64 x (2^l - d) / d) + 1, which is
// below 2^64 since 2^l - d < d.
inline divider make_divider(uint64_t d)
{
    unsigned l = 0;
    while (l < 64 && (uint128(1) << l) < d) ++l;
    divider v;
    uint128 excess = (uint128(1) << l) - d;
    v.multiplier = uint64_t((excess << 64) / d) + 1;
    v.shift1 = l > 0 ? 1 : 0;
    v.shift2 = uint8_t(l > 0 ? l - 1 : 0);
    return v;
}

// n / d for the d the divider was made for.
inline uint64_t divide(const divider &v, uint64_t n)
{
    uint64_t t = uint64_t((uint128(v.multiplier) * n) >> 64);
    return (t + ((n - t) >> v.shift1)) >> v.shift2;
}

#endif
