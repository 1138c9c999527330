// The listing's sink of the decoder: it turns text events and program
// changes into annotation lines in the file's output, and marks the drum
// notes under the kit that channel-10 program changes choose.
#ifndef QUIVERN_ANNOTATE_LISTING_SINK_H
#define QUIVERN_ANNOTATE_LISTING_SINK_H

#include "gm/drum_kits.h"
#include "output/file_output.h"
#include "smf/events.h"

#include <cstddef>
#include <cstdint>

// The longest text line, without the two blanks it is printed after: text
// is wrapped to it. A program change line is never cut; it takes at most
// annotation_line_room characters.
const int annotation_line_max = 75;
const size_t annotation_line_room = 100;

// What the listing shows of a file, fixed for the run.
struct listing_settings {
    bool time = false;           // annotation lines carry a time stamp
    bool text[16] = {};          // indexed by text meta type; 0 is never set
    bool instruments = false;    // program change lines and the kit choice
    bool terminal = false;       // standard output is a terminal
};

struct listing_sink {
    static constexpr unsigned events =
        smf::want_text | smf::want_programs | smf::want_drum_notes | smf::want_track_time;

    listing_settings settings;
    file_output *out = nullptr;  // the body takes the lines
    drum_usage_record drums;

    void on_text(const smf::text_event &e);
    void on_program(const smf::program_event &e);
    void on_drum_note(uint8_t note) { mark_drum_note(drums, note); }
};

// Starts a file: its lines go to out's body; no mark, the standard kit.
void reset_listing_sink(listing_sink &sink, file_output &out);

// Stores one annotation line (len bytes, no zero byte among them) as it is
// printed: two blanks, the line by the terminal rule, a line feed. A line
// that cannot be stored is dropped silently.
void append_annotation(listing_sink &sink, const char *line, size_t len);

#endif
