// The total line of --total: how many files were listed, their bytes,
// how long they play, and how many could not be read as MIDI files.
#ifndef QUIVERN_CATALOGUE_RUN_TOTAL_H
#define QUIVERN_CATALOGUE_RUN_TOTAL_H

#include "smf/scan_state.h"

#include <cstddef>
#include <cstdint>

struct run_total {
    uint64_t files = 0;
    uint64_t bytes = 0;
    uint64_t time_usec = 0;    // the listing's times, summed; stays at 2^64 - 1
    uint64_t not_midi = 0;     // files whose scan's result was 1
};

// Counts one listed file: its size and what its scan found.
void add_to_total(run_total &t, uint64_t size, const smf::scan_result &scan);

// The rule and the total line, ended by a line feed. out holds at least
// total_text_max bytes; returns the length.
const size_t total_text_max = 256;
size_t total_text(const run_total &t, char *out);

#endif
