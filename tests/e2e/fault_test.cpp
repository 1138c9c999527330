// Faults of the file system and of standard output, end to end. Changes
// made "after the search" are made while quivern is held, deterministically:
// the first file it lists prints more than its output buffer and the pipe
// can hold, so once the pipe is full quivern is still writing that file's
// lines and has not yet opened the next match, whose size the search has
// already taken.
#include "output/formatters.h"
#include "support/e2e.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace midi;

// 3000 text events of 66 characters: one printed line of 78 bytes each,
// far more than the output buffer (64 KiB) and a pipe (at most 64 KiB)
// hold together.
bytes talkative_file()
{
    bytes events;
    for (int i = 0; i < 3000; ++i) events += text(0, 1, bytes(66, char('a' + i % 26)));
    return smf(0, 500, {events + end_of_track()});
}

std::string text_lines_of_talkative()
{
    std::string out;
    for (int i = 0; i < 3000; ++i)
        out += "   0 Text: " + std::string(66, char('a' + i % 26)) + "\n";
    return out;
}

const bytes plain = smf(0, 500, {name(0, "Plain") + end_of_track(1000)});

// A listing line: the shown name, the size, the rest.
std::string line(const std::string &shown, size_t size, const std::string &rest)
{
    char size_text[8];
    format_file_size(size, size_text);
    return shown + std::string(14 - shown.size(), ' ') + "            " + size_text + " " +
           rest + "\n";
}

TEST(Faults, FilesChangedBetweenTheSearchAndTheOpen)
{
    temp_dir dir;
    dir.write("A.MID", talkative_file());
    dir.write("B.MID", plain);
    // Cut after the note's delta time: the track ends early with 1000 ticks
    // counted. Any byte read past the cut would be one of A's.
    const bytes shrinking = smf(0, 500, {name(0, "Whole") + note_on(1000, 0x90, 60, 1) +
                                         text(0, 1, "never seen") + end_of_track(1000)});
    const size_t cut = 14 + 8 + 9 + 2;
    dir.write("C.MID", shrinking);
    dir.write("D.MID", plain);
    dir.write("E.MID", plain);
    dir.write("F.MID", plain);
    run_options opts;
    opts.cwd = dir.path();
    started_run run = start_quivern({"-h", "-1", "*"}, opts);
    ASSERT_TRUE(wait_for_full_pipe(run)) << "quivern never filled its pipe";

    ASSERT_EQ(unlink((dir.path() + "/B.MID").c_str()), 0);
    ASSERT_EQ(truncate((dir.path() + "/C.MID").c_str(), off_t(cut)), 0);
    // A FIFO in D's place holds D's bytes and has a writer (this process),
    // so that opening it, which must not happen, would neither block nor
    // fail to show.
    std::string fifo = dir.path() + "/D.MID";
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, plain.data(), plain.size()), ssize_t(plain.size()));
    ASSERT_EQ(unlink((dir.path() + "/E.MID").c_str()), 0);
    dir.mkdir("E.MID");

    run_result r = finish_program(run);
    close(writer);
    // Each size is the one the system reports when the file is opened: C
    // as cut, a name gone shows 0, and what is no regular file by then the
    // size the system reports for it.
    struct stat fifo_stat, dir_stat;
    ASSERT_EQ(stat(fifo.c_str(), &fifo_stat), 0);
    ASSERT_EQ(stat((dir.path() + "/E.MID").c_str(), &dir_stat), 0);
    const std::string expected =
        line("A        MID", talkative_file().size(), "0  1  0:00 ") +
        text_lines_of_talkative() +
        line("B        MID", 0, "-  0  0:00 ** can't open file") +
        line("C        MID", cut, "0  1  0:01 ** unexpected end of file") +
        line("D        MID", size_t(fifo_stat.st_size), "-  0  0:00 ** can't open file") +
        line("E        MID", size_t(dir_stat.st_size), "-  0  0:00 ** can't open file") +
        line("F        MID", plain.size(), "0  1  0:01 Plain");
    EXPECT_EQ(visible(r.out), visible(expected));
    // What could not be opened fails the run, each with its reason; a file
    // that only shrank was read to its new end, which is no failure.
    EXPECT_EQ(visible(r.err), visible(std::string(banner) +
                                      "quivern: B.MID: No such file or directory\n"
                                      "quivern: D.MID: not a regular file\n"
                                      "quivern: E.MID: Is a directory\n"));
    EXPECT_EQ(r.status, 1);
}

