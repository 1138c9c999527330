/*
 * Builds one annotation line in a stack buffer, cut to annotation_line_room characters, and hands
 * it to the output body as a single piece.
 */
#include "annotate/annotation.h"

#include "output/output.h"

#include <cstring>

void append_annotation(annotation_output &out, const char *line, size_t len)
{
    char printed[annotation_line_room + 3];
    if (len > annotation_line_room) len = annotation_line_room;
    printed[0] = ' ';
    printed[1] = ' ';
    std::memcpy(printed + 2, line, len);
    if (out.terminal) make_shown(printed + 2, len);
    printed[len + 2] = '\n';
    append_body(*out.to, printed, len + 3);
}
