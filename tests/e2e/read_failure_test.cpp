// Files that cannot be opened or read, as a bad sector or a permission
// would make them, through the test build of the program whose opens and
// reads of the files it scans fail on demand: the file's line or record
// comes as the scan found it, then the reason on standard error, and the
// run goes on to the next file with status 1.
#include "smf/byte_reader.h"
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

namespace {

using namespace midi;

const char failing_binary[] = QUIVERN_FAILING_BINARY_PATH;

const char csv_header[] =
    "path,path_base64,size,md5,fingerprint,valid,message,format,tracks,ticks_per_quarter,"
    "frames_per_second,ticks_per_frame,time,duration_us,encoding,name,tempo_first,tempo_min,"
    "tempo_max,tempo_count,time_signature,key_signature,notes,channels,texts,lyrics,programs,"
    "drum_notes\n";

// A first track that ends where a window of every size the tests are
// built with (1, 7 and 32768 bytes) begins, so that the read of the
// window after it is the same part of the file whatever the size: the
// second track's header.
const uint64_t first_track_end = 7 * 32768;

bytes two_tracks()
{
    const bytes second = track(name(0, "Second") + end_of_track(1000));
    const size_t around = 14 + 8 + sysex(0, "").size() + end_of_track().size();
    size_t data = size_t(first_track_end) - around - 2;   // two more length bytes
    bytes first = track(sysex(0, bytes(data, 'x')) + end_of_track());
    return header(1, 2, 500) + first + second;
}

// Which read of a file brings in the bytes from offset on.
std::string read_number(uint64_t offset)
{
    return std::to_string(offset / smf::window_size + 1);
}

// The reads of a file read whole.
uint64_t reads_of(uint64_t size) { return (size + smf::window_size - 1) / smf::window_size; }

run_result run_failing(const temp_dir &dir, const std::vector<std::string> &args,
                       const std::string &faults)
{
    run_options opts;
    opts.cwd = dir.path();
    opts.env = {"QUIVERN_FAULTS=" + faults};
    return run_program(failing_binary, args, opts);
}

struct failure_case {
    const char *what;
    std::vector<std::string> args;
    std::string faults;
    std::string out;
    std::string err;
};

TEST(ReadFailures, TheFileIsListedThenTheReasonComes)
{
    static_assert(first_track_end % smf::window_size == 0, "a window begins at the track's end");
    temp_dir dir;
    const bytes big = two_tracks();
    ASSERT_EQ(big.size(), first_track_end + 8 + name(0, "Second").size() + end_of_track(1000).size());
    dir.write("BIG.MID", big);
    dir.write("A.MID", one_second_file);
    const std::string a = one_second_line("A        MID");
    const std::string big_line = "BIG      MID              229,399 1  2  0:00 ** MTrk not found.  Bad file?\n";
    const std::string second_read = "file_read:" + read_number(first_track_end);
    const std::string eio = "quivern: BIG.MID: Input/output error\n";
    const failure_case cases[] = {
        {"the first read fails: nothing of the file is read", {"-h", "BIG.MID", "A.MID"},
         "file_read:1",
         "BIG      MID              229,399 -  0  0:00 ** unknown type\n" + a, banner + eio},
        {"a read inside the file: what came before it is listed", {"-h", "BIG.MID", "A.MID"},
         second_read, big_line + a, banner + eio},
        {"the system's reason, whatever it is", {"-h", "BIG.MID"}, second_read + "=EACCES",
         big_line, banner + std::string("quivern: BIG.MID: Permission denied\n")},
        {"-v leaves out the line, not the reason", {"-h", "-v", "BIG.MID", "A.MID"}, second_read,
         a, banner + eio},
        {"a read of a later file", {"-h", "A.MID", "BIG.MID", "A.MID"},
         "file_read:" + std::to_string(reads_of(one_second_file.size()) +
                                       first_track_end / smf::window_size + 1),
         a + big_line + a, banner + eio},
        {"a file that cannot be opened", {"-h", "A.MID", "BIG.MID"}, "file_open:2=EACCES",
         a + "BIG      MID              229,399 -  0  0:00 ** can't open file\n",
         banner + std::string("quivern: BIG.MID: Permission denied\n")},
        {"a record as the scan found it", {"--json", "BIG.MID"}, second_read,
         "{\"path\":\"BIG.MID\",\"path_base64\":null,\"size\":229399,\"md5\":null,"
         "\"fingerprint\":null,\"valid\":false,"
         "\"message\":\"** MTrk not found.  Bad file?\",\"format\":1,\"tracks\":2,"
         "\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:00\",\"duration_us\":0,"
         "\"encoding\":null,\"name\":null,\"tempo\":null,\"time_signature\":null,\"key_signature\":null,"
         "\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],\"drums\":[]}\n",
         banner + eio},
        {"a row of the table as the scan found it", {"--csv", "BIG.MID"}, second_read,
         std::string(csv_header) +
             "BIG.MID,,229399,,,false,** MTrk not found.  Bad file?,1,2,500,,,0:00,0,,,,,,,,,0,,0,"
             "0,0,0\n",
         banner + eio},
        {"--total counts it as not read as MIDI", {"-h", "--total", "BIG.MID", "A.MID"},
         second_read,
         big_line + a + std::string(76, '-') +
             "\nTotal: 2 files, 229,426 bytes, 0:01, 1 not read as MIDI\n",
         banner + eio},
    };
    for (const failure_case &c : cases) {
        run_result r = run_failing(dir, c.args, c.faults);
        EXPECT_EQ(visible(r.out), visible(c.out)) << c.what;
        EXPECT_EQ(visible(r.err), visible(c.err)) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
    // One file alone reads the same with any number of jobs.
    for (const char *jobs : {"--jobs=1", "--jobs=4"}) {
        run_result r = run_failing(dir, {jobs, "-h", "BIG.MID"}, second_read);
        EXPECT_EQ(visible(r.out), visible(big_line)) << jobs;
        EXPECT_EQ(visible(r.err), visible(banner + eio)) << jobs;
        EXPECT_EQ(r.status, 1) << jobs;
    }
}

} // namespace
