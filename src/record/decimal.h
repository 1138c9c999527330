// Unsigned numbers in decimal, for the record's events: each event has a
// tick and a time of six to twelve digits, and millions of events make
// their conversion a good part of writing a record.
#ifndef QUIVERN_RECORD_DECIMAL_H
#define QUIVERN_RECORD_DECIMAL_H

#include "record/json_byte.h"
#include "record/rapidjson_headers.h"

#include <cstdint>
#include <cstring>

// The most bytes put_decimal may store, the digits and what follows them.
const size_t decimal_room = 20;

// The four digits of each number below 10,000, leading zeros included,
// as the four bytes of a word, the first digit in the lowest byte. Eight
// digits are two look-ups, which took less time here than working the
// digits out, two at a time or eight at once in one word.
struct four_digit_table {
    uint32_t text[10000];
};

constexpr four_digit_table make_four_digit_table()
{
    four_digit_table t{};
    for (uint32_t i = 0; i < 10000; ++i)
        t.text[i] = uint32_t('0' + i / 1000) | uint32_t('0' + i / 100 % 10) << 8 |
                    uint32_t('0' + i / 10 % 10) << 16 | uint32_t('0' + i % 10) << 24;
    return t;
}

inline constexpr four_digit_table four_digits = make_four_digit_table();

// The eight digits of v (below 100,000,000), leading zeros included.
inline uint64_t eight_digits(uint32_t v)
{
    return four_digits.text[v / 10000] | uint64_t(four_digits.text[v % 10000]) << 32;
}

// The digits of v (below 100,000,000) without leading zeros, 0 as "0", as
// one or two look-ups shifted past the zeros; stores eight bytes.
inline json_byte *put_digits_upto8(json_byte *at, uint32_t v)
{
    if (v < 10000) {
        unsigned digits = v < 100 ? (v < 10 ? 1 : 2) : (v < 1000 ? 3 : 4);
        uint32_t text = four_digits.text[v] >> (8 * (4 - digits));
        std::memcpy(at, &text, 4);
        return at + digits;
    }
    unsigned digits = v < 1000000 ? (v < 100000 ? 5 : 6) : (v < 10000000 ? 7 : 8);
    uint64_t text = eight_digits(v) >> (8 * (8 - digits));
    std::memcpy(at, &text, 8);
    return at + digits;
}

// All eight digits of v (below 100,000,000).
inline json_byte *put_digits8(json_byte *at, uint32_t v)
{
    uint64_t text = eight_digits(v);
    std::memcpy(at, &text, 8);
    return at + 8;
}

// v in decimal, with no leading zeros; returns the byte after the last
// digit. Stores at most decimal_room bytes from at, past the digits too.
inline json_byte *put_decimal(json_byte *at, uint64_t v)
{
    // The words of digits are stored as they are, which puts them in order
    // on a machine that keeps the lowest byte first; elsewhere, and for
    // numbers of 17 digits or more, the library converts.
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (v < 100000000) return put_digits_upto8(at, uint32_t(v));
    if (v < 10000000000000000ull) {
        at = put_digits_upto8(at, uint32_t(v / 100000000));
        return put_digits8(at, uint32_t(v % 100000000));
    }
#endif
    char *digits = reinterpret_cast<char *>(at);
    return at + (rapidjson::internal::u64toa(v, digits) - digits);
}

#endif
