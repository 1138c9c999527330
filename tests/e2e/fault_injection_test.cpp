// The resources a test cannot exhaust on demand, made to fail: the test
// build of the program fails a chosen call of a kind (opening a file or a
// folder, making, writing or reading back a temporary file) as a spent
// descriptor table, a full disk or a bad sector would. Each kind fails at
// its first call, at one in the middle and at its last (for a temporary
// file read back: the copy to standard output), once or from there on,
// for the listing and for the records, with one job and with several.
// What a failure may do is fixed: a descriptor missing for a moment is
// waited for, a temporary file that cannot be made or written leaves the
// output in memory, a read that fails once is made again, and only a
// temporary file that cannot be read back loses output, told and whole.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"
#include "support/output_shape.h"

#include "output/file_output.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace midi;

const char failing_binary[] = QUIVERN_FAILING_BINARY_PATH;

// A file whose annotation lines, and record, are past a task's whole
// budget, whatever budget the build has.
bytes talkative_file()
{
    const int count = output_budget > 65536 ? 56000 : 300;
    bytes events;
    for (int i = 0; i < count; ++i) events += text(0, 1, bytes(66, char('a' + i % 26)));
    return smf(0, 96, {name(0, "Talk") + events + end_of_track(10)});
}

void write_tree(const temp_dir &dir)
{
    dir.write("A.MID", one_second_file);
    dir.write("TALK.MID", talkative_file());
    dir.mkdir("sub");
    dir.write("sub/B.MID", one_second_file);
    dir.write("sub/C.MID", smf(0, 96, {text(0, 1, "a few words") + end_of_track(96)}));
}

run_result run_failing(const temp_dir &dir, const std::vector<std::string> &args,
                       const std::vector<std::string> &env)
{
    run_options opts;
    opts.cwd = dir.path();
    opts.env = env;
    return run_program(failing_binary, args, opts);
}

// The calls of each kind that a run makes when nothing fails.
std::map<std::string, unsigned long long> count_calls(const temp_dir &dir,
                                                      const std::vector<std::string> &args)
{
    temp_dir scratch;
    const std::string path = scratch.path() + "/count";
    run_failing(dir, args, {"QUIVERN_FAULT_COUNT=" + path});
    std::map<std::string, unsigned long long> counts;
    std::ifstream in(path);
    std::string kind;
    unsigned long long n;
    while (in >> kind >> n) counts[kind] = n;
    return counts;
}

enum class outcome {
    same,   // the failure costs nothing: the output is the normal run's
    told,   // output is lost, whole, and told with the reason, status 1
};

struct fault_case {
    const char *kind;
    const char *error;
    int errno_value;
    bool onward;        // every later call fails too
    outcome expected;
};

const fault_case fault_cases[] = {
    {"file_open", "EMFILE", EMFILE, false, outcome::same},
    {"file_open", "ENFILE", ENFILE, false, outcome::same},
    {"dir_open", "EMFILE", EMFILE, false, outcome::same},
    {"temp_open", "EMFILE", EMFILE, true, outcome::same},
    {"temp_open", "ENOSPC", ENOSPC, true, outcome::same},
    {"temp_open", "EACCES", EACCES, false, outcome::same},
    {"temp_write", "ENOSPC", ENOSPC, true, outcome::same},
    {"temp_write", "EIO", EIO, false, outcome::same},
    {"temp_read", "EIO", EIO, false, outcome::same},
    {"temp_read", "EIO", EIO, true, outcome::told},
};

struct command {
    const char *what;
    std::vector<std::string> args;
    output_form form;
};

std::string describe(const command &c, const fault_case &f, unsigned long long at)
{
    return std::string(c.what) + ", " + f.kind + ":" + std::to_string(at) +
           (f.onward ? "+" : "") + "=" + f.error;
}

void expect_outcome(const run_result &normal, const run_result &r, const command &c,
                    const fault_case &f, unsigned long long at)
{
    const std::string what = describe(c, f, at);
    if (f.expected == outcome::same) {
        EXPECT_EQ(run_difference(normal, r), "") << what;
        return;
    }
    EXPECT_EQ(shape_fault(normal, r, c.form), "") << what << "\n" << visible(r.err);
    const std::string reason = std::string(": ") + std::strerror(f.errno_value) + "\n";
    EXPECT_NE(r.err.find(reason), std::string::npos) << what << "\n" << visible(r.err);
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_GT(loss_lines(r.err), 0) << what;
}

