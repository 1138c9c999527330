// Storage that runs out at any allocation of a run. A build of the program
// whose operator new fails on demand is run once per allocation that a
// normal run makes: with that allocation alone failing, and with it and
// every later one failing. Each run must have the shape that
// support/output_shape.h describes: no crash, nothing garbled, the header
// and the files already written kept, and every loss told on standard
// error.
#include "support/e2e.h"
#include "support/output_shape.h"
#include "support/rich_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

using namespace midi;

const char failing_binary[] = QUIVERN_FAILING_BINARY_PATH;

// Files of every kind, in folders whose names and paths are too long for
// a string's own storage, so that making their tasks allocates.
void write_tree(const temp_dir &dir)
{
    bytes talk;
    for (int i = 0; i < 60; ++i) talk += text(10, 1 + i % 7, bytes(66, char('a' + i % 26)));
    dir.write("A.MID", rich_format1().data);
    dir.write("BAD.MID", "RIFF....");
    dir.write("CUT.MID", rich_format1().data.substr(0, 100));
    dir.write("a-song-with-a-long-name.mid", rich_smpte().data);
    dir.mkdir("sub");
    dir.write("sub/FMT2.MID", rich_format2().data);
    dir.write("sub/odd-statuses-file.mid", odd_statuses().data);
    dir.mkdir("sub/a-folder-with-a-long-name");
    dir.write("sub/a-folder-with-a-long-name/MANY.MID", many_tracks(12).data);
    dir.mkdir("talk");
    dir.write("talk/TALK.MID", smf(0, 96, {talk + end_of_track()}));
}

std::string write_list(const temp_dir &scratch)
{
    const char entries[] = "A.MID\0sub/odd-statuses-file.mid\0missing-file-of-the-list.mid\0"
                           "sub/a-folder-with-a-long-name/MANY.MID\0sub\0talk/TALK.MID";
    return scratch.write("list", std::string(entries, sizeof entries - 1));
}

struct failing_command {
    const char *what;
    std::vector<std::string> args;
    output_form form;
};

run_result run_failing(const temp_dir &dir, const std::vector<std::string> &args,
                       const std::string &env)
{
    run_options opts;
    opts.cwd = dir.path();
    if (!env.empty()) opts.env = {env};
    return run_program(failing_binary, args, opts);
}

// The allocations a normal run asks for, and what it prints.
unsigned long long count_allocations(const temp_dir &dir, const std::vector<std::string> &args,
                                     run_result &normal)
{
    temp_dir scratch;
    const std::string count = scratch.path() + "/count";
    normal = run_failing(dir, args, "QUIVERN_ALLOCATION_COUNT=" + count);
    std::ifstream in(count);
    unsigned long long n = 0;
    in >> n;
    return n;
}

// Runs the command with each allocation up to the count and a margin
// failing, alone and onward; margin covers runs of several jobs, whose
// counts vary with the order the threads meet.
void expect_every_failure_handled(const temp_dir &dir, const failing_command &c,
                                  unsigned long long margin)
{
    run_result normal;
    unsigned long long total = count_allocations(dir, c.args, normal);
    ASSERT_GT(total, 0u) << c.what;
    // With nothing failing, the test build prints what the program does.
    run_options opts;
    opts.cwd = dir.path();
    ASSERT_EQ(run_difference(normal, run_program(quivern_binary(), c.args, opts)), "") << c.what;
    int told = 0;
    for (unsigned long long n = 1; n <= total + margin; ++n) {
        for (const char *mode : {"QUIVERN_FAIL_ONLY=", "QUIVERN_FAIL_FROM="}) {
            run_result r = run_failing(dir, c.args, mode + std::to_string(n));
            std::string fault = shape_fault(normal, r, c.form);
            ASSERT_EQ(fault, "") << c.what << ", " << mode << n << " of " << total << ":\n"
                                 << visible(r.out) << visible(r.err);
            told += out_of_memory_lines(r.err) > 0;
        }
    }
    // The runs met failures that could be seen, not only ones that cost
    // nothing.
    EXPECT_GT(told, 0) << c.what;
}

