// The listing line of a file (its name, size, format, tracks, time and
// name column), and the column header with its rule above all of them.
#ifndef QUIVERN_ANNOTATE_LISTING_LINE_H
#define QUIVERN_ANNOTATE_LISTING_LINE_H

#include "output/file_output.h"
#include "output/found_file.h"
#include "smf/scan_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The most bytes of a file name the listing shows; no file system names a
// file with more.
const size_t shown_name_max = 1024;

// Builds the name as the listing shows it into out (which holds at least
// shown_name_max + 10 bytes) and returns its length: the extension of an
// 8.3 name starts in column 9; longer names are shown whole.
size_t build_display_name(std::string_view file_name, char *out);

// The longest listing line: the shown name filled to 14 columns, the
// columns between it and the name column, the name column and its line
// feed. It fits in the head's own storage, so that storing it never needs
// memory that may not be had.
const size_t listing_middle_max = 64;
const size_t listing_line_max = shown_name_max + 16 + listing_middle_max + smf::message_max + 2;
static_assert(listing_line_max <= head_inline_size, "a listing line fits in the head");

// Writes the column header and its rule to standard output; 0, or the
// errno of a failed write.
int write_column_header();

// Appends the listing line of a file to the head of its output, as one
// piece: its name and size, and what its scan found. terminal: standard
// output is a terminal. False when it could not be stored.
bool append_listing_line(const found_file &file, const smf::scan_result &scan, bool terminal,
                         file_output &out);

#endif
