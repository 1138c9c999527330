// The command line: the options record, the option scan and the usage text.
#ifndef QUIVERN_CATALOGUE_OPTIONS_H
#define QUIVERN_CATALOGUE_OPTIONS_H

#include "annotate/listing_sink.h"

#include <cstdint>

struct options_record {
    int16_t opt_time = 0;         // -t: annotation lines carry a time stamp
    int16_t opt_text[16] = {};    // indexed by text meta type; 0 is never set
    int16_t opt_valid_only = 0;   // -v: leave out files whose scan failed
    int16_t opt_header = 1;       // cleared by -h
    int16_t opt_instruments = 0;  // -i: program change lines, drum kit choice
    int16_t opt_drums = 0;        // -d: the drum report
};

// Writes the banner to standard error.
void print_banner();

// Writes the usage text to standard error and ends the run with status 1.
[[noreturn]] void print_usage();

// Scans the option groups at the start of argv into options and returns
// the index of the first pattern. Calls print_usage when no pattern
// follows or an option character is unknown.
int scan_options(int argc, char **argv, options_record &options);

// What the listing's sink takes of the options.
listing_settings listing_settings_of(const options_record &options);

#endif
