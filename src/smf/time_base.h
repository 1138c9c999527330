// The time base of a file and the tempo it starts with, for every clock
// that turns ticks into time (the listing's and the record's).
#ifndef QUIVERN_SMF_TIME_BASE_H
#define QUIVERN_SMF_TIME_BASE_H

#include <cstdint>

namespace smf {

// Before the first Set Tempo event: 120 quarter notes a minute.
constexpr uint32_t default_tempo_usec = 500000;

// The header's time base word: ticks per quarter note, or with its top bit
// set an SMPTE rate, whose high byte, a negative 8-bit number, is minus
// the frames per second (0xE7 is 25, 0x80 is 128) and whose low byte is the
// ticks per frame. 29 frames stands for the NTSC rate of 29.97.
inline bool is_smpte(uint16_t division) { return (division & 0x8000) != 0; }
inline uint32_t smpte_frames(uint16_t division) { return 256u - (division >> 8); }
inline uint32_t smpte_ticks_per_frame(uint16_t division) { return division & 0xFFu; }

} // namespace smf

#endif
