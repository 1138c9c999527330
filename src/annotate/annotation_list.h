// Annotation lines: the text and program change lines of one file, kept in
// the order they were found and printed under its listing line.
#ifndef QUIVERN_ANNOTATE_ANNOTATION_LIST_H
#define QUIVERN_ANNOTATE_ANNOTATION_LIST_H

#include <cstddef>
#include <string>

// The longest stored line; every builder keeps its line buffer this long
// plus the terminator.
const int annotation_line_max = 75;

struct annotation_entry {
    char *text;               // owned; exactly its length plus a terminator
    annotation_entry *next;   // none for the last entry
};

// A fixed head entry that carries no line, and the last entry (the head
// itself while the list is empty). Lines are linked only at the tail, so
// the list points into itself: it is made in place and never copied.
struct annotation_list {
    annotation_entry head;
    annotation_entry *tail;
};

// Makes an empty list; call once before any other use.
void init_annotations(annotation_list &list);

// Stores a copy of line (len characters, no zero byte among them) at the
// end of the list. When no storage can be had the line is dropped silently
// and the list stays as it was.
void append_annotation(annotation_list &list, const char *line, size_t len);

// Prints every stored line, first to last, as "  %s\n", by the terminal
// rule when terminal is set.
void print_annotations(const annotation_list &list, bool terminal, std::string &scratch);

// Releases every line; the list is empty afterwards.
void free_annotations(annotation_list &list);

#endif
