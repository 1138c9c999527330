// Bytes to UTF-8: valid sequences as they are, every other byte by
// Windows-1252.
#include "record/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string encode(const std::string &in)
{
    std::string out;
    append_utf8_text(out, reinterpret_cast<const unsigned char *>(in.data()), in.size());
    return out;
}

std::string hex(const std::string &s)
{
    std::string out;
    char b[4];
    for (char c : s) {
        std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned char>(c));
        out += b;
    }
    return out;
}

struct encoding_case {
    const char *what;
    std::string in;
    std::string out;
};

TEST(TextEncoding, SequencesAndFallbacks)
{
    const encoding_case cases[] = {
        {"empty", "", ""},
        {"ASCII", "Jig 1/2 \x7f~", "Jig 1/2 \x7f~"},
        {"zero bytes stay", std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
        {"two-byte sequence", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"three-byte sequence", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"four-byte sequence", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
        {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"U+0080, the first two-byte one", "\xc2\x80", "\xc2\x80"},
        {"U+FFFF", "\xef\xbf\xbf", "\xef\xbf\xbf"},
        // Latin-1 bytes alone: the code point of the same number.
        {"0xE9 alone is U+00E9", "caf\xe9", "caf\xc3\xa9"},
        {"0xA0 is U+00A0", "\xa0", "\xc2\xa0"},
        {"0xFF is U+00FF", "\xff", "\xc3\xbf"},
        // Windows-1252 above 0x7F and below 0xA0.
        {"0x80 is U+20AC", "\x80", "\xe2\x82\xac"},
        {"0x81 is U+0081", "\x81", "\xc2\x81"},
        {"0x9F is U+0178", "\x9f", "\xc5\xb8"},
        // Not valid UTF-8: each byte on its own.
        {"overlong '/' C0 AF", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"overlong E0 80 80", "\xe0\x80\x80", "\xc3\xa0\xe2\x82\xac\xe2\x82\xac"},
        {"overlong F0 8F BF BF", "\xf0\x8f\xbf\xbf", "\xc3\xb0\xc2\x8f\xc2\xbf\xc2\xbf"},
        {"surrogate ED A0 80", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"above U+10FFFF F4 90 80 80", "\xf4\x90\x80\x80",
         "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
        {"F5 never starts a sequence", "\xf5\x80", "\xc3\xb5\xe2\x82\xac"},
        {"lone continuation byte", "a\x85z", "a\xe2\x80\xa6z"},
        {"sequence cut by the end", "ab\xe2\x82", "ab\xc3\xa2\xe2\x80\x9a"},
        {"sequence cut by ASCII", "\xc3" "A", "\xc3\x83" "A"},
        {"sequence cut by a zero byte", std::string("\xe2\x82\0", 3),
         std::string("\xc3\xa2\xe2\x80\x9a\0", 6)},
        {"valid after invalid", "\xff\xc3\xa9", "\xc3\xbf\xc3\xa9"},
    };
    for (const encoding_case &c : cases)
        EXPECT_EQ(hex(encode(c.in)), hex(c.out)) << c.what << ": " << hex(c.in);
}

// Each byte 0x80 to 0x9F alone, by its code point in Windows-1252, and the
// five bytes that it leaves undefined as the C1 control of that number.
TEST(TextEncoding, EveryByteFrom80To9F)
{
    const char *const expected[32] = {
        "\xe2\x82\xac", "\xc2\x81",     "\xe2\x80\x9a", "\xc6\x92",       // 80 20AC 0081 201A 0192
        "\xe2\x80\x9e", "\xe2\x80\xa6", "\xe2\x80\xa0", "\xe2\x80\xa1",   // 84 201E 2026 2020 2021
        "\xcb\x86",     "\xe2\x80\xb0", "\xc5\xa0",     "\xe2\x80\xb9",   // 88 02C6 2030 0160 2039
        "\xc5\x92",     "\xc2\x8d",     "\xc5\xbd",     "\xc2\x8f",       // 8C 0152 008D 017D 008F
        "\xc2\x90",     "\xe2\x80\x98", "\xe2\x80\x99", "\xe2\x80\x9c",   // 90 0090 2018 2019 201C
        "\xe2\x80\x9d", "\xe2\x80\xa2", "\xe2\x80\x93", "\xe2\x80\x94",   // 94 201D 2022 2013 2014
        "\xcb\x9c",     "\xe2\x84\xa2", "\xc5\xa1",     "\xe2\x80\xba",   // 98 02DC 2122 0161 203A
        "\xc5\x93",     "\xc2\x9d",     "\xc5\xbe",     "\xc5\xb8",       // 9C 0153 009D 017E 0178
    };
    for (int b = 0x80; b <= 0x9F; ++b)
        EXPECT_EQ(hex(encode(std::string(1, char(b)))), hex(expected[b - 0x80])) << "byte " << b;
}

// Every byte 0xA0 to 0xFF alone is the code point of its own number.
TEST(TextEncoding, EveryByteFromA0ToFF)
{
    for (int b = 0xA0; b <= 0xFF; ++b) {
        std::string want = {char(0xC0 | (b >> 6)), char(0x80 | (b & 0x3F))};
        EXPECT_EQ(hex(encode(std::string(1, char(b)))), hex(want)) << "byte " << b;
    }
}

// What is in the buffer stays; the text goes behind it.
TEST(TextEncoding, AppendsToTheBuffer)
{
    std::string out = "kept:";
    const unsigned char in[] = {'x', 0xE9};
    append_utf8_text(out, in, sizeof in);
    append_utf8_text(out, in, 0);
    EXPECT_EQ(out, "kept:x\xc3\xa9");
}

} // namespace
