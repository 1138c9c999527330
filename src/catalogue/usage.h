// The banner, the usage text, the help and version texts, and the
// messages of a command line that cannot be run.
#ifndef QUIVERN_CATALOGUE_USAGE_H
#define QUIVERN_CATALOGUE_USAGE_H

// Writes the banner to standard error.
void print_banner();

// Writes the usage text to standard error and ends the run with status 1.
[[noreturn]] void print_usage();

// Writes "quivern: " and a message about one argument (shown by the
// terminal rule when standard error is a terminal) before the usage text,
// then ends the run as print_usage does: what comes before ARG, the
// argument, and what comes after it.
[[noreturn]] void usage_error(bool error_terminal, const char *before, const char *arg,
                              const char *after);

// --help: the usage text and the long options on standard output.
void print_help();

// --version.
void print_version();

#endif
