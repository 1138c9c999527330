// The Standard MIDI File scanner and its track clock.
#ifndef QUIVERN_SMF_MIDI_SCANNER_H
#define QUIVERN_SMF_MIDI_SCANNER_H

#include <cstdint>

struct track_clock_record {
    uint32_t tempo_usec;           // microseconds per quarter note
    uint32_t ticks_per_quarter;    // metrical time base, 0 for SMPTE
    uint32_t smpte_ticks_per_sec;  // SMPTE time base, 0 for metrical
    uint32_t pending_ticks;        // delta ticks since the last conversion
    uint32_t track_time_usec;      // time of the track up to that conversion
};

extern track_clock_record track_clock;

// 0-based index of the track being scanned; kept wider than the header's
// 16-bit count so that stepping past the last track never wraps.
extern int32_t track_index;

// Meta data as handed to the text handler: at most this many bytes are kept.
const uint32_t meta_data_max = 255;

// Scans the file named by arg_drive, arg_dir and file_summary.file_name,
// filling the file summary; 1 when the file cannot be opened, is no
// Standard MIDI File or lacks an announced track chunk, else 0.
int scan_midi_file();

// Converts the pending ticks into track time.
void flush_ticks();

#endif