TEST(FaultInjection, EachResourceFailingAtItsFirstMiddleAndLastUse)
{
    temp_dir dir;
    write_tree(dir);
    const command commands[] = {
        {"the listing", {"-1", "--recursive", "*"}, output_form::headed_listing},
        {"the listing, 3 jobs", {"--jobs=3", "-1", "--recursive", "*"},
         output_form::headed_listing},
        {"records", {"--json", "--recursive", "*"}, output_form::records},
        {"records, 3 jobs", {"--jobs=3", "--json", "--recursive", "*"}, output_form::records},
    };
    for (const command &c : commands) {
        const run_result normal = run_failing(dir, c.args, {});
        ASSERT_EQ(normal.status, 0) << c.what;
        std::map<std::string, unsigned long long> counts = count_calls(dir, c.args);
        // The fixture goes through temporary files, or this tests little.
        ASSERT_GT(counts["temp_read"], 0u) << c.what;
        ASSERT_GT(counts["file_open"], 3u) << c.what;
        for (const fault_case &f : fault_cases) {
            const unsigned long long n = counts[f.kind];
            ASSERT_GT(n, 0u) << c.what << ", " << f.kind;
            for (unsigned long long at : {1ull, n / 2 + 1, n}) {
                // A record is one line: bytes that read back whole once,
                // and then fail for good while they are copied, cannot be
                // held back as a listing's partial line is.
                if (f.expected == outcome::told && c.form == output_form::records && at > 1)
                    continue;
                std::string plan = std::string(f.kind) + ":" + std::to_string(at) +
                                   (f.onward ? "+" : "") + "=" + f.error;
                run_result r = run_failing(dir, c.args, {"QUIVERN_FAULTS=" + plan});
                expect_outcome(normal, r, c, f, at);
            }
        }
    }
}

// A temporary file that cannot be read back loses only what it held: the
// listing line of its file and the other files stay, and the loss is told
// after what was kept, once.
TEST(FaultInjection, AnUnreadableTemporaryFileLosesOnlyItsOwnLines)
{
    temp_dir dir;
    write_tree(dir);
    const run_result normal = run_failing(dir, {"-1", "--recursive", "*"}, {});
    run_result r = run_failing(dir, {"-1", "--recursive", "*"}, {"QUIVERN_FAULTS=temp_read:1+"});
    const std::string talk = "TALK     MID ";
    const size_t at = normal.out.find(talk);
    ASSERT_NE(at, std::string::npos);
    const size_t line_end = normal.out.find('\n', at) + 1;
    const size_t next = normal.out.find("\nsub:\n");
    ASSERT_NE(next, std::string::npos);
    EXPECT_TRUE(r.out == normal.out.substr(0, line_end) + normal.out.substr(next))
        << visible(r.out.substr(0, 400));
    EXPECT_EQ(r.err, std::string(banner) + "quivern: TALK.MID: " + std::strerror(EIO) + "\n");
    EXPECT_EQ(r.status, 1);
}

// A file whose reading fails before its end has no MD5: its record says
// null, --duplicates=bytes keeps it in no set, and the failure is told
// with its reason after what the file shows. The first read of each file
// goes through; every later one fails.
TEST(FaultInjection, AFileNotReadToItsEndHasNoMd5)
{
    temp_dir dir;
    bytes long_texts;
    for (int i = 0; i < 1200; ++i) long_texts += text(0, 1, bytes(40, char('a' + i % 26)));
    const bytes big = smf(0, 96, {long_texts + end_of_track()});   // more than any window
    dir.write("BIG.MID", big);
    run_result r = run_failing(dir, {"--json", "BIG.MID"}, {"QUIVERN_FAULTS=file_read:2+=EIO"});
    EXPECT_NE(r.out.find("{\"path\":\"BIG.MID\",\"path_base64\":null,\"size\":" +
                         std::to_string(big.size()) +
                         ",\"md5\":null,"),
              std::string::npos)
        << visible(r.out.substr(0, 200));
    const std::string told = "quivern: BIG.MID: " + std::string(std::strerror(EIO)) + "\n";
    EXPECT_EQ(r.err, std::string(banner) + told);
    EXPECT_EQ(r.status, 1);
    // Listed twice, it is no set: neither reading has the digest.
    r = run_failing(dir, {"--duplicates=bytes", "BIG.MID", "BIG.MID"},
                    {"QUIVERN_FAULTS=file_read:2+=EIO"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(banner) + told + told);
    EXPECT_EQ(r.status, 1);
    // Nothing failing, the same file is a set of its own.
    r = run_failing(dir, {"--duplicates=bytes", "BIG.MID", "BIG.MID"}, {});
    EXPECT_EQ(r.out, "md5 " + md5_of(big) + ", 2 files:\nBIG.MID\nBIG.MID\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
