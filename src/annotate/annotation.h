// Where the annotation lines of a file go: the body of its output, each
// line by the terminal rule, with or without time stamps. The line writers
// (text_lines, program_line) take this and nothing else of the listing.
#ifndef QUIVERN_ANNOTATE_ANNOTATION_H
#define QUIVERN_ANNOTATE_ANNOTATION_H

#include "output/file_output.h"

#include <cstddef>

// The longest text line, without the two blanks it is printed after: text
// is wrapped to it. A program change line is never cut; it takes at most
// annotation_line_room characters.
const int annotation_line_max = 75;
const size_t annotation_line_room = 100;

struct annotation_output {
    file_output *to = nullptr;   // its body takes the lines
    bool timed = false;          // a line head carries a time stamp
    bool terminal = false;       // standard output is a terminal
};

// Stores one annotation line (len bytes, no zero byte among them) as it is
// printed: two blanks, the line by the terminal rule, a line feed. A line
// that cannot be stored is dropped silently.
void append_annotation(annotation_output &out, const char *line, size_t len);

#endif
