// The listing's sink of the decoder, and so the whole listing of a file:
// during the scan it turns text events and program changes into
// annotation lines in the body of the file's output, and marks the drum
// notes under the kit that channel-10 program changes choose; its finish
// puts the listing line at the head and the drum report after the lines.
#ifndef QUIVERN_ANNOTATE_LISTING_SINK_H
#define QUIVERN_ANNOTATE_LISTING_SINK_H

#include "annotate/annotation.h"
#include "annotate/text_lines.h"
#include "gm/drum_kits.h"
#include "output/file_output.h"
#include "output/found_file.h"
#include "smf/events.h"
#include "smf/scan_state.h"

#include <cstdint>

// What the listing shows of a file, fixed for the run.
struct listing_settings {
    bool time = false;           // annotation lines carry a time stamp
    bool text[16] = {};          // indexed by text meta type; 0 is never set
    bool instruments = false;    // program change lines and the kit choice
    bool drums = false;          // the drum report
    bool terminal = false;       // standard output is a terminal
};

struct listing_sink {
    static constexpr unsigned events =
        smf::want_text | smf::want_programs | smf::want_drum_notes | smf::want_track_time;

    listing_settings settings;
    annotation_output lines;
    drum_usage_record drums;

    // Starts a file: its lines go to out's body; no mark, the standard kit.
    void start(file_output &out);
    // In the header, so that the decoder's loop tests the type itself and
    // calls out only for a line to print.
    void on_text(const smf::text_event &e)
    {
        if (settings.text[e.type] && e.len != 0) append_text_lines(lines, e);
    }
    void on_program(const smf::program_event &e);
    void on_drum_note(uint8_t note) { mark_drum_note(drums, note); }
    // The listing line and the drum report. False when the listing line
    // could not be stored: the annotation lines without it would be read as
    // another file's.
    bool finish(const smf::scan_result &scan, const found_file &file, file_output &out);
};

// The listing of a run that shows no annotation lines: the listing line
// alone, which the scan's result makes. The decoder reports it nothing,
// so that it passes over the events with the fewest steps.
struct plain_listing_sink {
    static constexpr unsigned events = 0;

    bool terminal = false;       // standard output is a terminal

    void start(file_output &) {}
    bool finish(const smf::scan_result &scan, const found_file &file, file_output &out);
};

// True when the settings ask for no annotation line and no drum report.
bool shows_lines(const listing_settings &settings);

#endif
