// The column header, the rule and the listing line of one file.
#ifndef QUIVERN_CATALOGUE_LISTING_H
#define QUIVERN_CATALOGUE_LISTING_H

#include <string>

// Builds the name as the listing shows it: the extension of an 8.3 name
// starts in column 9; longer names are shown whole.
void build_display_name(const std::string &file_name, std::string &shown);

void print_header();

// Prints the listing line of the file just scanned.
void print_listing_line();

#endif
