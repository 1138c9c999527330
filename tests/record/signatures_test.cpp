// Time signatures as "N/D" and key signatures by name, and which events
// qualify.
#include "record/signatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data = std::vector<unsigned char>;

// The second byte is the power of two of the denominator, so {6, 3} gives 6/2^3, "6/8"; bytes
// after the second do not change the text.
struct time_case {
    data in;
    const char *text;   // nullptr: does not qualify
};

TEST(Signatures, TimeSignature)
{
    const time_case cases[] = {
        {{4, 2, 24, 8}, "4/4"},
        {{6, 3, 36, 8}, "6/8"},
        {{3, 2}, "3/4"},               // two bytes are enough
        {{7, 0}, "7/1"},
        {{0, 1}, "0/2"},               // the numerator as it stands
        {{255, 31}, "255/2147483648"}, // 2^31, the largest denominator
        {{4, 32}, nullptr},            // 2^32 would not fit
        {{4, 255}, nullptr},
        {{4}, nullptr},
        {{}, nullptr},
    };
    for (const time_case &c : cases) {
        // The filler shows that a refused event leaves the buffer as it was. The longest text,
        // "255/2147483648", needs 15 bytes with its terminator.
        char out[time_signature_text_size] = "untouched";
        // The vector for {} may give a null pointer here, so the length has to be checked before
        // any byte is read.
        bool ok = time_signature_text(c.in.data(), uint32_t(c.in.size()), out);
        EXPECT_EQ(ok, c.text != nullptr) << (c.text ? c.text : "none");
        EXPECT_STREQ(out, c.text ? c.text : "untouched");
    }
}

struct key_case {
    int accidentals;    // as the signed first byte
    int mode;
    const char *name;
};

TEST(Signatures, KeySignature)
{
    // Every pair from -7 to 7 with mode 0 or 1 has a name; the rows with nullptr step just outside
    // those ranges and to the byte's extremes.
    const key_case cases[] = {
        {-7, 0, "Cb major"}, {-6, 0, "Gb major"}, {-5, 0, "Db major"}, {-4, 0, "Ab major"},
        {-3, 0, "Eb major"}, {-2, 0, "Bb major"}, {-1, 0, "F major"},  {0, 0, "C major"},
        {1, 0, "G major"},   {2, 0, "D major"},   {3, 0, "A major"},   {4, 0, "E major"},
        {5, 0, "B major"},   {6, 0, "F# major"},  {7, 0, "C# major"},
        {-7, 1, "Ab minor"}, {-6, 1, "Eb minor"}, {-5, 1, "Bb minor"}, {-4, 1, "F minor"},
        {-3, 1, "C minor"},  {-2, 1, "G minor"},  {-1, 1, "D minor"},  {0, 1, "A minor"},
        {1, 1, "E minor"},   {2, 1, "B minor"},   {3, 1, "F# minor"},  {4, 1, "C# minor"},
        {5, 1, "G# minor"},  {6, 1, "D# minor"},  {7, 1, "A# minor"},
        {8, 0, nullptr},     {-8, 0, nullptr},    {127, 1, nullptr},   {-128, 0, nullptr},
        {0, 2, nullptr},     {0, 255, nullptr},
    };
    for (const key_case &c : cases) {
        // The mask keeps the two's complement byte: -7 becomes 0xF9, which must be read back as
        // signed.
        data in = {static_cast<unsigned char>(c.accidentals & 0xFF),
                   static_cast<unsigned char>(c.mode)};
        const char *name = key_signature_name(in.data(), 2);
        // EXPECT_STREQ takes two null pointers as equal, so refused rows need no branch of their
        // own.
        EXPECT_STREQ(name, c.name) << c.accidentals << " " << c.mode;
    }
    // A first byte of 0 is a valid count of accidentals, so only the length can cause the nullptr.
    const unsigned char short_data[] = {0};
    EXPECT_EQ(key_signature_name(short_data, 1), nullptr);
    EXPECT_EQ(key_signature_name(short_data, 0), nullptr);
}

} // namespace
