// Annotation lines: the text and program change lines of one file, kept in
// the order they were found and printed under its listing line.
#ifndef QUIVERN_ANNOTATE_ANNOTATION_LIST_H
#define QUIVERN_ANNOTATE_ANNOTATION_LIST_H

#include <cstddef>

// The longest stored line; every builder keeps its line buffer this long
// plus the terminator.
const int annotation_line_max = 75;

// The longest line head: a time stamp, a blank and a track number of five
// digits. Heads of tracks 0 to 99 have 2 characters (8 with -t).
const int line_head_max = 11;

struct annotation_entry {
    char *text;               // owned; exactly its length plus a terminator
    annotation_entry *next;   // none for the last entry
};

// A fixed head entry that carries no line, and the last entry (the head
// itself while the list is empty). Lines are linked only at the tail.
struct annotation_list_record {
    annotation_entry head;
    annotation_entry *tail;
};

extern annotation_list_record annotation_list;

// Empties the list, releasing any line still in it.
void clear_annotations();

// Stores a copy of line (len characters, no zero byte among them) at the
// end of the list. When no storage can be had the line is dropped silently
// and the list stays as it was.
void append_annotation(const char *line, size_t len);

// Prints every stored line, first to last, as "  %s\n".
void print_annotations();

// Releases every line; the list is empty afterwards.
void free_annotations();

// Writes the line head at the start of buf (which holds at least
// line_head_max + 1 characters): with -t the time of the current event from
// the start of its track and a blank, then the track number in two columns,
// or in full from track 100 on. Returns the number of characters written:
// 2 or 8, or more for a track of 100 or more.
int format_line_head(char *buf);

#endif
