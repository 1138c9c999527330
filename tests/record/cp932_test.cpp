// One character of Shift-JIS (code page 932) at a time, as Python's cp932
// codec decodes it.
#include "record/cp932.h"

#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct char_case {
    const char *what;
    std::string in;
    size_t len;       // 0: no character starts here
    uint32_t code;    // when len > 0
};

TEST(Cp932, OneCharacter)
{
    const char_case cases[] = {
        {"ASCII", "A", 1, 0x41},
        {"a zero byte", std::string(1, '\0'), 1, 0x00},
        {"a control byte", "\x1b", 1, 0x1B},
        {"backslash stays backslash", "\\", 1, 0x5C},
        {"tilde stays tilde", "~", 1, 0x7E},
        {"DEL", "\x7f", 1, 0x7F},
        // Bytes the code page does not define, and their stand-ins.
        {"0x80 alone is U+0080", "\x80", 1, 0x80},
        {"0xA0 alone is U+F8F0", "\xa0", 1, 0xF8F0},
        {"0xFD alone is U+F8F1", "\xfd", 1, 0xF8F1},
        {"0xFE alone is U+F8F2", "\xfe", 1, 0xF8F2},
        {"0xFF alone is U+F8F3", "\xff", 1, 0xF8F3},
        // Half-width katakana are one byte each.
        {"0xA1 is U+FF61", "\xa1", 1, 0xFF61},
        {"0xA9, a copyright sign in Latin-1, is U+FF69", "\xa9\x82", 1, 0xFF69},
        {"0xDF is U+FF9F", "\xdf", 1, 0xFF9F},
        // Pairs.
        {"ideographic space 81 40", "\x81\x40", 2, 0x3000},
        {"hiragana small a 82 9F, the first kana", "\x82\x9f", 2, 0x3041},
        {"hiragana a 82 A0", "\x82\xa0", 2, 0x3042},
        {"katakana ka 83 4A", "\x83\x4a" "A", 2, 0x30AB},
        {"katakana vu 83 94", "\x83\x94", 2, 0x30F4},
        {"prolonged sound mark 81 5B", "\x81\x5b", 2, 0x30FC},
        {"horizontal bar 81 5C", "\x81\x5c", 2, 0x2015},
        {"kanji 88 9F", "\x88\x9f", 2, 0x4E9C},
        {"kanji 9F 40", "\x9f\x40", 2, 0x6A97},
        {"kanji E0 40", "\xe0\x40", 2, 0x6F3E},
        {"NEC selected kanji ED 40", "\xed\x40", 2, 0x7E8A},
        {"IBM extension FA 40", "\xfa\x40", 2, 0x2170},
        {"IBM kanji FC 40", "\xfc\x40", 2, 0x9ADC},
        {"user-defined F0 40 is private use", "\xf0\x40", 2, 0xE000},
        {"user-defined F9 40 is private use", "\xf9\x40", 2, 0xE69C},
        // What no character is.
        {"a lead byte cut off by the end", "\x83", 0, 0},
        {"a lead byte before a zero byte", std::string("\x83\0", 2), 0, 0},
        {"a lead byte before a byte below 0x40", "\x83\x3f", 0, 0},
        {"a lead byte before 0x7F", "\x83\x7f", 0, 0},
        {"a lead byte before 0xFD", "\x83\xfd", 0, 0},
        {"a pair in a row the code page leaves empty 83 97", "\x83\x97", 0, 0},
        {"0x85 leads no pair", "\x85\x40", 0, 0},
        {"0xEB leads no pair", "\xeb\x40", 0, 0},
    };
    for (const char_case &c : cases) {
        uint32_t code = 0xDEAD;
        const auto *s = reinterpret_cast<const unsigned char *>(c.in.data());
        size_t len = cp932_char(s, c.in.size(), code);
        EXPECT_EQ(len, c.len) << c.what << "\n" << midi::hex_dump(c.in);
        if (c.len > 0) {
            EXPECT_EQ(code, c.code) << c.what << "\n" << midi::hex_dump(c.in);
        }
    }
}

// Every byte either stands alone, whatever follows it, or is no character
// by itself; a byte that is none may lead pairs, whose second bytes lie
// from 0x40 to 0xFC.
TEST(Cp932, EveryByteAloneOrLeading)
{
    int alone = 0, leading = 0, neither = 0;
    for (int b = 0; b < 256; ++b) {
        unsigned char s[2] = {static_cast<unsigned char>(b), 0};
        uint32_t code;
        if (cp932_char(s, 1, code) == 1) {
            ++alone;
            for (int t = 0; t < 256; ++t) {
                s[1] = static_cast<unsigned char>(t);
                EXPECT_EQ(cp932_char(s, 2, code), 1u) << "byte " << b << " before " << t;
            }
            continue;
        }
        int pairs = 0;
        for (int t = 0; t < 256; ++t) {
            s[1] = static_cast<unsigned char>(t);
            if (cp932_char(s, 2, code) != 2) continue;
            ++pairs;
            EXPECT_TRUE(t >= 0x40 && t <= 0xFC) << "pair " << b << " " << t;
        }
        if (pairs > 0) ++leading;
        else ++neither;
    }
    // 0x00-0x80, 0xA0-0xDF and 0xFD-0xFF alone; 0x81-0x9F and 0xE0-0xFC
    // lead, but for 0x85, 0x86, 0xEB, 0xEC and 0xEF, which lead none.
    EXPECT_EQ(alone, 129 + 64 + 3);
    EXPECT_EQ(leading, 60 - 5);
    EXPECT_EQ(neither, 5);
}

} // namespace
