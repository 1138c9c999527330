// The column header, the rule and the listing line of one file.
#ifndef QUIVERN_CATALOGUE_LISTING_H
#define QUIVERN_CATALOGUE_LISTING_H

#include "output/file_output.h"
#include "smf/scan_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The most bytes of a file name the listing shows; no file system names a
// file with more.
const size_t shown_name_max = 1024;

// Builds the name as the listing shows it into out (which holds at least
// shown_name_max + 10 bytes) and returns its length: the extension of an
// 8.3 name starts in column 9; longer names are shown whole.
size_t build_display_name(const std::string &file_name, char *out);

void print_header();

// Appends the listing line of a file to the head of its output: its name
// and size, and what its scan found. terminal: standard output is a
// terminal.
void append_listing_line(const std::string &file_name, uint64_t file_size,
                         const smf::scan_result &scan, bool terminal, file_output &out);

#endif