// A file gone between the search and its open is listed as one that
// cannot be opened, and the line that says why follows what it shows: its
// listing line, its record, or nothing under -v. Standard error shares the
// pipe, so the order of the two streams shows.
TEST(Faults, AFileThatCannotBeOpenedIsAFailureOfTheRun)
{
    const std::string gone = "quivern: B.MID: No such file or directory\n";
    struct open_case {
        const char *what;
        std::vector<std::string> args;
        std::string after_a;   // what follows A's output
    };
    const open_case cases[] = {
        {"the listing", {"-h", "-1", "*"},
         line("B        MID", 0, "-  0  0:00 ** can't open file") + gone +
             line("C        MID", plain.size(), "0  1  0:01 Plain")},
        {"-v leaves out the line, not the message", {"-h", "-v", "-1", "*"},
         gone + line("C        MID", plain.size(), "0  1  0:01 Plain")},
        {"a record", {"--json", "*"},
         "{\"path\":\"B.MID\",\"path_base64\":null,\"size\":0,\"md5\":null,"
         "\"fingerprint\":null,\"valid\":false,"
         "\"message\":\"** can't open file\","
         "\"format\":null,\"tracks\":null,\"division\":null,\"time\":\"0:00\","
         "\"duration_us\":null,\"encoding\":null,\"name\":null,\"tempo\":null,"
         "\"time_signature\":null,"
         "\"key_signature\":null,\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],"
         "\"drums\":[]}\n" +
             gone +
             "{\"path\":\"C.MID\",\"path_base64\":null,\"size\":36,\"md5\":\"" +
             md5_of(plain) + "\",\"fingerprint\":null,\"valid\":true,"
             "\"message\":null,\"format\":0,"
             "\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\","
             "\"duration_us\":1000000,\"encoding\":null,\"name\":\"Plain\",\"tempo\":null,"
             "\"time_signature\":null,"
             "\"key_signature\":null,\"notes\":0,\"channels\":[],\"texts\":[{\"track\":0,"
             "\"tick\":0,\"time_us\":0,\"type\":3,\"text\":\"Plain\"}],\"programs\":[],"
             "\"drums\":[]}\n"},
        {"a row of the table", {"--csv", "*"},
         "B.MID,,0,,,false,** can't open file,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n" + gone +
             "C.MID,,36," + md5_of(plain) + ",,true,,0,1,500,,,0:01,1000000,,Plain,,,,,,,0,,1,0,0,0\n"},
    };
    for (const open_case &c : cases) {
        temp_dir dir;
        // A row of the table is short: many files fill the pipe instead.
        if (c.args[0] == "--csv") {
            for (int i = 0; i < 3000; ++i) dir.write("A" + std::to_string(10000 + i) + ".MID", plain);
        } else {
            dir.write("A.MID", talkative_file());
        }
        dir.write("B.MID", plain);
        dir.write("C.MID", plain);
        run_options opts;
        opts.cwd = dir.path();
        opts.err_to_out = true;
        started_run run = start_quivern(c.args, opts);
        ASSERT_TRUE(wait_for_full_pipe(run)) << c.what << ": quivern never filled its pipe";
        ASSERT_EQ(unlink((dir.path() + "/B.MID").c_str()), 0) << c.what;
        run_result r = finish_program(run);
        ASSERT_GE(r.out.size(), c.after_a.size()) << c.what;
        EXPECT_EQ(visible(r.out.substr(r.out.size() - c.after_a.size())), visible(c.after_a))
            << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
}

TEST(Faults, PermissionsThatForbidReading)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads and lists whatever the permissions say";
    temp_dir dir;
    dir.write("A.MID", plain);
    dir.write("LOCKED.MID", plain);
    dir.mkdir("shut");
    dir.write("shut/IN.MID", plain);
    ASSERT_EQ(chmod((dir.path() + "/LOCKED.MID").c_str(), 0), 0);
    ASSERT_EQ(chmod((dir.path() + "/shut").c_str(), 0), 0);
    run_options opts;
    opts.cwd = dir.path();
    // A file that cannot be read is listed; a directory that cannot be
    // searched yields nothing, by pattern or by literal name, and says why.
    run_result r = run_quivern({"-h", "*.MID", "shut/*", "shut/IN.MID", "A.MID"}, opts);
    const size_t size = plain.size();
    EXPECT_EQ(visible(r.out),
              visible(line("A        MID", size, "0  1  0:01 Plain") +
                      line("LOCKED   MID", size, "-  0  0:00 ** can't open file") +
                      line("A        MID", size, "0  1  0:01 Plain")));
    EXPECT_EQ(r.err, std::string(banner) + "quivern: LOCKED.MID: Permission denied\n"
                                           "quivern: shut/*: Permission denied\n"
                                           "quivern: shut/IN.MID: Permission denied\n");
    EXPECT_EQ(r.status, 1);
}

// Output far larger than the buffer fails in the middle of the run, not
// only at its end; the message comes once and the rest is not tried.
TEST(Faults, WriteErrorsInTheMiddleOfTheRun)
{
    temp_dir dir;
    dir.write("A.MID", talkative_file());
    dir.write("B.MID", talkative_file());
    struct write_case {
        const char *what;
        stdout_kind kind;
        const char *reason;
    };
    const write_case cases[] = {
        {"full device", stdout_kind::dev_full, "No space left on device"},
        {"closed descriptor", stdout_kind::closed, "Bad file descriptor"},
    };
    for (const write_case &c : cases) {
        run_options opts;
        opts.cwd = dir.path();
        opts.out = c.kind;
        run_result r = run_quivern({"-1", "*"}, opts);
        EXPECT_EQ(r.err, std::string(banner) + "quivern: write error: " + c.reason + "\n")
            << c.what;
        EXPECT_EQ(r.status, 2) << c.what;
    }
}

TEST(Faults, AReaderThatLeavesInTheMiddleEndsTheRunBySigpipe)
{
    temp_dir dir;
    dir.write("A.MID", talkative_file());
    dir.write("B.MID", talkative_file());
    run_options opts;
    opts.cwd = dir.path();
    started_run run = start_quivern({"-1", "*"}, opts);
    ASSERT_TRUE(wait_for_full_pipe(run)) << "quivern never filled its pipe";
    close(run.out_fd);
    run.out_fd = -1;
    run_result r = finish_program(run);
    EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, banner);
}

} // namespace
