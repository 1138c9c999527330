// Annotation lines: the text and program change lines of one file, kept in
// the order they were found and printed under its listing line.
#ifndef QUIVERN_ANNOTATE_ANNOTATION_LIST_H
#define QUIVERN_ANNOTATE_ANNOTATION_LIST_H

void clear_annotations();
void print_annotations();
void free_annotations();

#endif
