// The annotation line of a program change.
#ifndef QUIVERN_ANNOTATE_PROGRAM_LINE_H
#define QUIVERN_ANNOTATE_PROGRAM_LINE_H

#include "annotate/listing_sink.h"

// The name a program change's line shows: the General MIDI instrument, or
// on channel 10 the drum kit that the program selects.
const char *program_name(uint8_t channel, uint8_t program);

// Appends the line of one program change: the line head, the channel and
// the program's name.
void append_program_line(listing_sink &sink, const smf::program_event &e);

#endif
