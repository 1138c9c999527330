// Standard output: buffering, the terminal rule and the write-error rule.
#ifndef QUIVERN_CATALOGUE_OUTPUT_H
#define QUIVERN_CATALOGUE_OUTPUT_H

#include <string>

// Sets up standard output; call once before anything is written to it.
void init_output();

// True when standard output is a terminal (decided by init_output).
extern bool output_is_terminal;

// printf to standard output; a failed write ends the run (write_failed).
void out_printf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Text that came from outside the program (a file name, a name column, an
// annotation line) as it may be shown: unchanged, or, on a terminal, with
// every byte below 0x20 and the byte 0x7F replaced by '?'. Returns text
// itself or scratch, which then holds the copy.
const char *shown_text(const char *text, std::string &scratch);

// Flushes standard output and returns the exit status of a run that got
// this far: 0, or 2 after reporting a failed write.
int finish_output();

// Reports a failed write on standard error and ends the run with status 2.
[[noreturn]] void write_failed(int error);

#endif
