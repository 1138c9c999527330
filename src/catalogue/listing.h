// The column header, the rule and the listing line of one file.
#ifndef QUIVERN_CATALOGUE_LISTING_H
#define QUIVERN_CATALOGUE_LISTING_H

#include "smf/scan_state.h"

#include <cstdint>
#include <string>

// Builds the name as the listing shows it: the extension of an 8.3 name
// starts in column 9; longer names are shown whole.
void build_display_name(const std::string &file_name, std::string &shown);

void print_header();

// Texts reused from line to line, so that a line costs no allocation.
struct listing_scratch {
    std::string display_name;
    std::string shown_name;
    std::string shown_midi_name;
};

// Prints the listing line of a file: its name and size, and what its scan
// found. terminal: standard output is a terminal.
void print_listing_line(const std::string &file_name, uint64_t file_size,
                        const smf::scan_result &scan, bool terminal, listing_scratch &scratch);

#endif
