// Resources at their limits, end to end and without privileges: a
// temporary folder that cannot be used, a low limit of open files with
// many jobs, a tree deeper than that limit, a closed standard input. None
// of them may change what is printed, or else the change is told.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace midi;

// Text events of 66 characters, each one line of the listing with -1:
// `count` of them make count x 78 bytes of annotation lines, and a record
// of as many texts.
bytes talkative(int count, char first)
{
    bytes events;
    for (int i = 0; i < count; ++i) events += text(0, 1, bytes(66, char(first + i % 26)));
    return smf(0, 96, {name(0, "Talk") + events + end_of_track(10)});
}

// More annotation lines than the whole output budget of a run (4 MiB), so
// that its output goes past the budget whatever the build.
const int past_budget_texts = 56000;

// The same run with the usual temporary folder and its arguments.
run_result normal_run(const temp_dir &dir, const std::vector<std::string> &args)
{
    run_options opts;
    opts.cwd = dir.path();
    return run_program(quivern_binary(), args, opts);
}

TEST(ResourceLimits, ATemporaryFolderThatCannotBeUsedLosesNothing)
{
    temp_dir dir, scratch;
    dir.write("TALK.MID", talkative(past_budget_texts, 'a'));
    dir.write("SHORT.MID", one_second_file);
    scratch.write("a-file", "x");
    scratch.mkdir("locked");
    chmod((scratch.path() + "/locked").c_str(), 0500);
    struct folder_case {
        const char *what;
        std::string folder;
        bool needs_a_user;   // root writes where the mode forbids it
    };
    const folder_case folders[] = {
        {"a folder that does not exist", scratch.path() + "/missing", false},
        {"a file, not a folder", scratch.path() + "/a-file", false},
        {"a folder that may not be written", scratch.path() + "/locked", true},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"-h1", "*"}, {"--json", "*"}, {"--jobs=3", "-1", "*"}, {"--jobs=3", "--json", "*"}};
    for (const std::vector<std::string> &args : commands) {
        const run_result normal = normal_run(dir, args);
        ASSERT_EQ(normal.status, 0) << args[0];
        ASSERT_GT(normal.out.size(), size_t(4 << 20)) << args[0];
        for (const folder_case &f : folders) {
            if (f.needs_a_user && geteuid() == 0) continue;
            run_options opts;
            opts.cwd = dir.path();
            opts.env = {"TMPDIR=" + f.folder};
            run_result r = run_program(quivern_binary(), args, opts);
            EXPECT_EQ(run_difference(normal, r), "") << f.what << ", " << args[0];
        }
    }
    if (geteuid() == 0)
        std::printf("note: as root, a folder that may not be written was not tried\n");
}

#if defined(__linux__)
// What the program holds open that is no longer in any folder.
std::vector<std::string> deleted_files_of(int pid)
{
    std::vector<std::string> held;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(fds.c_str());
    if (!d) return held;
    while (struct dirent *e = readdir(d)) {
        char target[4096];
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string t(target, size_t(n));
        if (t.size() > 10 && t.compare(t.size() - 10, 10, " (deleted)") == 0) held.push_back(t);
    }
    closedir(d);
    return held;
}

