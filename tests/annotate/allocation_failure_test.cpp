// When storage for a line cannot be had, that line is lost and nothing else.
#include "annotate/annotation_list.h"
#include "annotate/listing_sink.h"

#include "support/failing_allocation.h"
#include "support/scan_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

struct append_case {
    const char *what;
    // Each line asks for an entry and then, if it got one, for its text.
    std::initializer_list<int> failing;
    lines kept;
    int allocations;
};

TEST(AllocationFailure, AppendDropsOnlyTheLineWithoutStorage)
{
    const append_case cases[] = {
        {"storage for all", {}, {"one", "two", "three"}, 6},
        {"no entry for the first line", {1}, {"two", "three"}, 5},
        {"no text for the first line", {2}, {"two", "three"}, 6},
        {"no entry for the middle line", {3}, {"one", "three"}, 5},
        {"no text for the last line", {6}, {"one", "two"}, 6},
        {"one failure of each kind", {2, 5}, {"two"}, 5},
        {"nothing left at all", {1, 2, 3, 4, 5, 6}, {}, 3},
    };
    for (const append_case &c : cases) {
        annotation_list list;
        init_annotations(list);
        int count;
        {
            failing_allocations fail(c.failing);
            for (const char *s : {"one", "two", "three"})
                append_annotation(list, s, std::strlen(s));
            count = fail.count();
        }
        EXPECT_EQ(stored_lines(list), c.kept) << c.what;
        EXPECT_EQ(count, c.allocations) << c.what;
        // The tail still designates the last line kept, so lines go on
        // being appended behind it.
        append_annotation(list, "after", 5);
        lines after = c.kept;
        after.push_back("after");
        EXPECT_EQ(stored_lines(list), after) << c.what;
        free_annotations(list);
    }
}

// A lyric of 150 bytes in track 2 makes three lines: 66, 70 and 14 bytes.
lines lyric_lines(std::initializer_list<int> failing)
{
    listing_settings settings;
    settings.text[5] = true;
    listing_sink sink;
    init_listing_sink(sink, settings);
    std::string data;
    for (int i = 0; i < 150; ++i) data += char('A' + i % 26);
    smf::text_event e{5, reinterpret_cast<const unsigned char *>(data.data()),
                      uint32_t(data.size()), 2, 0, 0, false};
    {
        failing_allocations fail(failing);
        sink.on_text(e);
    }
    lines out = stored_lines(sink.lines);
    free_annotations(sink.lines);
    return out;
}

TEST(AllocationFailure, ATextEventGoesOnAfterALostLine)
{
    const lines all = lyric_lines({});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].size(), 75u);
    EXPECT_EQ(all[0].substr(0, 9), " 2 Lyri: ");
    EXPECT_EQ(all[1].size(), 75u);
    EXPECT_EQ(all[2], "     " + all[2].substr(5));
    EXPECT_EQ(all[2].size(), 19u);
    struct lost_case {
        const char *what;
        std::initializer_list<int> failing;
        lines kept;
    };
    const lost_case cases[] = {
        {"first line's entry", {1}, {all[1], all[2]}},
        {"continuation's entry", {3}, {all[0], all[2]}},
        {"continuation's text", {4}, {all[0], all[2]}},
        {"last line's text", {6}, {all[0], all[1]}},
        {"the two first lines", {1, 3}, {all[2]}},
    };
    for (const lost_case &c : cases) EXPECT_EQ(lyric_lines(c.failing), c.kept) << c.what;
}

} // namespace
