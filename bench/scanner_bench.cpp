// The per-byte cost of the byte reader and the scanner, in MB/s. The files
// are written to /dev/shm (or $TMPDIR) and read through the page cache, so
// the numbers show the reader and the scanner, not the disk.
#include "corpus.h"

#include "annotate/listing_sink.h"
#include "catalogue/options.h"
#include "duplicates/duplicate_sinks.h"
#include "platform/file_input.h"
#include "smf/scanner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const size_t fixture_size = 8 * 1024 * 1024;

std::string fixture_dir;
size_t dense_size;
size_t no_status_size;

void make_fixtures()
{
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string templ = std::string(base ? base : "/tmp") + "/quivern-bench-XXXXXX";
    if (!mkdtemp(&templ[0])) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    fixture_dir = templ + "/";
    midi::bytes dense = corpus::dense_song(1, fixture_size);
    midi::bytes junk = corpus::no_status_file(fixture_size);
    midi::write_file(fixture_dir + "DENSE.MID", dense);
    midi::write_file(fixture_dir + "JUNK.MID", junk);
    dense_size = dense.size();
    no_status_size = junk.size();
}

void remove_fixtures()
{
    std::remove((fixture_dir + "DENSE.MID").c_str());
    std::remove((fixture_dir + "JUNK.MID").c_str());
    rmdir(fixture_dir.c_str());
}

// The listing's settings as the command line would make them from one
// option group.
listing_settings settings_from(const char *group)
{
    options_record o;
    char program[] = "quivern";
    char pattern[] = "x";
    std::string g = group;
    char *argv[] = {program, &g[0], pattern};
    scan_options(3, argv, o, false);
    return listing_settings_of(o);
}

// One catalogue step without the listing line: open, scan with the
// listing's sink into a file's output, forget the output.
void scan_file(benchmark::State &state, const char *name, size_t size, const char *group)
{
    std::unique_ptr<listing_sink> sink(new listing_sink);
    std::unique_ptr<smf::scan_state> scan(new smf::scan_state);
    std::unique_ptr<file_output> out(new file_output);
    sink->settings = settings_from(group);
    std::string path = fixture_dir + name;
    for (auto _ : state) {
        input_handle file = open_input(path.c_str());
        sink->start(*out);
        const smf::scan_result &r = smf::scan_smf(*scan, *sink, file, size);
        close_input(file);
        clear_output(*out);
        benchmark::DoNotOptimize(r.status);
        benchmark::DoNotOptimize(r.file_time_usec);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetLabel(scan->result.name_column);
}

// Every byte of the dense file through read_byte, nothing else.
void bm_read_byte(benchmark::State &state)
{
    std::string path = fixture_dir + "DENSE.MID";
    std::unique_ptr<smf::byte_reader> reader(new smf::byte_reader);
    for (auto _ : state) {
        input_handle file = open_input(path.c_str());
        smf::reset_reader(*reader, file, dense_size);
        uint32_t sum = 0;
        for (;;) {
            uint8_t b = smf::read_byte(*reader);
            if (reader->eof) break;
            sum += b;
        }
        close_input(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dense_size));
}

void bm_scan_dense(benchmark::State &state)
{
    scan_file(state, "DENSE.MID", dense_size, "-h");
}

void bm_scan_dense_all_options(benchmark::State &state)
{
    scan_file(state, "DENSE.MID", dense_size, "-*dith");
}

void bm_scan_no_status(benchmark::State &state)
{
    scan_file(state, "JUNK.MID", no_status_size, "-h");
}

// The scan that --duplicates makes by notes: every note-on to the note
// fingerprint, nothing else.
void bm_scan_dense_fingerprint(benchmark::State &state)
{
    std::unique_ptr<duplicate_notes_sink> sink(new duplicate_notes_sink);
    std::unique_ptr<smf::scan_state> scan(new smf::scan_state);
    std::string path = fixture_dir + "DENSE.MID";
    uint64_t fingerprint = 0;
    for (auto _ : state) {
        input_handle file = open_input(path.c_str());
        clear_fingerprint(sink->fingerprint);
        const smf::scan_result &r = smf::scan_smf(*scan, *sink, file, dense_size);
        close_input(file);
        benchmark::DoNotOptimize(r.status);
        benchmark::DoNotOptimize(fingerprint_of(sink->fingerprint, fingerprint));
        benchmark::DoNotOptimize(fingerprint);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dense_size));
}

// Every byte of the dense file through the reader and its MD5, as the
// records read them.
void bm_read_dense_md5(benchmark::State &state)
{
    std::string path = fixture_dir + "DENSE.MID";
    std::unique_ptr<smf::byte_reader> reader(new smf::byte_reader);
    md5_digest digest;
    unsigned char out[md5_size];
    for (auto _ : state) {
        input_handle file = open_input(path.c_str());
        smf::reset_reader(*reader, file, dense_size);
        md5_begin(digest);
        reader->digest = &digest;
        benchmark::DoNotOptimize(smf::read_to_end(*reader));
        benchmark::DoNotOptimize(md5_end(digest, out));
        close_input(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dense_size));
}

} // namespace

BENCHMARK(bm_read_byte)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_dense)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_dense_all_options)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_no_status)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_dense_fingerprint)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_read_dense_md5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    make_fixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_fixtures();
    return 0;
}
