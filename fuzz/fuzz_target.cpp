// The fuzz target: arbitrary bytes go through the whole per-file path of
// the catalogue with every option set (-*dit): the scan with every handler,
// the listing line, the annotation lines and the drum report. The bytes are
// held by a memory file that the scanner opens by path, as it opens any
// match; standard output goes to /dev/null.
//
// Besides what the sanitizers catch, the target checks what must hold for
// any input, and scans every input a second time as a file that shrank
// after the search (its size reported larger than the bytes it holds): the
// outcome must be the same, so no byte that is not the file's own is read.
// A third of the inputs are also scanned as a file that grew after the
// search (its size reported as half the bytes it holds), which must read
// as the first half alone.
#include "annotate/drum_report.h"
#include "annotate/listing_sink.h"
#include "catalogue/listing.h"
#include "catalogue/options.h"
#include "output/output.h"
#include "smf/scanner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// What one scan left, kept to compare scans of the same bytes.
struct scan_record {
    int result;
    std::string name_column;
    std::string message;
    char format_char;
    int track_count;
    uint64_t file_time_usec;
    size_t line_count;
    uint64_t line_hash;   // of every stored line, in order
    uint8_t drums[drum_kit_count][drum_note_count];
};

// The target's own state, made once: libFuzzer calls it with nothing else.
struct fuzz_state {
    int memory_file = -1;
    std::string path;
    output_setup output;
    listing_sink sink;
    smf::scan_state scan;
    listing_scratch scratch;
    std::string line_scratch;
};

fuzz_state *state;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

void set_up()
{
    if (!std::freopen("/dev/null", "w", stdout)) fail("cannot send stdout to /dev/null");
    state = new fuzz_state;
    init_output(state->output);
    options_record options;
    char program[] = "quivern", every_option[] = "-*dit", pattern[] = "X";
    char *argv[] = {program, every_option, pattern};
    scan_options(3, argv, options, false);
    init_listing_sink(state->sink, listing_settings_of(options));
    state->memory_file = memfd_create("quivern-fuzz", MFD_CLOEXEC);
    if (state->memory_file < 0) fail("memfd_create failed");
    state->path = "/proc/self/fd/" + std::to_string(state->memory_file);
}

void hold_input(const uint8_t *data, size_t size)
{
    if (ftruncate(state->memory_file, 0) != 0) fail("ftruncate failed");
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(state->memory_file, data + done, size - done, off_t(done));
        if (n <= 0) fail("pwrite failed");
        done += size_t(n);
    }
}

bool is_result_one_message(const char *name)
{
    static const char *const messages[] = {
        "** can't open file", "** unknown type", "** unknown MIDI format",
        "** MTrk not found.  Bad file?", "** unexpected end of file",
    };
    for (const char *m : messages)
        if (std::strcmp(name, m) == 0) return true;
    return false;
}

void check_summary(const smf::scan_result &s)
{
    if (std::memchr(s.name_column, 0, sizeof s.name_column) == nullptr)
        fail("name column without terminator");
    if (s.result != 0 && s.result != 1) fail("scan result neither 0 nor 1");
    if (s.result == 1 && !is_result_one_message(s.name_column))
        fail("failed scan without its message");
    if (s.result == 1 && std::strcmp(s.message, s.name_column) != 0)
        fail("failed scan whose message is not its name column");
    if (s.message[0] != 0 && std::strncmp(s.message, "** ", 3) != 0)
        fail("a message that does not begin with **");
    if (s.result == 0 && (s.format_char < '0' || s.format_char > '2'))
        fail("accepted file without a format");
    if (s.format_char == '-' && (s.track_count != 0 || s.file_time_usec != 0))
        fail("refused header with tracks or time");
    if (state->sink.drums.kit < 0 || state->sink.drums.kit >= drum_kit_count)
        fail("drum kit out of range");
}

// Copies what a scan left, checking the stored lines on the way.
scan_record record_scan(const smf::scan_result &s)
{
    check_summary(s);
    scan_record r;
    r.result = s.result;
    r.name_column = s.name_column;
    r.message = s.message;
    r.format_char = s.format_char;
    r.track_count = s.track_count;
    r.file_time_usec = s.file_time_usec;
    // The lines are hashed, not copied, so that the target adds no
    // allocation of its own to the two of every stored line.
    r.line_count = 0;
    r.line_hash = 14695981039346656037u;
    for (const annotation_entry *e = state->sink.lines.head.next; e; e = e->next) {
        size_t len = std::strlen(e->text);
        if (len == 0 || len > size_t(annotation_line_max)) fail("annotation line length");
        for (size_t i = 0; i <= len; ++i)
            r.line_hash = (r.line_hash ^ uint8_t(e->text[i])) * 1099511628211u;
        ++r.line_count;
    }
    std::memcpy(r.drums, state->sink.drums.struck, sizeof r.drums);
    for (const auto &kit : r.drums)
        for (uint8_t flag : kit)
            if (flag > 1) fail("drum mark neither 0 nor 1");
    return r;
}

bool same_scan(const scan_record &a, const scan_record &b)
{
    return a.result == b.result && a.name_column == b.name_column && a.message == b.message &&
           a.format_char == b.format_char && a.track_count == b.track_count &&
           a.file_time_usec == b.file_time_usec && a.line_count == b.line_count &&
           a.line_hash == b.line_hash &&
           std::memcmp(a.drums, b.drums, sizeof a.drums) == 0;
}

// The per-file sequence of the catalogue loop; -v is not set, so the file
// is always shown.
const smf::scan_result &scan_held(uint64_t size)
{
    input_handle file = open_input(state->path.c_str());
    reset_listing_sink(state->sink);
    const smf::scan_result &r = smf::scan_smf(state->scan, state->sink, file, size);
    close_input(file);
    return r;
}

scan_record catalogue_input(size_t size)
{
    const smf::scan_result &s = scan_held(size);
    scan_record r = record_scan(s);
    print_listing_line(std::to_string(state->memory_file), size, s, false, state->scratch);
    print_annotations(state->sink.lines, false, state->line_scratch);
    free_annotations(state->sink.lines);
    print_drum_report(state->sink.drums);
    return r;
}

// Scans the held bytes as a file of the given size, printing nothing.
scan_record scan_quietly(uint64_t reported_size)
{
    scan_record r = record_scan(scan_held(reported_size));
    free_annotations(state->sink.lines);
    return r;
}

// The same file as if it had shrunk after the search: the size is more
// than the bytes it holds, by more than a window.
bool shrunk_reads_the_same(size_t size, const scan_record &whole)
{
    return same_scan(whole, scan_quietly(size + 65537));
}

// The file as if it had grown to size after the search found half of it:
// the reader stops at the half, as if the file ended there.
bool grown_reads_as_its_half(size_t size)
{
    size_t half = size / 2;
    scan_record grown = scan_quietly(half);
    if (ftruncate(state->memory_file, off_t(half)) != 0) fail("ftruncate failed");
    return same_scan(grown, scan_quietly(half));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!state) set_up();
    hold_input(data, size);
    scan_record whole = catalogue_input(size);
    if (!shrunk_reads_the_same(size, whole))
        fail("a file that shrank after the search was read differently");
    if (size % 3 == 0 && !grown_reads_as_its_half(size))
        fail("a file that grew after the search was read past its size");
    if (std::fflush(stdout) != 0) fail("write to /dev/null failed");
    return 0;
}
