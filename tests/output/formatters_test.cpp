/*
 * Table-driven checks of functions that turn an unsigned 64-bit integer into text in a buffer of
 * the caller. Each table holds the values on either side of a change in the text, such as 999 and
 * 1000, and ends with very large ones. The file size has a fixed width, so only its text is
 * compared; the other formatters also return a length, which must equal that of the text.
 */
#include "output/formatters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct size_case {
    uint64_t size;
    const char *text;
};

TEST(FormatFileSize, RightAlignedWithThousandsComma)
{
    // Each text is seven characters wide. 999,999 is the largest number that fits, so from 1000000
    // on the text stays there.
    const size_case cases[] = {
        {0, "      0"},          {7, "      7"},          {999, "    999"},
        {1000, "  1,000"},       {12345, " 12,345"},       {99999, " 99,999"},
        {100000, "100,000"},     {999999, "999,999"},      {1000000, "999,999"},
        {UINT32_MAX, "999,999"}, {uint64_t(1) << 40, "999,999"},
    };
    for (const size_case &c : cases) {
        // Seven characters and the terminating zero.
        char out[8];
        format_file_size(c.size, out);
        EXPECT_EQ(std::string(out), c.text) << "size " << c.size;
    }
}

struct time_case {
    uint64_t usec;
    const char *text;
};

TEST(FormatPlayTime, MinutesAndSecondsTruncated)
{
    // Part seconds are dropped, not rounded: 1998720 is 1.99 seconds and gives 0:01. UINT32_MAX is
    // 4294 whole seconds, 71 minutes and 34 seconds.
    const time_case cases[] = {
        {0, " 0:00"},           {999999, " 0:00"},       {1000000, " 0:01"},
        {1998720, " 0:01"},     {59999999, " 0:59"},     {60000000, " 1:00"},
        {65500000, " 1:05"},    {600000000, "10:00"},    {754000000, "12:34"},
        {3599000000u, "59:59"}, {UINT32_MAX, "71:34"},
        // From 100 minutes on the minutes are written in full.
        {5999999999u, "99:59"}, {6000000000u, "100:00"}, {7200000000u, "120:00"},
        {74045000000u, "1234:05"}, {UINT64_MAX, "307445734561:49"},
    };
    for (const time_case &c : cases) {
        // The constant leaves out the terminating zero, hence the one more.
        char out[play_time_max + 1];
        int n = format_play_time(c.usec, out);
        EXPECT_EQ(std::string(out), c.text) << "usec " << c.usec;
        EXPECT_EQ(n, int(std::strlen(c.text))) << "usec " << c.usec;
    }
}

struct number_case {
    uint64_t n;
    const char *text;
};

TEST(FormatCount, InFullWithACommaBetweenGroupsOfThree)
{
    // The longest text has 20 digits and 6 commas, 26 characters.
    const number_case cases[] = {
        {0, "0"},               {1, "1"},                 {999, "999"},
        {1000, "1,000"},        {99999, "99,999"},        {100000, "100,000"},
        {999999, "999,999"},    {1000000, "1,000,000"},   {5319884, "5,319,884"},
        {UINT32_MAX, "4,294,967,295"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const number_case &c : cases) {
        char out[count_text_max + 1];
        int n = format_count(c.n, out);
        EXPECT_EQ(std::string(out), c.text) << c.n;
        EXPECT_EQ(n, int(std::strlen(c.text))) << c.n;
    }
}

TEST(FormatMegabytes, BaseThousandOneDecimalTruncated)
{
    // Tenths are cut off, so 1999999999 stays at 1999.9 and does not become 2000.0. Unlike the
    // counts, the whole part has no commas.
    const number_case cases[] = {
        {0, "0.0 MB"},           {99999, "0.0 MB"},         {100000, "0.1 MB"},
        {999999, "0.9 MB"},      {1000000, "1.0 MB"},       {123456789, "123.4 MB"},
        {1999999999, "1999.9 MB"},
        {UINT64_MAX, "18446744073709.5 MB"},
    };
    for (const number_case &c : cases) {
        char out[megabytes_text_max + 1];
        int n = format_megabytes(c.n, out);
        EXPECT_EQ(std::string(out), c.text) << c.n;
        EXPECT_EQ(n, int(std::strlen(c.text))) << c.n;
    }
}

} // namespace
