// The list of annotation lines and the line head.
#include "annotate/annotation_list.h"
#include "annotate/line_head.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks a linked list of text lines, and the text that opens a line. The list tests call
// init_annotations, append and free, and compare what is read back as strings. The walk starts at
// head.next and ends at a null next, so head itself holds no line and an empty list gives an empty
// vector.
std::vector<std::string> stored_lines(const annotation_list &list)
{
    std::vector<std::string> lines;
    for (const annotation_entry *e = list.head.next; e; e = e->next) lines.push_back(e->text);
    return lines;
}

TEST(AnnotationList, KeepsCopiesInTheOrderAppended)
{
    annotation_list list;
    init_annotations(list);
    char buf[] = "first line";
    append_annotation(list, buf, std::strlen(buf));
    append_annotation(list, "second", 6);
    append_annotation(list, "third and more", 5);   // only len characters count
    // The source buffer changes after the append, so a list that kept the pointer would give back
    // "changed!!!" here. Both texts are 10 characters, so the new one fits in buf.
    std::strcpy(buf, "changed!!!");
    EXPECT_EQ(stored_lines(list), (std::vector<std::string>{"first line", "second", "third"}));
    free_annotations(list);
}

TEST(AnnotationList, FreeLeavesAnEmptyListThatGrowsAgain)
{
    annotation_list list;
    init_annotations(list);
    append_annotation(list, "old", 3);
    free_annotations(list);
    EXPECT_TRUE(stored_lines(list).empty());
    // There is no second init_annotations: after free_annotations the list must take new lines as
    // it is.
    append_annotation(list, "new", 3);
    append_annotation(list, "next", 4);
    EXPECT_EQ(stored_lines(list), (std::vector<std::string>{"new", "next"}));
    free_annotations(list);
    free_annotations(list);   // freeing an empty list does nothing
    EXPECT_TRUE(stored_lines(list).empty());
}

struct head_case {
    const char *what;
    int32_t track;
    bool timed;
    uint32_t time_usec;
    const char *head;
};

TEST(LineHead, TrackNumberAndTimeStamp)
{
    // For 754000000 microseconds, 754 seconds are 12 minutes and 34 seconds, hence "12:34".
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
    };
    for (const head_case &c : cases) {
        char buf[line_head_max + 1];
        // With 'x' in every byte, the check of buf[n] passes only if the call wrote the ending
        // zero itself.
        std::memset(buf, 'x', sizeof buf);
        int n = format_line_head(buf, c.timed, c.time_usec, c.track);
        EXPECT_EQ(std::string(buf, size_t(n)), c.head) << c.what;
        EXPECT_EQ(n, int(std::strlen(c.head))) << c.what;
        EXPECT_EQ(buf[n], 0) << c.what;
    }
}

} // namespace
