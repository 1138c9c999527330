// Text meta events (types 1 to 15): the name column and the text lines.
#ifndef QUIVERN_ANNOTATE_TEXT_EVENTS_H
#define QUIVERN_ANNOTATE_TEXT_EVENTS_H

#include <cstdint>

// The four-character label of each text type; types 8 to 15 have no name of
// their own. Element 0 is unused.
extern const char text_labels[16][5];

// Handles one text meta event of type 1 to 15: its zero bytes become '_'
// (in place), a sequence name fills the name column, and a selected type
// becomes annotation lines wrapped at 75 characters. data holds len bytes
// followed by a NUL.
void note_text_event(uint8_t meta_type, unsigned char *data, uint32_t len);

#endif
