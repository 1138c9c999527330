// The annotation line of a program change.
#ifndef QUIVERN_ANNOTATE_PROGRAM_LINE_H
#define QUIVERN_ANNOTATE_PROGRAM_LINE_H

#include "annotate/listing_sink.h"

// Appends the line of one program change: the line head, the channel and
// the program's name.
void append_program_line(listing_sink &sink, const smf::program_event &e);

#endif
