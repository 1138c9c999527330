// Scans bytes as the catalogue would scan a file holding them, with any
// sink, or with one that wants nothing.
#ifndef QUIVERN_TESTS_SCAN_FILE_H
#define QUIVERN_TESTS_SCAN_FILE_H

#include "smf/scanner.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

struct scan_outcome {
    int result;
    std::string midi_name;   // the name column
    std::string message;
    char format_char;        // as the listing shows it: '-' until the header is accepted
    int track_count;
    uint64_t file_time_usec;
};

struct quiet_sink {
    static constexpr unsigned events = 0;
};

// The scan of a file that holds data; the search is taken to have reported
// size bytes (the data's own size unless given).
template <class Sink>
scan_outcome scan_bytes(const std::string &data, Sink &sink, uint64_t size)
{
    temp_dir dir;
    std::string path = dir.write("T.MID", data);
    std::unique_ptr<smf::scan_state> state(new smf::scan_state);
    input_handle file = open_input(path.c_str());
    const smf::scan_result &r = smf::scan_smf(*state, sink, file, size);
    close_input(file);
    const char format_char = r.header_accepted ? char('0' + r.format) : '-';
    return scan_outcome{r.status,         r.name_column,       r.message,
                        format_char,      r.track_count,       r.file_time_usec};
}

template <class Sink>
scan_outcome scan_bytes(const std::string &data, Sink &sink)
{
    return scan_bytes(data, sink, data.size());
}

inline scan_outcome scan_bytes(const std::string &data)
{
    quiet_sink sink;
    return scan_bytes(data, sink);
}

#endif
