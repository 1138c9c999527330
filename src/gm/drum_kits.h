// The drum kits of channel 10: which kit a program change selects, and the
// record of which percussion notes a file strikes under each kit.
#ifndef QUIVERN_GM_DRUM_KITS_H
#define QUIVERN_GM_DRUM_KITS_H

#include "gm/gm_names.h"

#include <cstdint>

// The drum kit that a program number selects on channel 10: 0 to 5, or 6
// (unknown_drum_kit) for a program that selects none of them.
int drum_kit_for_program(uint8_t program);

// The name a program change is shown with: the General MIDI instrument, or
// on the drum channel the drum kit the program selects.
const char *program_name(bool drum_channel, uint8_t program);

// [kit][note - first_drum_note]: true once the note was struck under the
// kit. It tells which notes were struck, not how often. kit is the kit, 0
// to 5, under which notes are marked now; it is never 6. The marks are
// bool, not bytes: a store of a byte may change any object, so after each
// mark the compiler would read kit again, where a run of drum notes can
// keep it in a register.
struct drum_usage_record {
    bool struck[drum_kit_count][drum_note_count];
    int16_t kit;
};

// Clears every mark and makes kit 0 current.
void clear_drum_usage(drum_usage_record &usage);

// Makes the kit that a channel-10 program change selects current. Kit 6 is
// a name only: its notes count under the standard kit.
void select_drum_kit(drum_usage_record &usage, uint8_t program);

// Marks a note-on's note number under the current kit. Only notes 27 to 88
// have names; any other number is ignored. Inline: it runs for every
// note-on of channel 10.
inline void mark_drum_note(drum_usage_record &usage, uint8_t note)
{
    // The kit's row is taken whatever the note, so that a loop of marks
    // can take it once.
    bool *row = usage.struck[usage.kit];
    if (note >= first_drum_note && note <= last_drum_note) row[note - first_drum_note] = true;
}

#endif