TEST(OutOfMemory, EveryAllocationOfARunMayFail)
{
    temp_dir dir, scratch;
    write_tree(dir);
    const std::string list = write_list(scratch);
    const failing_command commands[] = {
        {"the listing under headings", {"-*dit", "--recursive", "*", "nowhere/*", "*.kar"},
         output_form::headed_listing},
        {"records", {"--json", "--recursive", "*", "nowhere/*"}, output_form::records},
        // The table's rows are lines, each whole or missing, as records are.
        {"the table", {"--csv", "--recursive", "*", "nowhere/*"}, output_form::records},
        {"the listing of a list", {"-*dit", "--files0-from=" + list}, output_form::headed_listing},
        {"valid files only, without headings", {"-hvi", "*", "sub/*"}, output_form::listing},
        {"duplicates by notes", {"--duplicates", "--recursive", "*", "nowhere/*"},
         output_form::duplicates},
        {"duplicates by bytes", {"--duplicates=bytes", "-v", "*", "sub/*", "*", "talk/*"},
         output_form::duplicates},
    };
    for (const failing_command &c : commands) expect_every_failure_handled(dir, c, 1);
}

// The same with worker threads, which allocate at the same time as the
// main thread; the count is shared by all of them.
TEST(JobsOutOfMemory, EveryAllocationOfARunOfJobsMayFail)
{
    temp_dir dir, scratch;
    write_tree(dir);
    const std::string list = write_list(scratch);
    const failing_command commands[] = {
        {"the listing under headings", {"--jobs=3", "-*dit", "--recursive", "*", "nowhere/*"},
         output_form::headed_listing},
        {"records", {"--jobs=3", "--json", "--recursive", "*"}, output_form::records},
        {"the table", {"--jobs=3", "--csv", "--recursive", "*"}, output_form::records},
        {"duplicates by notes", {"--jobs=3", "--duplicates", "--recursive", "*", "*"},
         output_form::duplicates},
        {"the listing of a list", {"--jobs=2", "-*dit", "--files0-from=" + list},
         output_form::headed_listing},
    };
    for (const failing_command &c : commands) expect_every_failure_handled(dir, c, 8);
}

