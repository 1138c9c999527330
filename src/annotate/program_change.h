// Program change lines and the choice of drum kit on channel 10.
#ifndef QUIVERN_ANNOTATE_PROGRAM_CHANGE_H
#define QUIVERN_ANNOTATE_PROGRAM_CHANGE_H

#include <cstdint>

// status is 0xC0 to 0xCF, program 0 to 127.
void note_program_change(uint8_t status, uint8_t program);

#endif
