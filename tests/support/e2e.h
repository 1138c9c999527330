// Table-driven end-to-end cases: files to create, arguments, and the exact
// standard output, standard error and exit status expected. Each case runs
// through run_quivern, so it is also run with --jobs=4 and must print the
// same.
#ifndef QUIVERN_TESTS_E2E_H
#define QUIVERN_TESTS_E2E_H

#include "support/run_quivern.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct e2e_file {
    std::string name;   // relative to the test's directory
    std::string data;
};

struct e2e_case {
    const char *what;
    std::vector<e2e_file> files;
    std::vector<std::string> args;
    std::string out;                 // exact standard output
    std::string err = banner;        // exact standard error
    int status = 0;
};

// Shows control bytes so that a difference in blanks or line ends is seen.
std::string visible(const std::string &s);

#ifdef QUIVERN_BINARY_PATH
inline void expect_case(const e2e_case &c)
{
    temp_dir dir;
    for (const e2e_file &f : c.files) dir.write(f.name, f.data);
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern(c.args, opts);
    EXPECT_EQ(visible(r.out), visible(c.out)) << c.what;
    EXPECT_EQ(visible(r.err), visible(c.err)) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
}
#endif

#endif
