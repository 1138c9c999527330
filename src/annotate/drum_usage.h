// The percussion notes a file strikes on channel 10, per drum kit, and the
// drum report that lists them.
#ifndef QUIVERN_ANNOTATE_DRUM_USAGE_H
#define QUIVERN_ANNOTATE_DRUM_USAGE_H

#include "gm/gm_names.h"

#include <cstdint>

// [kit][note - first_drum_note]: 1 once the note was struck under the kit.
// It tells which notes were struck, not how often.
extern uint8_t drum_usage[drum_kit_count][drum_note_count];
// The kit, 0 to 5, under which drum notes are marked now. Only a program
// change on channel 10 changes it; it is never 6.
extern int16_t drum_kit;

// Clears every mark and makes kit 0 current; called as each file's scan
// begins, so nothing carries over from one file to the next.
void clear_drum_usage();
// Marks a note-on's note number under the current kit. Only notes 27 to
// 88 have names; any other number is ignored.
// Inline: the scanner calls it for every note-on of channel 10.
inline void note_drum_hit(uint8_t note)
{
    if (note >= first_drum_note && note <= last_drum_note)
        drum_usage[drum_kit][note - first_drum_note] = 1;
}
// Prints the drum report of the file just scanned on standard output.
void print_drum_report();

#endif
