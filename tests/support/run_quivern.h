// Runs the built quivern binary and captures everything it says.
#ifndef QUIVERN_TESTS_RUN_QUIVERN_H
#define QUIVERN_TESTS_RUN_QUIVERN_H

#include <string>
#include <vector>

enum class stdout_kind {
    pipe,        // captured in run_result::out
    dev_full,    // every write fails with ENOSPC
    closed,      // descriptor 1 is closed
    terminal,    // a pseudo-terminal in raw mode, captured in out
    early_close  // a pipe whose reader closes it before reading
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1;       // exit status, or -1 when ended by a signal
    int signal = 0;        // the signal that ended it, or 0
};

struct run_options {
    std::string cwd;       // empty: the test's own directory
    stdout_kind out = stdout_kind::pipe;
};

run_result run_program(const std::string &binary, const std::vector<std::string> &args,
                       const run_options &opts = run_options());

#ifdef QUIVERN_BINARY_PATH
// The quivern binary this test suite was built with (each test executable
// is built against its own variant of the program).
inline const char *quivern_binary() { return QUIVERN_BINARY_PATH; }

inline run_result run_quivern(const std::vector<std::string> &args,
                              const run_options &opts = run_options())
{
    return run_program(quivern_binary(), args, opts);
}
#endif

// The banner every run writes to standard error first.
extern const char banner[];
// The header and rule of the listing.
extern const char listing_header[];

#endif
