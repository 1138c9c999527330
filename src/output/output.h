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

// Text that came from outside the program (a file name, a name column, an
// annotation line) as it may be shown: unchanged, or, on a terminal, with
// every byte below 0x20 and the byte 0x7F replaced by '?'. Returns text
// itself or scratch, which then holds the copy.
const char *shown_text(const char *text, bool terminal, std::string &scratch);

// The terminal rule in place, on len bytes of a copy.
void make_shown(char *text, size_t len);

// Writes len bytes to stdout, by the terminal rule when terminal is set.
// Returns 0 or the errno of a failed write.
int write_shown(const char *data, size_t len, bool terminal);

// Writes text from outside the program to standard error, by the terminal
// rule when error_terminal is set; it takes no storage, so that a message
// about storage running out can still be written.
void write_error_text(const char *text, bool error_terminal);

// Writes a line to standard error: "quivern: ", subject (by the terminal
// rule when error_terminal is set), ": " and reason. With flush_first,
// standard output is flushed before it, so that the line stands after
// what was listed before it where both streams go to one place. The line
// is written either way; returns 0, or the errno of a failed flush.
int report_line(const char *subject, const char *reason, bool error_terminal, bool flush_first);

// Flushes standard output: 0, or the errno of a failed write.
int flush_output();

// Flushes standard output and returns the exit status of a run that got
// this far: 0, or 2 after reporting a failed write.
int finish_output();

// Reports a failed write on standard error and ends the run with status 2.
// Standard output is not flushed again: after a failed write nothing more
// is written to it.
[[noreturn]] void write_failed(int error);

#endif
