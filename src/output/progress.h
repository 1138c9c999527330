// The progress line: while a long run works with its output going to a
// file, standard error (a terminal) shows how far it has got, on one line
// rewritten in place. Only the main thread draws it, where it writes out
// each file, so the scans share nothing with it.
#ifndef QUIVERN_OUTPUT_PROGRESS_H
#define QUIVERN_OUTPUT_PROGRESS_H

#include <cstddef>
#include <cstdint>

// The line is first drawn once the run has gone on this long, then
// redrawn at most once per redraw interval.
const uint64_t progress_delay_ms = 1000;
const uint64_t progress_interval_ms = 100;

struct progress_line {
    bool enabled = false;      // standard error is a terminal that shows it
    bool shown = false;        // drawn and not erased
    uint64_t start_ms = 0;     // when the run began
    uint64_t drawn_ms = 0;     // when it was drawn last
    uint64_t files = 0;        // files scanned so far
    uint64_t bytes = 0;        // and their bytes
};

// Milliseconds of a clock that only goes forward.
uint64_t progress_clock_ms();

// Begins the run's line at now_ms; nothing is ever drawn unless enabled.
void start_progress(progress_line &p, bool enabled, uint64_t now_ms);

// Counts one more file scanned, and redraws the line when it is due.
void count_progress(progress_line &p, uint64_t size, uint64_t now_ms);

// True when the line is to be drawn (again) at now_ms.
bool progress_due(const progress_line &p, uint64_t now_ms);

// The line as drawn at now_ms: "\r", the counts, and an erasure of the
// rest of the terminal's line. out holds at least progress_text_max bytes.
const size_t progress_text_max = 160;
size_t progress_text(const progress_line &p, uint64_t now_ms, char *out);

// Erases the line, if it is shown, before another line goes to standard
// error; returns whether it was, for restore_progress.
bool erase_progress(progress_line &p);

// Draws the line again after such a line, if it was shown before it.
void restore_progress(progress_line &p, bool was_shown);

#endif
