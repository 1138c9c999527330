// The head of annotation lines: the time stamp and the track number.
#include "annotate/line_head.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the text that opens an annotation line, made in two ways. format_line_head builds it from
// nothing and is held against a table of expected strings. cached_line_head works with a cache
// kept from call to call, and is held against format_line_head for the same track and time.
struct head_case {
    const char *what;
    int32_t track;
    bool timed;
    uint64_t time_usec;
    const char *head;
};

TEST(LineHead, TrackNumberAndTimeStamp)
{
    // The longest head: UINT64_MAX microseconds are 18446744073709 whole seconds, or 307445734561
    // minutes and 49 seconds. With the space and a track of five digits that makes 21 characters,
    // which line_head_max must cover.
    const head_case cases[] = {
        {"track 0", 0, false, 0, " 0"},
        {"track 9", 9, false, 0, " 9"},
        {"track 10", 10, false, 0, "10"},
        {"track 99", 99, false, 0, "99"},
        {"track 100 in full", 100, false, 0, "100"},
        {"the largest track", 32766, false, 0, "32766"},
        {"the time does not show untimed", 3, false, 65000000, " 3"},
        {"timed at the start", 0, true, 0, " 0:00  0"},
        {"timed, a minute and five seconds", 2, true, 65000000, " 1:05  2"},
        {"timed, ten minutes", 12, true, 754000000, "12:34 12"},
        {"timed track 100", 100, true, 0, " 0:00 100"},
        {"timed largest track", 32766, true, 0, " 0:00 32766"},
        {"timed from 100 minutes on, the minutes in full", 1, true, 7200000000u, "120:00  1"},
        {"the longest head", 32766, true, UINT64_MAX, "307445734561:49 32766"},
    };
    for (const head_case &c : cases) {
        char buf[line_head_max + 1];
        std::memset(buf, 'x', sizeof buf);
        int n = format_line_head(buf, c.timed, c.time_usec, c.track);
        EXPECT_EQ(std::string(buf, size_t(n)), c.head) << c.what;
        EXPECT_EQ(n, int(std::strlen(c.head))) << c.what;
        EXPECT_EQ(buf[n], 0) << c.what;
    }
}

struct head_step {
    int32_t track;
    uint64_t time_usec;
};

// One cache through runs of lines as a file gives them: the same second
// again, other seconds of one minute, the next minute, another track,
// longer and shorter heads. Each head is the one made anew.
TEST(LineHead, TheHeadBeforeMadeOver)
{
    // The steps sit on the edges where more of the head changes: 59999999 to 60000000 goes from
    // 0:59 to 1:00, and 5999 to 6000 seconds from 99:59 to 100:00, one character longer. The drop
    // to 5 seconds then shortens it again.
    const head_step steps[] = {
        {0, 0},           {0, 999999},      {0, 1000000},     {0, 59999999},
        {0, 60000000},    {0, 61000000},    {0, 61500000},    {0, 119000000},
        {1, 119000000},   {1, 119000001},   {100, 119000001}, {100, 125000000},
        {9, 125000000},   {9, 5999000000u}, {9, 6000000000u}, {9, 6001000000u},
        {9, 6059000000u}, {9, 6060000000u}, {9, 5000000},     {9, 5000000},
        {32766, UINT64_MAX - 1000000},       {32766, UINT64_MAX}, {0, 0},
    };
    for (bool timed : {true, false}) {
        // The cache lives through all the steps, so each call after the first meets what the step
        // before left; timed and untimed heads each start with a new one.
        line_head_cache cache;
        for (const head_step &s : steps) {
            char made[line_head_max + 1];
            int n = format_line_head(made, timed, s.time_usec, s.track);
            char buf[line_head_max + 8];
            std::memset(buf, 'x', sizeof buf);
            int cached = cached_line_head(cache, buf, timed, s.time_usec, s.track);
            // Only the returned length is compared; unlike the test above, this one does not ask
            // for a zero after the head.
            EXPECT_EQ(std::string(buf, size_t(cached)), std::string(made, size_t(n)))
                << "track " << s.track << " at " << s.time_usec << (timed ? " timed" : "");
        }
    }
}

} // namespace
