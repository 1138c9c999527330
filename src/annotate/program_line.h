// The annotation line of a program change.
#ifndef QUIVERN_ANNOTATE_PROGRAM_LINE_H
#define QUIVERN_ANNOTATE_PROGRAM_LINE_H

#include "annotate/annotation.h"
#include "smf/events.h"

// Appends the line of one program change: the line head, the channel and
// the program's name.
void append_program_line(annotation_output &out, const smf::program_event &e);

#endif
