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

// A row shows the record's values, so the events of the scan go to the
// record's own sink (events_sink below), which then keeps no texts or
// program changes, only their number. One decoder serves both, so the
// record is not slowed by a second copy of the decoder's code.
struct csv_sink {
    record_sink values;
    csv_scratch scratch;

    csv_sink() { values.keep_events = false; }

    void start(file_output &out) { values.start(out); }

    // Appends the file's row to the body of out. False when storage ran
    // out, during the scan or now: a row is written whole or not at all;
    // values.lost then says why (an errno).
    bool finish(const smf::scan_result &scan, const found_file &file, file_output &out);
};

inline record_sink &events_sink(csv_sink &sink) { return sink.values; }

#endif
