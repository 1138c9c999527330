// The command line: the options record and the option scan.
#ifndef QUIVERN_CATALOGUE_OPTIONS_H
#define QUIVERN_CATALOGUE_OPTIONS_H

#include "annotate/listing_sink.h"

#include <cstdint>

// What --duplicates sets files side by side by: none when it is not given.
enum class duplicates_key { none, notes, bytes };

struct options_record {
    int16_t opt_time = 0;         // -t: annotation lines carry a time stamp
    int16_t opt_text[16] = {};    // indexed by text meta type; 0 is never set
    int16_t opt_valid_only = 0;   // -v: leave out files whose scan failed
    int16_t opt_header = 1;       // cleared by -h
    int16_t opt_instruments = 0;  // -i: program change lines, drum kit choice
    int16_t opt_drums = 0;        // -d: the drum report
    bool recursive = false;       // --recursive
    bool ignore_case = false;     // --ignore-case
    bool json = false;            // --json
    bool csv = false;             // --csv
    duplicates_key duplicates = duplicates_key::none;   // --duplicates[=notes|bytes]
    bool quiet = false;           // --quiet: no banner, no progress line
    bool total = false;           // --total: the total line after the listing
    bool files0 = false;          // --files0-from was given
    const char *files0_from = nullptr;   // its FILE, "-" for standard input (in argv)
    uint32_t jobs = 1;            // --jobs
};

// What the arguments ask for before anything else: --help wins over
// --version, and either over every other option argument.
enum class info_request { none, help, version };
info_request find_info_request(int argc, char **argv);

// --quiet among the option arguments, looked for before the banner is
// written (the banner comes before any message about the options).
bool find_quiet(int argc, char **argv);

// Scans the option arguments at the start of argv into options and returns
// the index of the first pattern (argc when there is none, as with
// --files0-from). Ends the run with the usage text, and a message where
// one says more, when the options cannot be run. error_terminal: standard
// error is a terminal, for the terminal rule on the arguments it repeats.
int scan_options(int argc, char **argv, options_record &options, bool error_terminal);

// What the listing's sink takes of the options.
listing_settings listing_settings_of(const options_record &options);

#endif
