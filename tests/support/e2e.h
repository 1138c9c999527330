// Table-driven end-to-end cases: files to create, arguments, and the exact
// standard output, standard error and exit status expected. Each case runs
// through run_quivern, so it is also run with --jobs=4 and must print the
// same.
#ifndef QUIVERN_TESTS_E2E_H
#define QUIVERN_TESTS_E2E_H

#include "support/run_quivern.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct e2e_file {
    std::string name;   // relative to the test's directory; ending in '/': a directory
    std::string data;
};

struct e2e_case {
    const char *what;
    std::vector<e2e_file> files;
    std::vector<std::string> args;
    std::string out;                 // exact standard output
    std::string err = banner;        // exact standard error
    int status = 0;
    std::optional<std::string> in = std::nullopt;   // standard input, else /dev/null
};

// Shows control bytes so that a difference in blanks or line ends is seen.
std::string visible(const std::string &s);

// Makes the files and directories, in the order given.
inline void write_files(const temp_dir &dir, const std::vector<e2e_file> &files)
{
    for (const e2e_file &f : files) {
        if (!f.name.empty() && f.name.back() == '/')
            dir.mkdir(f.name);
        else
            dir.write(f.name, f.data);
    }
}

#ifdef QUIVERN_BINARY_PATH
// Runs the case in a directory that may already hold a tree that several
// cases share; the case's own files are added to it first.
inline void expect_case(const temp_dir &dir, const e2e_case &c)
{
    write_files(dir, c.files);
    run_options opts;
    opts.cwd = dir.path();
    opts.in = c.in;
    run_result r = run_quivern(c.args, opts);
    EXPECT_EQ(visible(r.out), visible(c.out)) << c.what;
    EXPECT_EQ(visible(r.err), visible(c.err)) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
}

inline void expect_case(const e2e_case &c)
{
    temp_dir dir;
    expect_case(dir, c);
}
#endif

#endif
