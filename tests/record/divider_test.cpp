// Division by multiplication: the quotient of every numerator tried is the
// one `/` gives, for divisors of every size and kind (1, powers of two and
// their neighbours, the time bases of MIDI files, the largest), numerators
// at the edges (0, the divisor and its neighbours, multiples of it near
// 2^64, 2^64 - 1) and numerators between.
#include "record/divider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(Divider, QuotientsAsDivisionGivesThem)
{
    std::vector<uint64_t> divisors = {1, 3, 7, 10, 24, 96, 480, 960, 1000, 32767,
                                      30000u * 255u, 25u * 40u, 128u * 255u};
    for (int bit = 1; bit < 64; ++bit) {
        uint64_t p = uint64_t(1) << bit;
        for (uint64_t d : {p - 1, p, p + 1}) divisors.push_back(d);
    }
    divisors.push_back(UINT64_MAX);
    uint64_t seed = 99;
    auto next = [&seed] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
    for (uint64_t d : divisors) {
        divider by = make_divider(d);
        std::vector<uint64_t> numerators = {0, 1, d - 1, d, d + 1, UINT64_MAX, UINT64_MAX - 1};
        uint64_t top = UINT64_MAX / d * d;   // the largest multiple of d
        for (uint64_t n : {top, top - 1, top - d, top - d + 1}) numerators.push_back(n);
        if (top <= UINT64_MAX - (d - 1)) numerators.push_back(top + (d - 1));
        for (int i = 0; i < 2000; ++i) {
            uint64_t r = next();
            numerators.push_back(r >> (r % 64));
        }
        for (uint64_t n : numerators) ASSERT_EQ(divide(by, n), n / d) << n << " / " << d;
    }
}

} // namespace
