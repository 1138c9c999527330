#include "annotate/text_events.h"

void note_text_event(uint8_t, unsigned char *, uint32_t) {}
