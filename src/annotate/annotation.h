// Where the annotation lines of a file go: the body of its output, each
// line by the terminal rule, with or without time stamps. The line writers
// (text_lines, program_line) take this and nothing else of the listing.
#ifndef QUIVERN_ANNOTATE_ANNOTATION_H
#define QUIVERN_ANNOTATE_ANNOTATION_H

#include "annotate/line_head.h"
#include "output/file_output.h"
#include "output/output.h"

#include <cstddef>

// The longest text line, without the two blanks it is printed after: text
// is wrapped to it. A program change line is never cut; it takes at most
// annotation_line_room characters.
const int annotation_line_max = 75;
const size_t annotation_line_room = 100;

// The longest line as it is printed: two blanks, the line, a line feed.
const size_t printed_line_max = annotation_line_room + 3;

struct annotation_output {
    file_output *to = nullptr;   // its body takes the lines
    bool timed = false;          // a line head carries a time stamp
    bool terminal = false;       // standard output is a terminal
    line_head_cache head;        // the head of the line before
};

// A line is printed in place at the end of the body when the body's
// block has room for the longest line, else in a spare buffer of
// printed_line_max bytes and appended from there; either way the body
// stores it whole or drops it whole. Nothing else may be appended to the
// body between the start of a line and its end.

// Starts a line: two blanks, at the end of the body or in spare; returns
// where they are. The line itself follows them, with room for
// annotation_line_room characters and the line feed.
inline char *start_line(file_output &to, char *spare)
{
    char *room = body_room(to, printed_line_max);
    char *at = room ? room : spare;
    at[0] = ' ';
    at[1] = ' ';
    return at;
}

// Stores the line of len characters (no zero byte among them, at most
// annotation_line_room) after the blanks at `at`, as it is printed: by
// the terminal rule, with a line feed. A line that cannot be stored is
// dropped silently.
inline void end_line(file_output &to, bool terminal, char *at, char *spare, size_t len)
{
    if (len > annotation_line_room) len = annotation_line_room;
    if (terminal) make_shown(at + 2, len);
    at[len + 2] = '\n';
    if (at == spare)
        append_body(to, spare, len + 3);
    else
        commit_body(to, len + 3);
}

#endif
