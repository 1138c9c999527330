// Several jobs against one: whatever the files, the options, the faults of
// standard output and the changes made to the files while a run goes on,
// --jobs=N prints byte for byte what one job prints, on both streams, and
// ends the same way. (Every end-to-end case is also run with --jobs=4, by
// run_quivern; these are the larger runs.)
#include "catalogue/job_pool.h"
#include "output/file_output.h"
#include "output/formatters.h"
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/rich_files.h"

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace midi;

const int job_counts[] = {2, 4, 16};

std::string numbered(char letter, size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%c%04zu.MID", letter, i);
    return name;
}

// The name as the listing shows it: the base filled to 9 columns.
std::string shown(const std::string &name)
{
    size_t dot = name.find('.');
    return name.substr(0, dot) + std::string(9 - dot, ' ') + name.substr(dot + 1);
}

// A listing line: the shown name, the size the search found, the rest.
std::string listing_line(const std::string &name, size_t size, const std::string &rest)
{
    char size_text[8];
    format_file_size(size, size_text);
    std::string s = shown(name);
    return s + std::string(14 - s.size(), ' ') + "            " + size_text + " " + rest + "\n";
}

std::string joined(const std::vector<std::string> &args)
{
    std::string s;
    for (const std::string &a : args) s += " " + a;
    return s;
}

// Runs quivern with one job and with each of job_counts; all must be alike.
// Returns the run of one job.
run_result expect_jobs_alike(const std::vector<std::string> &args, const run_options &opts)
{
    run_result one = run_program(quivern_binary(), args, opts);
    for (int jobs : job_counts)
        EXPECT_EQ(run_difference(one, run_program(quivern_binary(), with_jobs(jobs, args), opts)),
                  "")
            << "--jobs=" << jobs << joined(args);
    return one;
}

// Files of every kind the scanner meets: whole rich files, cut ones, ones
// with a byte changed, refused and empty ones, and files with bytes after
// their last track.
std::vector<e2e_file> mixed_files(size_t count)
{
    const std::vector<rich_file> rich = all_rich_files();
    std::mt19937 rng(20261222);
    std::vector<e2e_file> files;
    for (size_t i = 0; i < count; ++i) {
        bytes data = rich[i % rich.size()].data;
        switch (i % 5) {
        case 0: break;
        case 1: data.resize(rng() % data.size()); break;
        case 2: data[rng() % data.size()] = char(rng() % 256); break;
        case 3: data = i % 2 ? "RIFF...." : ""; break;
        default: data += data.substr(0, 40); break;
        }
        files.push_back({numbered('F', i), data});
    }
    return files;
}

// How many of the files a run shows: by the listing line that begins
// with the name, or by the record's path.
size_t files_shown(const std::string &out, const std::vector<e2e_file> &files, bool json)
{
    size_t found = 0;
    for (const e2e_file &f : files) {
        std::string mark = json ? "{\"path\":\"" + f.name + "\"" : "\n" + shown(f.name) + " ";
        found += ("\n" + out).find(mark) != std::string::npos;
    }
    return found;
}

TEST(JobsAgainstOneJob, HundredsOfFilesOfMixedKinds)
{
    // Enough matches for the search to take their sizes on two threads or
    // more whenever there are several jobs.
    temp_dir dir;
    const std::vector<e2e_file> files = mixed_files(600);
    for (const e2e_file &f : files) dir.write(f.name, f.data);
    run_options opts;
    opts.cwd = dir.path();
    struct option_set {
        std::vector<std::string> args;
        bool json, valid_only;
    };
    const option_set sets[] = {
        {{"-*dit", "*"}, false, false}, {{"-hv", "-+i", "*"}, false, true},
        {{"-t7d", "*"}, false, false},  {{"--json", "*"}, true, false},
        {{"-v", "--json", "*"}, true, true},
    };
    for (const option_set &s : sets) {
        run_result one = expect_jobs_alike(s.args, opts);
        EXPECT_EQ(one.err, banner) << joined(s.args);
        EXPECT_EQ(one.status, 0) << joined(s.args);
        size_t shown_count = files_shown(one.out, files, s.json);
        if (s.valid_only) {
            EXPECT_GT(shown_count, files.size() / 2) << joined(s.args);
            EXPECT_LT(shown_count, files.size()) << joined(s.args);
        } else {
            EXPECT_EQ(shown_count, files.size()) << joined(s.args);
        }
    }
    // The most jobs there may be: more threads than files.
    run_result one = run_program(quivern_binary(), {"-*dit", "*"}, opts);
    EXPECT_EQ(run_difference(one, run_program(quivern_binary(), {"--jobs=1024", "-*dit", "*"},
                                              opts)),
              "");
}

