// The annotation lines of a text meta event.
#ifndef QUIVERN_ANNOTATE_TEXT_LINES_H
#define QUIVERN_ANNOTATE_TEXT_LINES_H

#include "annotate/annotation.h"
#include "smf/events.h"

// Appends the lines of one text event of type 1 to 15 with at least one
// data byte: the line head, the label, and the text wrapped at 75
// characters, each zero byte shown as '_'.
void append_text_lines(annotation_output &out, const smf::text_event &e);

#endif
