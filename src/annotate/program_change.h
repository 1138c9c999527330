// Program change lines, and the choice of drum kit by a program change on
// channel 10.
#ifndef QUIVERN_ANNOTATE_PROGRAM_CHANGE_H
#define QUIVERN_ANNOTATE_PROGRAM_CHANGE_H

#include <cstdint>

// Appends the line of one program change (status 0xC0 to 0xCF, program 0 to
// 127) and, on channel 10, makes the kit it selects the current drum kit.
void note_program_change(uint8_t status, uint8_t program);

#endif