// lines text events of 66 bytes, each one printed line of 78 bytes.
bytes talkative(size_t lines)
{
    bytes events;
    for (size_t i = 0; i < lines; ++i) events += text(0, 1, bytes(66, char('a' + i % 26)));
    return smf(0, 500, {events + end_of_track()});
}

std::string talkative_lines(size_t lines)
{
    std::string out;
    for (size_t i = 0; i < lines; ++i)
        out += "   0 Text: " + std::string(66, char('a' + i % 26)) + "\n";
    return out;
}

TEST(JobsAgainstOneJob, OneHugeFileAmongSmallOnes)
{
    // More lines than the budget holds: they go to the temporary file.
    const size_t huge_lines = output_budget / 70 + 100;
    const bytes huge = talkative(huge_lines);
    temp_dir dir;
    std::string expected;
    for (size_t i = 0; i < 40; ++i) {
        dir.write(numbered('S', i), one_second_file);
        expected += one_second_line(shown(numbered('S', i)));
        if (i == 19) {
            // Between S0019.MID and S0020.MID in byte order.
            dir.write("S0019Z.MID", huge);
            expected += listing_line("S0019Z.MID", huge.size(), "0  1  0:00 ") +
                        talkative_lines(huge_lines);
        }
    }
    run_options opts;
    opts.cwd = dir.path();
    run_result one = expect_jobs_alike({"-h1", "*"}, opts);
    EXPECT_EQ(one.out.size(), expected.size());
    EXPECT_TRUE(one.out == expected) << "the listing of one job is not the expected one";
    EXPECT_EQ(one.err, banner);
}

// Standard error goes into the same pipe, so the order of messages among
// the listing lines is compared too.
TEST(JobsAgainstOneJob, HeadingsAndMessagesInTheirPlaces)
{
    temp_dir dir, scratch;
    const std::vector<rich_file> rich = all_rich_files();
    dir.write("A.MID", rich[0].data);
    dir.write("B.MID", "RIFF....");
    dir.mkdir("d1");
    dir.write("d1/C.MID", rich[1].data);
    dir.mkdir("d1/empty");
    dir.mkdir("d1/inner");
    dir.write("d1/inner/D.MID", rich[2].data);
    dir.mkdir("d1/locked");
    dir.write("d1/locked/E.MID", rich[3].data);
    dir.mkdir("d2");
    dir.write("d2/F.MID", rich[4].data);
    dir.mkdir("d2/.hidden");
    dir.write("d2/.hidden/G.MID", rich[5].data);
    dir.mkdir("d3");
    dir.write("d3/notes.txt", "no MIDI here");
    // A folder that cannot be listed, but for root, who lists it: either
    // way, every job count must say the same.
    ASSERT_EQ(chmod((dir.path() + "/d1/locked").c_str(), 0), 0);
    const char entries[] = "A.MID\0d1/inner/D.MID\0gone.mid\0d1\0d2/F.MID\0\0d1/C.MID";
    const std::string list = scratch.write("list", std::string(entries, sizeof entries - 1));
    run_options opts;
    opts.cwd = dir.path();
    opts.err_to_out = true;
    const std::vector<std::string> runs[] = {
        {"-*di", "--recursive", "*.MID", "nowhere/*", "d1", "*.kar", "d2/*.MID", "d3/*.MID"},
        {"-*di", "--files0-from=" + list},
        {"--json", "--recursive", "*.MID", "nowhere/*", "d3/*"},
        {"-v", "--recursive", "--ignore-case", "*.mid", "d3/*"},
    };
    for (const std::vector<std::string> &args : runs) expect_jobs_alike(args, opts);
    // The merged streams hold the messages where they were written: after
    // the files of the argument before, before those of the one after.
    run_result one = run_program(quivern_binary(), runs[0], opts);
    size_t first_f = one.out.find("F        MID");
    size_t message = one.out.find("quivern: nowhere/*: No such file or directory\n");
    size_t second_f = one.out.find("F        MID", first_f + 1);
    EXPECT_LT(first_f, message);
    EXPECT_LT(message, second_f);
    EXPECT_NE(second_f, std::string::npos);
    EXPECT_EQ(one.status, 1);
}