// The shape itself: what it takes and what it refuses.
TEST(OutOfMemory, TheAcceptableShape)
{
    const std::string oom = std::string(": ") + std::strerror(ENOMEM) + "\n";
    const std::string head = listing_header;
    const std::string a = "A        MID   1\n  one\n  two\n", b = "B        MID   2\n";
    const std::string c = "C        MID   3\n Drums Used (General Midi):\n  \n   <None>\n\n";
    run_result normal;
    normal.out = head + ".:\n" + a + b + "\nsub:\n" + c;
    normal.err = std::string(banner) + "quivern: gone/*: No such file or directory\n";
    normal.status = 1;
    struct shape_case {
        const char *what;
        std::string out, err;
        int status, signal;
        bool accepted;
    };
    // Each case's run is judged against the normal one; accepted says
    // whether its shape is one a run that ran out of memory may have.
    auto expect_shapes = [](const run_result &normal_run, const auto &table, output_form form) {
        for (const shape_case &s : table) {
            run_result r;
            r.out = s.out;
            r.err = s.err;
            r.status = s.status;
            r.signal = s.signal;
            std::string fault = shape_fault(normal_run, r, form);
            EXPECT_EQ(fault.empty(), s.accepted) << s.what << ": " << fault;
        }
    };
    const std::string err = normal.err;
    const std::string told = err + "quivern: *" + oom;
    const shape_case cases[] = {
        {"the normal run", normal.out, err, 1, 0, true},
        {"files lost and told", head + ".:\n" + a, told, 1, 0, true},
        {"the first directory lost, and its heading", head + "sub:\n" + c, told, 1, 0, true},
        {"everything lost but the header", head, std::string(banner) + "quivern: *" + oom, 1, 0,
         true},
        {"a file lost silently", head + ".:\n" + a + "\nsub:\n" + c, err, 1, 0, false},
        {"a line of standard error lost silently", normal.out, banner, 1, 0, false},
        {"an annotation line lost", head + ".:\n" + b + "A        MID   1\n  one\n", told, 1, 0,
         false},
        {"the last lines of a file lost and told", head + ".:\nA        MID   1\n  one\n" + b +
         "\nsub:\n" + c, told, 1, 0, true},
        {"the last lines of a file lost silently", head + ".:\nA        MID   1\n  one\n" + b +
         "\nsub:\n" + c, err, 1, 0, false},
        {"a line from the middle of a file lost", head + ".:\nA        MID   1\n  two\n" + b +
         "\nsub:\n" + c, told, 1, 0, false},
        {"lines lost for another reason, told", head + ".:\nA        MID   1\n" + b + "\nsub:\n" + c,
         err + "quivern: A.MID: " + std::strerror(EIO) + "\n", 1, 0, true},
        {"a heading lost", head + ".:\n" + a + b + c, told, 1, 0, false},
        {"an empty line before the first heading", head + "\nsub:\n" + c, told, 1, 0, false},
        {"files out of order", head + ".:\n" + b + a, told, 1, 0, false},
        {"the header lost", ".:\n" + a, told, 1, 0, false},
        {"a line cut short", normal.out.substr(0, normal.out.size() - 3), told, 1, 0, false},
        {"a crash", head, told, -1, 6, false},
        {"a loss with the wrong status", head, told, 0, 0, false},
        {"a message of its own", normal.out, err + "quivern: *: out of memory\n", 1, 0, false},
    };
    expect_shapes(normal, cases, output_form::headed_listing);
    run_result records;
    records.out = "{\"path\":\"A.MID\"}\n{\"path\":\"B.MID\"}\n";
    records.err = banner;
    records.status = 0;
    run_result kept = records, cut = records;
    kept.out = "{\"path\":\"B.MID\"}\n";
    kept.err += "quivern: A.MID" + oom;
    kept.status = 1;
    cut.out = "{\"path\":\"A.MID\"}\n{\"path\":";
    cut.err = kept.err;
    cut.status = 1;
    EXPECT_EQ(shape_fault(records, kept, output_form::records), "");
    EXPECT_NE(shape_fault(records, cut, output_form::records), "");

    run_result sets;
    sets.out = "fingerprint 1, 3 files:\nA\nB\nC\n\nfingerprint 2, 2 files:\nD\nE\n";
    sets.err = banner;
    sets.status = 0;
    const std::string lost = std::string(banner) + "quivern: A" + oom;
    const shape_case set_cases[] = {
        {"the normal run", sets.out, banner, 0, 0, true},
        {"a file lost and told", "fingerprint 1, 2 files:\nB\nC\n\nfingerprint 2, 2 files:\nD\nE\n",
         lost, 1, 0, true},
        {"a set gone with its second file, and told", "fingerprint 1, 3 files:\nA\nB\nC\n", lost, 1,
         0, true},
        {"a file lost silently", "fingerprint 1, 2 files:\nB\nC\n\nfingerprint 2, 2 files:\nD\nE\n",
         banner, 0, 0, false},
        {"a set miscounted", "fingerprint 1, 3 files:\nB\nC\n\nfingerprint 2, 2 files:\nD\nE\n",
         lost, 1, 0, false},
        {"a set of one file", "fingerprint 1, 1 files:\nB\n", lost, 1, 0, false},
        {"files of two sets mixed", "fingerprint 1, 2 files:\nA\nD\n", lost, 1, 0, false},
        {"no empty line between sets", "fingerprint 1, 2 files:\nB\nC\nfingerprint 2, 2 files:\nD\nE\n",
         lost, 1, 0, false},
    };
    expect_shapes(sets, set_cases, output_form::duplicates);
}

} // namespace
