// The list of annotation lines and the line head.
#include "annotate/annotation_list.h"

#include "catalogue/options.h"
#include "smf/midi_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> stored_lines()
{
    std::vector<std::string> lines;
    for (annotation_entry *e = annotation_list.head.next; e; e = e->next) lines.push_back(e->text);
    return lines;
}

TEST(AnnotationList, KeepsCopiesInTheOrderAppended)
{
    clear_annotations();
    char buf[] = "first line";
    append_annotation(buf, std::strlen(buf));
    append_annotation("second", 6);
    append_annotation("third and more", 5);   // only len characters count
    std::strcpy(buf, "changed!!!");
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{"first line", "second", "third"}));
    ASSERT_NE(annotation_list.tail, &annotation_list.head);
    EXPECT_STREQ(annotation_list.tail->text, "third");
    EXPECT_EQ(annotation_list.tail->next, nullptr);
    free_annotations();
}

TEST(AnnotationList, FreeAndClearLeaveAnEmptyListThatGrowsAgain)
{
    clear_annotations();
    append_annotation("old", 3);
    free_annotations();
    EXPECT_EQ(annotation_list.head.next, nullptr);
    EXPECT_EQ(annotation_list.tail, &annotation_list.head);
    append_annotation("new", 3);
    EXPECT_EQ(stored_lines(), std::vector<std::string>{"new"});
    // Clearing a list that still holds lines releases them.
    clear_annotations();
    EXPECT_EQ(annotation_list.head.next, nullptr);
    EXPECT_EQ(annotation_list.tail, &annotation_list.head);
    append_annotation("next", 4);
    EXPECT_EQ(stored_lines(), std::vector<std::string>{"next"});
    free_annotations();
    free_annotations();   // freeing an empty list does nothing
    EXPECT_TRUE(stored_lines().empty());
}

struct head_case {
    const char *what;
    int32_t track;
    bool timed;
    uint32_t track_time_usec;
    uint32_t pending_ticks;   // at 1000 microseconds a tick
    const char *head;
};

TEST(LineHead, TrackNumberAndTimeStamp)
{
    const head_case cases[] = {
        {"track 0", 0, false, 0, 0, " 0"},
        {"track 9", 9, false, 0, 0, " 9"},
        {"track 10", 10, false, 0, 0, "10"},
        {"track 99", 99, false, 0, 0, "99"},
        {"track 100 in full", 100, false, 0, 0, "100"},
        {"the largest track", 32766, false, 0, 0, "32766"},
        {"pending ticks do not matter untimed", 3, false, 0, 5000, " 3"},
        {"timed at the start", 0, true, 0, 0, " 0:00  0"},
        {"timed, pending ticks counted in", 2, true, 60000000, 5000, " 1:05  2"},
        {"timed, ten minutes", 12, true, 754000000, 0, "12:34 12"},
        {"timed track 100", 100, true, 0, 0, " 0:00 100"},
        {"timed largest track", 32766, true, 0, 0, " 0:00 32766"},
    };
    for (const head_case &c : cases) {
        reset_options();
        options.opt_time = c.timed;
        track_index = c.track;
        track_clock = {1000000, 1000, 0, c.pending_ticks, c.track_time_usec};
        char buf[line_head_max + 1];
        std::memset(buf, 'x', sizeof buf);
        int n = format_line_head(buf);
        EXPECT_EQ(std::string(buf, n), c.head) << c.what;
        EXPECT_EQ(n, int(std::strlen(c.head))) << c.what;
        // The time stamp is the event's own time; without -t the clock is
        // left alone.
        EXPECT_EQ(track_clock.pending_ticks, c.timed ? 0 : c.pending_ticks) << c.what;
        EXPECT_EQ(track_clock.track_time_usec,
                  c.track_time_usec + (c.timed ? c.pending_ticks * 1000 : 0)) << c.what;
    }
    reset_options();
}

} // namespace
