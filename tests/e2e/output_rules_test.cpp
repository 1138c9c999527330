// What reaches a terminal, and what happens when standard output fails.
#include "support/e2e.h"
#include "support/midi_builder.h"

#include <csignal>

namespace {

using namespace midi;

const bytes good = smf(0, 500, {end_of_track(1000)});

run_result run_in(const temp_dir &dir, const std::vector<std::string> &args, stdout_kind out)
{
    run_options opts;
    opts.cwd = dir.path();
    opts.out = out;
    return run_quivern(args, opts);
}

TEST(OutputRules, ControlBytesAreShownOnlyOnATerminal)
{
    temp_dir dir;
    dir.write("A\x1b[2J\x7f.MID", good);
    run_result piped = run_in(dir, {"-h", "A*"}, stdout_kind::pipe);
    EXPECT_EQ(visible(piped.out), visible("A\x1b[2J\x7f   MID                   27 0  1  0:01 \n"));
    run_result tty = run_in(dir, {"-h", "A*"}, stdout_kind::terminal);
    EXPECT_EQ(visible(tty.out), visible("A?[2J?   MID                   27 0  1  0:01 \n"));
    EXPECT_EQ(tty.status, 0);
}

// The arguments, then more than standard output's buffer holds of
// listing lines (so the failure comes in the middle of the run), then more.
std::vector<std::string> around_many(std::vector<std::string> before,
                                     const std::vector<std::string> &after)
{
    for (int i = 0; i < 2000; ++i) before.push_back("A.MID");
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// After a failed write nothing more goes to standard output, but the run
// goes on to its end: every line standard error would have had comes, in
// its place, and the write error comes last, with status 2.
TEST(OutputRules, FailedWritesEndWithStatusTwo)
{
    temp_dir dir;
    dir.write("A.MID", good);
    dir.mkdir("sub");
    struct write_case {
        const char *what;
        stdout_kind kind;
        std::vector<std::string> args;
        std::string err;
        int status;
    };
    const std::string full = "quivern: write error: No space left on device\n";
    const std::string gone = "quivern: GONE.MID: No such file or directory\n";
    const std::string none = "quivern: NONE*: no match\n";
    const write_case cases[] = {
        {"full device", stdout_kind::dev_full, {"A.MID"}, std::string(banner) + full, 2},
        {"closed descriptor", stdout_kind::closed, {"A.MID"},
         std::string(banner) + "quivern: write error: Bad file descriptor\n", 2},
        {"closed with nothing to write", stdout_kind::closed, {"-h", "NONE*"},
         std::string(banner) + none, 0},
        {"full with nothing to write", stdout_kind::dev_full, {"-h", "NONE*"},
         std::string(banner) + none, 0},
        {"a message after the failed write", stdout_kind::dev_full, {"-h", "A.MID", "GONE.MID"},
         std::string(banner) + gone + full, 2},
        {"the header fails at the first message", stdout_kind::dev_full,
         {"GONE.MID", "A.MID", "NONE*"}, std::string(banner) + gone + none + full, 2},
        {"a failure in the middle, messages after it", stdout_kind::dev_full,
         around_many({"-h", "NONE*"}, {"GONE.MID", "sub", "A.MID"}),
         std::string(banner) + none + gone + "quivern: sub: Is a directory\n" + full, 2},
        {"records written while they are made", stdout_kind::dev_full,
         around_many({"--json"}, {"GONE.MID", "NONE*"}), std::string(banner) + gone + none + full,
         2},
        {"rows of the table", stdout_kind::dev_full, around_many({"--csv"}, {"GONE.MID", "NONE*"}),
         std::string(banner) + gone + none + full, 2},
        {"the total is not written after a failure", stdout_kind::dev_full,
         around_many({"--total"}, {"GONE.MID"}), std::string(banner) + gone + full, 2},
        {"a closed descriptor, messages after it", stdout_kind::closed,
         around_many({}, {"GONE.MID"}),
         std::string(banner) + gone + "quivern: write error: Bad file descriptor\n", 2},
        {"no banner with --quiet, the lines all the same", stdout_kind::dev_full,
         {"--quiet", "A.MID", "GONE.MID"}, gone + full, 2},
    };
    for (const write_case &c : cases) {
        run_result r = run_in(dir, c.args, c.kind);
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

TEST(OutputRules, AReaderThatLeavesEarlyEndsTheRunBySigpipe)
{
    temp_dir dir;
    dir.write("A.MID", good);
    // Whether the parent left SIGPIPE ignored or blocked, the run ends by it,
    // silently, as any filter's does.
    for (auto how : {run_options::sigpipe_default, run_options::sigpipe_ignored,
                     run_options::sigpipe_blocked}) {
        run_options opts;
        opts.cwd = dir.path();
        opts.out = stdout_kind::early_close;
        opts.sigpipe = how;
        for (const char *jobs : {"--jobs=1", "--jobs=4"}) {
            run_result r = run_quivern({jobs, "A.MID", "A.MID", "A.MID"}, opts);
            EXPECT_EQ(r.signal, SIGPIPE) << "SIGPIPE handling " << how << ", " << jobs;
            EXPECT_EQ(r.err, banner) << "SIGPIPE handling " << how << ", " << jobs;
        }
    }
}

} // namespace
