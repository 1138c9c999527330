// The percussion notes a file strikes on channel 10, per drum kit.
#ifndef QUIVERN_ANNOTATE_DRUM_USAGE_H
#define QUIVERN_ANNOTATE_DRUM_USAGE_H

#include <cstdint>

void clear_drum_usage();
void note_drum_hit(uint8_t note);
void print_drum_report();

#endif
