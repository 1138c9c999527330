// The CSV table's sink: the values of a file's record, counted where the
// record lists them, and a row made of them once the file has ended.
#ifndef QUIVERN_CSV_CSV_SINK_H
#define QUIVERN_CSV_CSV_SINK_H

#include "csv/csv_row.h"
#include "output/file_output.h"
#include "output/found_file.h"
#include "record/record_sink.h"
#include "record/tempo_map.h"
#include "smf/events.h"
#include "smf/scan_state.h"

#include <cstdint>
#include <string>

// What a row reuses from file to file.
struct csv_scratch {
    std::string row;
    std::string text;      // a string as UTF-8, on its way into its cell
};

// A row shows the record's values, so it takes them from the record's own
// sink, which then keeps no texts or program changes, only their number;
// the one count of its own is that of the lyrics.
struct csv_sink {
    static constexpr unsigned events = record_sink::events;
    static constexpr uint8_t lyric_type = 5;

    record_sink values;
    uint64_t lyrics = 0;
    csv_scratch scratch;

    csv_sink() { values.keep_events = false; }

    void start(file_output &out)
    {
        values.start(out);
        lyrics = 0;
    }

    void on_header(const smf::header_event &e) { values.on_header(e); }
    void on_text(const smf::text_event &e)
    {
        if (e.type == lyric_type) ++lyrics;
        values.on_text(e);
    }
    void on_program(const smf::program_event &e) { values.on_program(e); }
    void on_drum_note(uint8_t note) { values.on_drum_note(note); }
    void on_tempo(const smf::tempo_event &e) { values.on_tempo(e); }
    void on_signature(const smf::signature_event &e) { values.on_signature(e); }
    void on_channel(uint8_t channel) { values.on_channel(channel); }
    void on_note_on() { values.on_note_on(); }
    void on_track_end(const smf::track_end_event &e) { values.on_track_end(e); }

    // Appends the file's row to the body of out. False when storage ran
    // out, during the scan or now: a row is written whole or not at all.
    bool finish(const smf::scan_result &scan, const found_file &file, file_output &out);
};

#endif
