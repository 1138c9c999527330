// Text meta events (types 1 to 15): the name column and the text lines.
#ifndef QUIVERN_ANNOTATE_TEXT_EVENTS_H
#define QUIVERN_ANNOTATE_TEXT_EVENTS_H

#include <cstdint>

// data holds len bytes followed by a NUL; it may be changed in place.
void note_text_event(uint8_t meta_type, unsigned char *data, uint32_t len);

#endif
