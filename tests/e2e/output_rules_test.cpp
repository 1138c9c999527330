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

TEST(OutputRules, FailedWritesEndWithStatusTwo)
{
    temp_dir dir;
    dir.write("A.MID", good);
    struct write_case {
        const char *what;
        stdout_kind kind;
        std::vector<std::string> args;
        std::string err;
        int status;
    };
    const write_case cases[] = {
        {"full device", stdout_kind::dev_full, {"A.MID"},
         std::string(banner) + "quivern: write error: No space left on device\n", 2},
        {"closed descriptor", stdout_kind::closed, {"A.MID"},
         std::string(banner) + "quivern: write error: Bad file descriptor\n", 2},
        {"closed with nothing to write", stdout_kind::closed, {"-h", "NONE*"},
         std::string(banner) + "quivern: NONE*: no match\n", 0},
        {"full with nothing to write", stdout_kind::dev_full, {"-h", "NONE*"},
         std::string(banner) + "quivern: NONE*: no match\n", 0},
        // Output goes out before a message about a later argument; when it
        // cannot, the write error ends the run, and its status wins.
        {"a write error before a message", stdout_kind::dev_full, {"-h", "A.MID", "GONE.MID"},
         std::string(banner) + "quivern: write error: No space left on device\n", 2},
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