// Output far beyond the buffers, so that standard output fails while
// later files are being scanned.
TEST(JobsFaults, StandardOutputThatFails)
{
    temp_dir dir;
    for (size_t i = 0; i < 30; ++i) dir.write(numbered('T', i), talkative(1000));
    const std::string write_error = std::string(banner) + "quivern: write error: ";
    struct fault_case {
        const char *what;
        stdout_kind kind;
        std::string err;
        int status, signal;
    };
    const fault_case cases[] = {
        {"full device", stdout_kind::dev_full, write_error + "No space left on device\n", 2, 0},
        {"closed descriptor", stdout_kind::closed, write_error + "Bad file descriptor\n", 2, 0},
        {"a reader gone before reading", stdout_kind::early_close, banner, -1, SIGPIPE},
    };
    run_options opts;
    opts.cwd = dir.path();
    for (const fault_case &c : cases) {
        opts.out = c.kind;
        run_result one = expect_jobs_alike({"-1", "*"}, opts);
        EXPECT_EQ(one.err, c.err) << c.what;
        EXPECT_EQ(one.status, c.status) << c.what;
        EXPECT_EQ(one.signal, c.signal) << c.what;
    }
}

TEST(JobsFaults, AReaderThatLeavesInTheMiddleEndsTheRunBySigpipe)
{
    temp_dir dir;
    for (size_t i = 0; i < 30; ++i) dir.write(numbered('T', i), talkative(1000));
    run_options opts;
    opts.cwd = dir.path();
    for (int jobs : {1, 2, 4, 16}) {
        started_run run = start_program(quivern_binary(), with_jobs(jobs, {"-1", "*"}), opts);
        ASSERT_TRUE(wait_for_full_pipe(run)) << "quivern never filled its pipe";
        close(run.out_fd);
        run.out_fd = -1;
        run_result r = finish_program(run);
        EXPECT_EQ(r.signal, SIGPIPE) << "--jobs=" << jobs;
        EXPECT_EQ(r.err, banner) << "--jobs=" << jobs;
    }
}

const bytes plain = smf(0, 500, {name(0, "Plain") + end_of_track(1000)});

// Files that change while the first one's lines are being written: the
// changes are made once quivern is held on a full pipe, and only to files
// beyond the most a run may have opened by then (one per job and the
// pool's lookahead), so every job count meets them after they changed. In
// byte order: A.MID, the padding B0000.MID and on, then C.MID to H.MID,
// then the subdirectories.
struct changing_tree {
    temp_dir dir;
    const size_t padding = size_t(pool_lookahead_per_job * 16 + pool_lookahead + 2);
    const size_t talk = 3000;
    const bytes shrinking = smf(0, 500, {name(0, "Whole") + note_on(1000, 0x90, 60, 1) +
                                         text(0, 1, "never seen") + end_of_track(1000)});
    const size_t cut = 14 + 8 + 9 + 2;   // after the note's delta time
    int fifo_writer = -1;
    const bytes more = track(text(0, 1, "added later") + end_of_track());

