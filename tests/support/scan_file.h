// Scans bytes as the catalogue loop would scan a file holding them.
#ifndef QUIVERN_TESTS_SCAN_FILE_H
#define QUIVERN_TESTS_SCAN_FILE_H

#include "catalogue/file_summary.h"
#include "catalogue/options.h"
#include "smf/midi_scanner.h"
#include "support/temp_dir.h"

#include <string>

struct scan_outcome {
    int result;
    std::string midi_name;
    char format_char;
    int track_count;
    uint32_t file_time_usec;
};

inline scan_outcome scan_bytes(const std::string &data)
{
    temp_dir dir;
    dir.write("T.MID", data);
    arg_drive.clear();
    arg_dir = dir.path() + "/";
    file_summary.file_name = "T.MID";
    file_summary.file_size = data.size();
    scan_outcome o;
    o.result = scan_midi_file();
    o.midi_name = file_summary.midi_name;
    o.format_char = file_summary.format_char;
    o.track_count = file_summary.track_count;
    o.file_time_usec = file_summary.file_time_usec;
    return o;
}

#endif
