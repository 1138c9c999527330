// The total line: counts in full with commas, the times summed without
// wrapping, and the files not read as MIDI said only when there are some.
#include "catalogue/run_total.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Feeds made-up file sizes and scan results into a run_total through add_to_total, then compares
// the characters total_text returns with the full expected text. A row's files go into one fresh
// total, so sums and counts do not carry over between rows. The expected lines cover plural
// wording, commas, time truncation and both sums held at their largest value.
smf::scan_result scanned(uint64_t usec, int result)
{
    smf::scan_result r{};
    r.file_time_usec = usec;
    r.status = result;
    return r;
}

struct listed_file {
    uint64_t size;
    uint64_t usec;
    int result;
};

struct total_case {
    const char *what;
    std::vector<listed_file> files;
    const char *line;   // after the rule
};

TEST(RunTotal, TheLineAfterTheRule)
{
    // Times are summed in microseconds and cut to seconds afterwards: 600,000 twice is 1,200,000,
    // shown as 0:01, where cutting each first would give 0:00. The largest sum, 2^64 - 1
    // microseconds, is 18,446,744,073,709 whole seconds, or 307,445,734,561 minutes and 49
    // seconds.
    const total_case cases[] = {
        {"no file", {}, "Total: 0 files, 0 bytes, 0:00\n"},
        {"one file", {{27, 1000000, 0}}, "Total: 1 file, 27 bytes, 0:01\n"},
        {"two files", {{27, 1000000, 0}, {8, 0, 1}},
         "Total: 2 files, 35 bytes, 0:01, 1 not read as MIDI\n"},
        {"sizes in full past 999,999", {{1234567, 0, 0}, {4085317, 0, 0}},
         "Total: 2 files, 5,319,884 bytes, 0:00\n"},
        {"sizes past 4 GiB", {{uint64_t(1) << 32, 0, 0}, {uint64_t(1) << 32, 0, 0}},
         "Total: 2 files, 8,589,934,592 bytes, 0:00\n"},
        {"times past 100 minutes in full", {{1, 3600000000u, 0}, {1, 3600000000u, 0}},
         "Total: 2 files, 2 bytes, 120:00\n"},
        {"times truncated only once summed", {{1, 600000, 0}, {1, 600000, 0}},
         "Total: 2 files, 2 bytes, 0:01\n"},
        {"times that would pass 2^64 stay at its largest", {{1, UINT64_MAX - 5, 0}, {1, 10, 0}},
         "Total: 2 files, 2 bytes, 307445734561:49\n"},
        {"sizes that would pass 2^64 stay at its largest", {{UINT64_MAX, 0, 0}, {2, 0, 0}},
         "Total: 2 files, 18,446,744,073,709,551,615 bytes, 0:00\n"},
        {"every file not read", {{0, 0, 1}, {8, 0, 1}, {9, 0, 1}},
         "Total: 3 files, 17 bytes, 0:00, 3 not read as MIDI\n"},
    };
    const std::string rule(76, '-');
    for (const total_case &c : cases) {
        run_total t;
        for (const listed_file &f : c.files) add_to_total(t, f.size, scanned(f.usec, f.result));
        char text[total_text_max];
        size_t len = total_text(t, text);
        EXPECT_EQ(std::string(text, len), rule + "\n" + c.line) << c.what;
    }
}

TEST(RunTotal, ThousandsOfFilesAreCountedWithCommas)
{
    run_total t;
    // i % 2 gives the 617 odd values of i below 1234 a nonzero result, which counts as not read.
    for (int i = 0; i < 1234; ++i) add_to_total(t, 1000, scanned(0, i % 2));
    char text[total_text_max];
    size_t len = total_text(t, text);
    // The first 77 characters are the rule of 76 dashes and its line feed.
    EXPECT_EQ(std::string(text + 77, len - 77),
              "Total: 1,234 files, 1,234,000 bytes, 0:00, 617 not read as MIDI\n");
}

} // namespace
