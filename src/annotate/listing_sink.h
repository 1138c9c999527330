// The listing's sink of the decoder: it turns text events and program
// changes into annotation lines, and marks the drum notes under the kit
// that channel-10 program changes choose.
#ifndef QUIVERN_ANNOTATE_LISTING_SINK_H
#define QUIVERN_ANNOTATE_LISTING_SINK_H

#include "annotate/annotation_list.h"
#include "gm/drum_kits.h"
#include "smf/events.h"

#include <cstdint>

// What the listing shows of a file, fixed for the run.
struct listing_settings {
    bool time = false;           // annotation lines carry a time stamp
    bool text[16] = {};          // indexed by text meta type; 0 is never set
    bool instruments = false;    // program change lines and the kit choice
};

struct listing_sink {
    static constexpr unsigned events =
        smf::want_text | smf::want_programs | smf::want_drum_notes | smf::want_track_time;

    listing_settings settings;
    annotation_list lines;
    drum_usage_record drums;

    void on_text(const smf::text_event &e);
    void on_program(const smf::program_event &e);
    void on_drum_note(uint8_t note) { mark_drum_note(drums, note); }
};

// Makes the sink for a run; call once, as the sink's list points into it.
void init_listing_sink(listing_sink &sink, const listing_settings &settings);

// Empties the sink for the next file: no line, no mark, the standard kit.
void reset_listing_sink(listing_sink &sink);

#endif
