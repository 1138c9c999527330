// The values of one listing line, and the argument being expanded.
#ifndef QUIVERN_CATALOGUE_FILE_SUMMARY_H
#define QUIVERN_CATALOGUE_FILE_SUMMARY_H

#include <cstdint>
#include <string>

// The longest text of the name column: a sequence name is cut to it, and
// every message of the scanner fits in it.
const int midi_name_max = 34;

struct file_summary_record {
    std::string file_name;          // the match's name, as the search gave it
    uint64_t file_size;             // its size when the search began
    char midi_name[midi_name_max + 1];
    char format_char;               // '-' until the header is accepted
    int16_t track_count;            // 0 until the header is accepted
    uint32_t file_time_usec;
};

extern file_summary_record file_summary;

// Drive and directory of the argument being expanded; each file's path is
// these two and the found name, joined.
extern std::string arg_drive;
extern std::string arg_dir;

#endif
