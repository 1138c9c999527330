// When storage for a line cannot be had, that line is lost and nothing else.
#include "annotate/drum_report.h"
#include "annotate/listing_sink.h"

#include "support/failing_allocation.h"
#include "support/scan_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

std::FILE *no_temporary_file(void *) { return nullptr; }

lines split_lines(const std::string &text)
{
    lines out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// A lyric of 150 bytes in track 2 makes three lines: 66, 70 and 14 bytes of
// text. The file's output has no temporary file, so a line is lost when
// its first piece of memory cannot be had.
lines lyric_lines(std::initializer_list<int> failing)
{
    listing_settings settings;
    settings.text[5] = true;
    listing_sink sink;
    file_output out;
    out.body.open_spill = no_temporary_file;
    sink.settings = settings;
    sink.start(out);
    std::string data;
    for (int i = 0; i < 150; ++i) data += char('A' + i % 26);
    smf::text_event e{5, reinterpret_cast<const unsigned char *>(data.data()),
                      uint32_t(data.size()), 2, 0, 0, false};
    {
        failing_allocations fail(failing);
        sink.on_text(e);
    }
    return split_lines(output_text(out));
}

TEST(AllocationFailure, ALineThatCannotBeStoredLosesTheRest)
{
    // The lines of 77 bytes must fit in memory for memory to be what loses
    // them; past a tiny budget they go straight to the (missing) file.
    if (output_budget < 3 * 77) GTEST_SKIP() << "an output budget too small to hold the lines";
    const lines all = lyric_lines({});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].size(), 77u);
    EXPECT_EQ(all[0].substr(0, 11), "   2 Lyri: ");
    EXPECT_EQ(all[1].size(), 77u);
    EXPECT_EQ(all[2], "       " + all[2].substr(7));
    EXPECT_EQ(all[2].size(), 21u);
    struct lost_case {
        const char *what;
        std::initializer_list<int> failing;
        lines kept;
    };
    // A file asks twice for the output's block; when both are refused its
    // first line is lost, and the lines after it are lost with it, asking
    // for no memory again.
    const lost_case cases[] = {
        {"one refusal costs nothing", {1}, all},
        {"no memory for the first line, nor asked again", {1, 2}, {}},
        {"no memory at all", {1, 2, 3, 4, 5, 6}, {}},
    };
    for (const lost_case &c : cases) EXPECT_EQ(lyric_lines(c.failing), c.kept) << c.what;
}

// Eleven notes of the standard kit: a heading and four rows.
std::string drum_report_with(std::initializer_list<int> failing, bool temporary_file)
{
    drum_usage_record usage;
    clear_drum_usage(usage);
    for (int note = 35; note <= 45; ++note) mark_drum_note(usage, uint8_t(note));
    file_output out;
    if (!temporary_file) out.body.open_spill = no_temporary_file;
    {
        failing_allocations fail(failing);
        append_drum_report(usage, out);
    }
    return output_text(out);
}

// True when every line of part is in whole, in the same order.
bool is_subsequence(const lines &part, const lines &whole)
{
    size_t at = 0;
    for (const std::string &line : part) {
        while (at < whole.size() && whole[at] != line) ++at;
        if (at++ == whole.size()) return false;
    }
    return true;
}

TEST(AllocationFailure, ADrumReportLosesWholeLines)
{
    const lines all = split_lines(drum_report_with({}, true));
    ASSERT_EQ(all.size(), 5u);
    const std::initializer_list<int> cases[] = {{1}, {1, 2}, {2}, {2, 3}, {1, 2, 3, 4}, {3, 4, 5}};
    size_t lost = 0;
    for (const std::initializer_list<int> &failing : cases) {
        const lines kept = split_lines(drum_report_with(failing, false));
        EXPECT_TRUE(is_subsequence(kept, all)) << "failing from allocation " << *failing.begin();
        lost += all.size() - kept.size();
    }
    EXPECT_GT(lost, 0u);
}

} // namespace