    changing_tree()
    {
        dir.write("A.MID", talkative(talk));
        for (size_t i = 0; i < padding; ++i) dir.write(numbered('B', i), one_second_file);
        for (const char *n : {"C.MID", "E.MID", "F.MID", "G.MID", "H.MID"}) dir.write(n, plain);
        dir.write("D.MID", shrinking);
        dir.mkdir("later");
        dir.write("later/I.MID", plain);
        dir.mkdir("zkept");
        dir.write("zkept/K.MID", plain);
    }
    ~changing_tree()
    {
        if (fifo_writer >= 0) close(fifo_writer);
    }
    changing_tree(const changing_tree &) = delete;
    changing_tree &operator=(const changing_tree &) = delete;

    void change()
    {
        const std::string root = dir.path() + "/";
        ASSERT_EQ(unlink((root + "C.MID").c_str()), 0);
        ASSERT_EQ(truncate((root + "D.MID").c_str(), off_t(cut)), 0);
        // Grown: the size is that of the open file, so the added bytes
        // are there to read (the header's one track leaves them unread).
        int grown = open((root + "E.MID").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(grown, 0);
        ASSERT_EQ(write(grown, more.data(), more.size()), ssize_t(more.size()));
        close(grown);
        // A FIFO with a writer, so that opening it, which must not happen,
        // would neither block nor fail to show.
        ASSERT_EQ(unlink((root + "F.MID").c_str()), 0);
        ASSERT_EQ(mkfifo((root + "F.MID").c_str(), 0644), 0);
        fifo_writer = open((root + "F.MID").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fifo_writer, 0);
        ASSERT_EQ(unlink((root + "G.MID").c_str()), 0);
        dir.mkdir("G.MID");
        ASSERT_EQ(unlink((root + "later/I.MID").c_str()), 0);
        ASSERT_EQ(rmdir((root + "later").c_str()), 0);
    }

    size_t size_of(const char *name) const
    {
        struct stat st;
        if (stat((dir.path() + "/" + name).c_str(), &st) != 0) ADD_FAILURE() << "stat " << name;
        return size_t(st.st_size);
    }

    std::string expected() const
    {
        std::string out = std::string(banner) + ".:\n" +
                          listing_line("A.MID", talkative(talk).size(), "0  1  0:00 ") +
                          talkative_lines(talk);
        for (size_t i = 0; i < padding; ++i) out += one_second_line(shown(numbered('B', i)));
        // The sizes are those the system reports when the files are
        // opened: a name gone shows 0, what is no regular file by then the
        // size the system reports for it. A file that cannot be opened is
        // a failure of the run, told after its line.
        const size_t size = plain.size();
        return out + listing_line("C.MID", 0, "-  0  0:00 ** can't open file") +
               "quivern: C.MID: No such file or directory\n" +
               listing_line("D.MID", cut, "0  1  0:01 ** unexpected end of file") +
               listing_line("E.MID", size + more.size(), "0  1  0:01 Plain") +
               listing_line("F.MID", size_of("F.MID"), "-  0  0:00 ** can't open file") +
               "quivern: F.MID: not a regular file\n" +
               listing_line("G.MID", size_of("G.MID"), "-  0  0:00 ** can't open file") +
               "quivern: G.MID: Is a directory\n" +
               listing_line("H.MID", size, "0  1  0:01 Plain") +
               "quivern: later: No such file or directory\n\nzkept:\n" +
               listing_line("K.MID", size, "0  1  0:01 Plain");
    }
};

TEST(JobsFaults, FilesChangedWhileEarlierFilesAreWritten)
{
    for (int jobs : {1, 2, 4, 16}) {
        changing_tree tree;
        run_options opts;
        opts.cwd = tree.dir.path();
        opts.err_to_out = true;
        started_run run = start_program(quivern_binary(),
                                        with_jobs(jobs, {"-h1", "--recursive", "*"}), opts);
        ASSERT_TRUE(wait_for_full_pipe(run)) << "quivern never filled its pipe";
        tree.change();
        run_result r = finish_program(run);
        EXPECT_EQ(visible(r.out), visible(tree.expected())) << "--jobs=" << jobs;
        EXPECT_EQ(r.status, 1) << "--jobs=" << jobs;
    }
}

} // namespace