// While the output of a large file is written from its temporary file,
// the file is in the folder TMPDIR names, and removed from it already.
TEST(ResourceLimits, TemporaryFilesAreMadeInTmpdirAndRemovedAtOnce)
{
    temp_dir dir, folder;
    dir.write("TALK.MID", talkative(past_budget_texts, 'a'));
    dir.write("NEXT.MID", one_second_file);
    run_options opts;
    opts.cwd = dir.path();
    opts.env = {"TMPDIR=" + folder.path()};
    started_run run = start_quivern({"-h1", "*"}, opts);
    ASSERT_TRUE(wait_for_full_pipe(run)) << "quivern never filled its pipe";
    std::vector<std::string> held = deleted_files_of(run.pid);
    DIR *d = opendir(folder.path().c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (struct dirent *e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    run_result r = finish_program(run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(entries, 0) << "a temporary file left in the folder";
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].compare(0, folder.path().size() + 9, folder.path() + "/quivern-"), 0)
        << held[0];
}
#endif

// Hundreds of files whose output goes past their share of the budget,
// run with many more jobs than a limit of 64 open files can serve at once.
TEST(ResourceLimits, ALowLimitOfOpenFilesChangesNothingForAnyJobs)
{
    temp_dir dir;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.MID", i);
        dir.write(name, talkative(20 + i % 7, char('a' + i % 26)));
    }
    // Past the share of a task whatever the jobs: 12,000 lines are 936,000
    // bytes.
    for (const char *big : {"G000.MID", "G001.MID", "G002.MID", "G003.MID"})
        dir.write(big, talkative(12000, big[3]));
    const std::vector<std::vector<std::string>> commands = {
        {"-1", "*"}, {"--json", "*"}};
    for (const std::vector<std::string> &args : commands) {
        const run_result normal = normal_run(dir, args);
        ASSERT_EQ(normal.status, 0);
        for (int jobs : {1, 8, 256}) {
            run_options opts;
            opts.cwd = dir.path();
            opts.open_files = 64;
            run_result r = run_program(quivern_binary(), with_jobs(jobs, args), opts);
            EXPECT_EQ(run_difference(normal, r), "") << args[0] << ", --jobs=" << jobs;
        }
    }
}

// A chain of folders deeper than the limit of open files, a file in each:
// the walk lists every one of them, for any jobs.
TEST(ResourceLimits, AWalkDeeperThanTheLimitOfOpenFiles)
{
    temp_dir dir;
    const int depth = 150;
    std::string path = "tree";
    std::string expected = listing_header;
    dir.mkdir(path);
    for (int i = 0; i < depth; ++i) {
        dir.write(path + "/A.MID", one_second_file);
        // A file beside every folder on the way, listed after the folder's
        // own files and before its subfolder's: the walk comes back up.
        expected += (i ? "\n" : "") + path + ":\n" + one_second_line("A        MID");
        path += "/d";
        dir.mkdir(path);
    }
    dir.write("tree/Z.MID", one_second_file);
    dir.mkdir("tree/e");
    dir.write("tree/e/B.MID", one_second_file);
    // The sibling folders of the top come after the whole chain.
    expected.insert(expected.find("\ntree/d:"), one_second_line("Z        MID"));
    expected += "\ntree/e:\n" + one_second_line("B        MID");
    for (int jobs : {1, 8, 64}) {
        run_options opts;
        opts.cwd = dir.path();
        opts.open_files = 32;
        run_result r =
            run_program(quivern_binary(), with_jobs(jobs, {"--recursive", "tree/*"}), opts);
        EXPECT_EQ(r.err, banner) << jobs;
        EXPECT_EQ(r.status, 0) << jobs;
        EXPECT_EQ(r.out.size(), expected.size()) << jobs;
        EXPECT_TRUE(r.out == expected) << jobs;
    }
}

TEST(ResourceLimits, AClosedStandardInputIsNoEmptyList)
{
    const std::string told = std::string(banner) + "quivern: -: Bad file descriptor\n";
    struct closed_case {
        const char *what;
        std::vector<std::string> args;
        std::string out;
    };
    const closed_case cases[] = {
        {"the listing", {"--files0-from=-"}, listing_header},
        {"without the header", {"-h", "--files0-from=-"}, ""},
        {"records", {"--json", "--files0-from=-"}, ""},
        {"with jobs", {"--jobs=4", "--files0-from=-"}, listing_header},
    };
    temp_dir dir;
    dir.write("A.MID", one_second_file);
    for (const closed_case &c : cases) {
        run_options opts;
        opts.cwd = dir.path();
        opts.in_closed = true;
        run_result r = run_program(quivern_binary(), c.args, opts);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, told) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
}

} // namespace
