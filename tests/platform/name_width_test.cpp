/*
 * Checks how many columns a UTF-8 name fills when shown, from the width of a single code point up
 * to the blanks that pad a name to a given column. Combining marks fill none, wide characters two,
 * and each byte that belongs to no valid sequence one, so broken names still have a defined width.
 * The tests are tables of inputs and expected widths, and a failing text is printed as hex because
 * its bytes may not be printable.
 */
#include "platform/name_width.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string hex(const std::string &s)
{
    std::string out;
    for (char c : s) {
        // Two digits, the blank and the terminator. The trailing blank also separates the dump
        // from any words that follow it in a message.
        char b[4];
        // Without the cast a byte such as 0xC3 could be widened as a negative int and print as
        // ffffffc3, cut to fit the buffer.
        std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned char>(c));
        out += b;
    }
    return out;
}

struct width_case {
    const char *what;
    std::string text;
    size_t columns;
};

TEST(NameWidth, ColumnsOfNames)
{
    // Decoding resumes right after a broken byte: in e6 e6 97 a5 the first e6 counts 1 and the
    // remaining three bytes form a wide character, 3 in all. A surrogate is rejected byte by byte,
    // hence 3.
    const width_case cases[] = {
        {"empty", "", 0},
        {"ASCII", "JIG.MID", 7},
        {"a control byte is a character", "a\x01" "b", 3},
        {"Latin with a precomposed letter", "F\xc3\xbcr.mid", 7},
        {"Latin with a combining diaeresis", "Fu\xcc\x88r.mid", 7},
        {"two combining marks on one letter", "e\xcc\x81\xcc\xa3", 1},
        {"an enclosing mark", "1\xe2\x83\x9d", 1},
        {"a combining mark alone", "\xcc\x81", 0},
        {"CJK ideographs", "\xe6\x97\xa5\xe6\x9c\xac.mid", 8},
        {"fullwidth letters", "\xef\xbc\xa1\xef\xbc\xa2", 4},
        {"halfwidth katakana", "\xef\xbd\xb1", 1},
        {"Hangul syllable", "\xea\xb0\x80", 2},
        {"Hangul leading jamo, then a vowel jamo", "\xe1\x84\x80\xe1\x85\xa1", 3},
        {"an emoji", "\xf0\x9f\x8e\xb5.mid", 6},
        {"a wide combining mark fills none", "\xe3\x81\x8b\xe3\x82\x99", 2},
        {"an ideograph of plane 2", "\xf0\xa0\x80\x80", 2},
        {"unassigned, in plane 3", "\xf0\xbf\xbf\xbd", 2},
        {"unassigned, Greek block", "\xcd\xb8", 1},
        {"private use", "\xee\x80\x80", 1},
        {"a lone continuation byte", "\x80", 1},
        {"a lead byte without its continuation", "\xc3(", 2},
        {"a sequence cut short", "\xe6\x97", 2},
        {"an overlong form", "\xc0\xaf", 2},
        {"a surrogate", "\xed\xa0\x80", 3},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 4},
        {"bytes that never lead", "\xfe\xff", 2},
        {"a wide character after a broken one", "\xe6\xe6\x97\xa5", 3},
    };
    for (const width_case &c : cases)
        EXPECT_EQ(text_columns(c.text.data(), c.text.size()), c.columns)
            << c.what << ": " << hex(c.text);
}

TEST(NameWidth, OnlyTheGivenBytesCount)
{
    // The length, not a terminator, ends the text: a sequence that the
    // length cuts is bytes that are no sequence.
    const char *nihon = "\xe6\x97\xa5\xe6\x9c\xac";
    EXPECT_EQ(text_columns(nihon, 3), 2u);
    // The whole first character gives 2, and the lone lead byte of the second gives 1. One more
    // byte of it adds another 1.
    EXPECT_EQ(text_columns(nihon, 4), 3u);
    EXPECT_EQ(text_columns(nihon, 5), 4u);
    EXPECT_EQ(text_columns(nihon, 0), 0u);
    // A NUL within the length is counted as one column like other control bytes.
    const char with_nul[] = {'a', '\0', 'b'};
    EXPECT_EQ(text_columns(with_nul, 3), 3u);
}

TEST(NameWidth, EdgesOfTheTable)
{
    // Mostly neighbours on both sides of a range's edge, so a bound off by one shows: 0x02FF fills
    // 1, 0x0300 and 0x036F fill 0, and 0x0370 fills 1 again.
    const struct {
        uint32_t code;
        int columns;
    } cases[] = {
        {0x0000, 1},   {0x02FF, 1},   {0x0300, 0},   {0x036F, 0},   {0x0370, 1},
        {0x0488, 0},   {0x10FF, 1},   {0x1100, 2},   {0x115F, 2},   {0x1160, 1},
        {0x3000, 2},   {0x3099, 0},   {0x309A, 0},   {0x309B, 2},   {0x4DC0, 1},
        {0xA4C6, 2},   {0xAC00, 2},   {0xD7A3, 2},   {0xD7A4, 1},   {0xFE0F, 0},
        {0xFF00, 1},   {0xFF01, 2},   {0xFF60, 2},   {0xFF61, 1},   {0xFFE6, 2},
        {0x1F300, 2},  {0x1F64F, 2},  {0x1F650, 1},  {0x20000, 2},  {0x2FFFD, 2},
        {0x2FFFE, 1},  {0x30000, 2},  {0x3FFFD, 2},  {0x3FFFE, 1},  {0xE0001, 1},
        {0xE0100, 0},  {0xE01EF, 0},  {0xE01F0, 1},  {0x10FFFF, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(char_columns(c.code), c.columns) << std::hex << "U+" << c.code;
}

// The result is the target less the text's columns, never below zero: the difference of unsigned
// sizes would otherwise wrap to a huge count. The last case has 21 bytes but seven wide
// characters, exactly 14 columns, so it needs no blanks.
TEST(NameWidth, BlanksThatFillToAColumn)
{
    const struct {
        std::string text;
        size_t columns;
        size_t blanks;
    } cases[] = {
        {"JIG", 9, 6},
        {"ABCDEFGH", 9, 1},
        {"ABCDEFGHI", 9, 0},
        {"test-2-tracks", 9, 0},            // already past: no blanks
        {"F\xc3\xbcr", 9, 6},               // 4 bytes, 3 columns
        {"\xe6\x97\xa5\xe6\x9c\xac", 9, 5}, // 6 bytes, 4 columns
        {"JIG      MID", 14, 2},
        {"F\xc3\xbc" "r      mid", 14, 2},
        {"", 14, 14},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\xa7\xe3\x81\x99", 14, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(blanks_to_fill(c.text.data(), c.text.size(), c.columns), c.blanks)
            << hex(c.text) << "to " << c.columns;
}

} // namespace
