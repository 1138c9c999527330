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

// What a failure of the case says: what it shows, the command line, and
// the files it made with their sizes.
inline std::string case_description(const e2e_case &c)
{
    std::string text = std::string(c.what) + "\n  quivern";
    for (const std::string &a : c.args) text += " '" + visible(a) + "'";
    text += "\n  files:";
    if (c.files.empty()) text += " none";
    for (const e2e_file &f : c.files)
        text += " " + visible(f.name) +
                (f.name.empty() || f.name.back() != '/' ? " (" + std::to_string(f.data.size()) +
                                                              " bytes)"
                                                        : "");
    return text;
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
    const std::string about = case_description(c);
    EXPECT_EQ(visible(r.out), visible(c.out)) << about;
    EXPECT_EQ(visible(r.err), visible(c.err)) << about;
    EXPECT_EQ(r.status, c.status) << about;
}

inline void expect_case(const e2e_case &c)
{
    temp_dir dir;
    expect_case(dir, c);
}
#endif

#endif
