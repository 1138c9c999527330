// The per-byte cost of the chunk reader and the scanner, in MB/s. The files
// are written to /dev/shm (or $TMPDIR) and read through the page cache, so
// the numbers show the reader and the scanner, not the disk.
#include "corpus.h"

#include "annotate/annotation_list.h"
#include "catalogue/file_summary.h"
#include "catalogue/options.h"
#include "platform/file_input.h"
#include "smf/chunk_reader.h"
#include "smf/midi_scanner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// Sets the options as the command line would, from one option group.
void use_options(const char *group)
{
    reset_options();
    char program[] = "quivern";
    char pattern[] = "x";
    std::string g = group;
    char *argv[] = {program, &g[0], pattern};
    scan_options(3, argv);
}

// One catalogue step without the listing: clear, scan, release.
void scan_file(benchmark::State &state, const char *name, size_t size, const char *group)
{
    use_options(group);
    arg_drive.clear();
    arg_dir = fixture_dir;
    for (auto _ : state) {
        file_summary.file_name = name;
        file_summary.file_size = size;
        clear_annotations();
        int result = scan_midi_file();
        free_annotations();
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(file_summary.file_time_usec);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetLabel(file_summary.midi_name);
}

// Every byte of the dense file through read_byte, nothing else.
void bm_read_byte(benchmark::State &state)
{
    std::string path = fixture_dir + "DENSE.MID";
    for (auto _ : state) {
        input_handle file = open_input(path.c_str());
        reset_reader(file, dense_size);
        uint32_t sum = 0;
        for (;;) {
            uint8_t b = read_byte();
            if (eof_flag) break;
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

} // namespace

BENCHMARK(bm_read_byte)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_dense)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_dense_all_options)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_scan_no_status)->Unit(benchmark::kMillisecond);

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
