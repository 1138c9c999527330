// Runs the built quivern binary and captures everything it says.
#ifndef QUIVERN_TESTS_RUN_QUIVERN_H
#define QUIVERN_TESTS_RUN_QUIVERN_H

#include <optional>
#include <string>
#include <vector>

#ifdef QUIVERN_BINARY_PATH
#include <gtest/gtest.h>
#endif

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
    // How the program finds SIGPIPE: as a parent may leave it, ignored or
    // blocked, or with its default action.
    enum { sigpipe_default, sigpipe_ignored, sigpipe_blocked } sigpipe = sigpipe_default;
    // The bytes standard input holds, through a pipe that ends after them;
    // none: standard input is /dev/null.
    std::optional<std::string> in;
    bool in_closed = false;         // standard input is a closed descriptor
    // The child's limit of open files (soft and hard), 0 for the parent's:
    // as `ulimit -n` would set it.
    unsigned open_files = 0;
    // Standard error goes where standard output goes (both then come back
    // in out), so that a test sees the order in which the lines of the
    // two streams were written. Only with the pipe kind.
    bool err_to_out = false;
    std::vector<std::string> env;   // "NAME=value" added to the environment
};

run_result run_program(const std::string &binary, const std::vector<std::string> &args,
                       const run_options &opts = run_options());

// A run that has begun and is not yet collected, so that a test can act
// while the program waits on a pipe that nobody reads yet.
struct started_run {
    int pid = -1;
    int out_fd = -1;   // the read end of standard output (pipe kinds), or -1
    int err_fd = -1;   // the read end of standard error
};

started_run start_program(const std::string &binary, const std::vector<std::string> &args,
                          const run_options &opts = run_options());

// A pseudo-terminal in raw mode (no "\n" turned into "\r\n"): the side a
// child writes to, and the master side the test reads.
void open_raw_terminal(int &child_fd, int &parent_fd);

// Waits until the program has filled its standard output pipe, and so is
// held in a write; false after ten seconds.
bool wait_for_full_pipe(const started_run &run);

// Reads what is left of both streams (standard output only while out_fd is
// not -1) and waits for the program to end.
run_result finish_program(started_run &run);

// The arguments with --jobs=N put before them, where it is an option
// whatever follows.
std::vector<std::string> with_jobs(int jobs, const std::vector<std::string> &args);

// What differs between two runs, or "" when they printed the same bytes on
// both streams and ended alike.
std::string run_difference(const run_result &a, const run_result &b);

#ifdef QUIVERN_BINARY_PATH
// The quivern binary this test suite was built with (each test executable
// is built against its own variant of the program).
inline const char *quivern_binary() { return QUIVERN_BINARY_PATH; }

// The jobs of the second run that run_quivern makes.
const int compared_jobs = 4;

// Runs quivern, and once more with --jobs=4 before the arguments: several
// jobs must print byte for byte what one prints, so a difference fails the
// calling test (as a failure of its own, apart from the test's checks).
// Returns what the first run, of one job, gave.
inline run_result run_quivern(const std::vector<std::string> &args,
                              const run_options &opts = run_options())
{
    run_result one = run_program(quivern_binary(), args, opts);
    run_result jobs = run_program(quivern_binary(), with_jobs(compared_jobs, args), opts);
    std::string difference = run_difference(one, jobs);
    if (!difference.empty()) {
        std::string shown;
        for (const std::string &a : args) shown += " " + a;
        ADD_FAILURE() << "--jobs=" << compared_jobs << " against one job, arguments" << shown
                      << ": " << difference;
    }
    return one;
}

inline started_run start_quivern(const std::vector<std::string> &args,
                                 const run_options &opts = run_options())
{
    return start_program(quivern_binary(), args, opts);
}
#endif

// The banner every run writes to standard error first.
extern const char banner[];
// The header and rule of the listing.
extern const char listing_header[];

#endif
