// Standard output: buffering, the terminal rule and the write-error rule.
#ifndef QUIVERN_OUTPUT_OUTPUT_H
#define QUIVERN_OUTPUT_OUTPUT_H

#include <string>

// What a run decides about standard output before it writes to it.
struct output_setup {
    bool terminal;             // standard output is a terminal
    bool error_terminal;       // standard error is a terminal
};

// Sets up the standard streams; call once before anything is written.
void init_output(output_setup &setup);

// printf to standard output; a failed write ends the run (write_failed).
void out_printf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes len bytes to standard output; a failed write ends the run.
void out_write(const char *data, size_t len);

// Text that came from outside the program (a file name, a name column, an
// annotation line) as it may be shown: unchanged, or, on a terminal, with
// every byte below 0x20 and the byte 0x7F replaced by '?'. Returns text
// itself or scratch, which then holds the copy.
const char *shown_text(const char *text, bool terminal, std::string &scratch);

// Flushes standard output and returns the exit status of a run that got
// this far: 0, or 2 after reporting a failed write.
int finish_output();

// Reports a failed write on standard error and ends the run with status 2.
[[noreturn]] void write_failed(int error);

#endif
