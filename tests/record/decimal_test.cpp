// Numbers in decimal: every length from 1 to 20 digits, the numbers on
// either side of each power of ten (where the number of digits and the
// way they are worked out change), and numbers between, against the
// standard library's conversion; nothing is stored past the room the
// conversion asks for.
#include "record/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string in_decimal(uint64_t v)
{
    const unsigned char unused = 0xA5;
    json_byte room[decimal_room + 8];
    std::memset(room, unused, sizeof room);
    json_byte *end = put_decimal(room, v);
    for (size_t i = decimal_room; i < sizeof room; ++i)
        EXPECT_EQ(static_cast<unsigned char>(room[i]), unused) << v << ": byte " << i << " stored";
    return std::string(reinterpret_cast<const char *>(room), size_t(end - room));
}

TEST(Decimal, EveryLengthAndTheEdgesOfEach)
{
    std::vector<uint64_t> values = {0, UINT64_MAX, UINT64_MAX - 1, 4294967295u, 4294967296u};
    uint64_t power = 1;
    for (int digits = 1; digits <= 19; ++digits) {
        power *= 10;                     // 10^digits
        for (uint64_t v : {power - 1, power, power + 1, power / 10 * 5, power - power / 10})
            values.push_back(v);
    }
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        values.push_back(seed >> (seed % 64));   // every length, many times over
    }
    for (uint64_t v : values) ASSERT_EQ(in_decimal(v), std::to_string(v));
}

} // namespace
