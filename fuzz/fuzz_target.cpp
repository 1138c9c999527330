// The fuzz target: arbitrary bytes go through the whole per-file path of
// the catalogue, once with every option of the listing set (-*dit: the
// scan with every handler, the listing line, the annotation lines and the
// drum report), once for the JSON record and once for the CSV row. The
// bytes are held by a memory file that is opened by path, as a match is;
// the output goes to /dev/null.
//
// Besides what the sanitizers catch, the target checks what must hold for
// any input: the scan's values, the shape of every line of the listing,
// that the record parses as one JSON object with its members, and that the
// CSV row parses into as many cells as the header row names. It scans
// every input a second time as a file that shrank once it was opened (its
// size reported larger than the bytes it holds): the outcome must be the
// same, so no byte that is not the file's own is read. A third of the
// inputs are also scanned as a file that grew once it was opened (its size
// reported as half the bytes it holds), which must read as the first half
// alone. Every record's md5 must be that of the bytes the file holds, up
// to the size the search reported (null for the file that shrank), and
// the file with the text events of its tracks taken out must have the
// note fingerprint of the file itself. Last, the listing or the record (as the bytes choose) is made once more through
// temporary files, by a task made anew, with one of its operations
// failing: the open of the file (EMFILE, once: waited out), the creation
// of a temporary file (EMFILE), a write to one (ENOSPC), a read back of one
// (EIO), through the test build's fault layer, or an allocation. Which
// kind, which of its operations, and whether once or for good, is chosen
// from the bytes, among the operations that the same scan makes when
// nothing fails. Unless a loss is told, nothing may change, and what a
// told loss keeps is whole lines, and a record whole or not at all (but
// for a read back that fails during the copy, after the file read back
// whole once: a line too long to hold back may be cut, and is then ended
// by a line feed); a loss is told with the reason of the failed operation,
// and only where one can cost output. With QUIVERN_FUZZ_EVERY_FAULT set (the replay of the seeds
// and past findings in the tests), every input is made with each kind in
// turn, and the run fails at its end unless each kind failed an operation.
#include "catalogue/file_task.h"
#include "catalogue/options.h"
#include "csv/csv_row.h"
#include "output/output.h"
#include "platform/temp_file.h"
#include "support/failing_new.h"
#include "support/failing_system.h"

#include "record/json_document.h"
#include "strip_texts.h"
#include "support/md5_of.h"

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
    std::string output;   // head and body, as printed
    size_t head_size;     // the listing line's bytes at its start
    bool told;            // a part of the output was lost, and told
};

// The target's own state, made once: libFuzzer calls it with nothing else.
struct fuzz_state {
    int memory_file = -1;
    std::string path;
    run_settings listing;
    run_settings json;
    run_settings csv;
    file_task task;
};

fuzz_state *state;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

void settings_from(run_settings &settings, const char *group)
{
    char program[] = "quivern", pattern[] = "X";
    std::string g = group;
    char *argv[] = {program, &g[0], pattern};
    scan_options(3, argv, settings.options, false);
    settings.listing = listing_settings_of(settings.options);
    settings.temp_folder = temp_folder();
}

void set_up()
{
    if (!std::freopen("/dev/null", "w", stdout)) fail("cannot send stdout to /dev/null");
    state = new fuzz_state;
    settings_from(state->listing, "-*dit");
    settings_from(state->json, "--json");
    settings_from(state->csv, "--csv");
    state->memory_file = memfd_create("quivern-fuzz", MFD_CLOEXEC);
    if (state->memory_file < 0) fail("memfd_create failed");
    state->path = "/proc/self/fd/" + std::to_string(state->memory_file);
    // Temporary files as the program makes them, through the calls that
    // the fault layer may fail.
    set_task_temp_folder(state->task, state->listing);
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
    if (s.status != 0 && s.status != 1) fail("scan status neither 0 nor 1");
    if (s.status == 1 && !is_result_one_message(s.name_column))
        fail("failed scan without its message");
    if (s.status == 1 && std::strcmp(s.message, s.name_column) != 0)
        fail("failed scan whose message is not its name column");
    if (s.message[0] != 0 && std::strncmp(s.message, "** ", 3) != 0)
        fail("a message that does not begin with **");
    if (s.status == 0 && (!s.header_accepted || s.format > 2))
        fail("accepted file without a format");
    if (!s.header_accepted && (s.format != 0 || s.track_count != 0 || s.file_time_usec != 0))
        fail("refused header with tracks or time");
    if (state->task.work.listing.drums.kit < 0 ||
        state->task.work.listing.drums.kit >= drum_kit_count)
        fail("drum kit out of range");
}

// What the task's output holds, as printed; the output is emptied. lost
// tells what of it could not be read back.
std::string take_output(int &lost)
{
    char *buf = nullptr;
    size_t len = 0;
    std::FILE *f = open_memstream(&buf, &len);
    if (!f) fail("open_memstream failed");
    if (write_out(state->task.output, f, lost) != 0) fail("write to memory failed");
    std::fclose(f);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

// The listing's output: the listing line (the head of the output, its
// length given), then annotation lines, then the drum report that -d asks
// for, ending the output. Names and texts may hold any byte, a line feed
// too, so the output is not split into lines here.
void check_listing_output(const std::string &text, size_t listing_length)
{
    if (listing_length == 0 || text.size() < listing_length || text[listing_length - 1] != '\n')
        fail("no listing line");
    size_t report = text.rfind("\n Drums Used (General Midi):\n  ");
    if (report == std::string::npos || report + 1 < listing_length)
        fail("no drum report under -d");
    if (text.back() != '\n') fail("output not ended by a line feed");
    size_t after_listing = listing_length;
    bool annotated = text.compare(after_listing, 2, "  ") == 0;
    bool report_next = after_listing == report + 1;
    if (!annotated && !report_next)
        fail("something between the listing line and the annotation lines");
}

// What a record says of the file's identity: its md5 and its
// fingerprint, or "null".
struct identity {
    std::string md5;
    std::string fingerprint;
};

std::string string_or_null(const rapidjson::Value &v)
{
    if (v.IsNull()) return "null";
    if (!v.IsString()) fail("a record member that is neither a string nor null");
    return std::string(v.GetString(), v.GetStringLength());
}

bool is_hex(const std::string &s, size_t digits)
{
    return s.size() == digits && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

identity check_record(const std::string &text)
{
    if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1)
        fail("a record that is not one line");
    rapidjson::Document d;
    d.Parse(text.data(), text.size() - 1);
    if (d.HasParseError() || !d.IsObject()) fail("a record that does not parse");
    static const char *const members[] = {
        "path", "path_base64", "size", "md5", "fingerprint", "valid", "message", "format",
        "tracks", "division", "time", "duration_us", "encoding", "name", "tempo",
        "time_signature", "key_signature", "notes", "channels", "texts", "programs", "drums",
    };
    if (d.MemberCount() != sizeof members / sizeof *members) fail("record members");
    size_t i = 0;
    for (auto m = d.MemberBegin(); m != d.MemberEnd(); ++m, ++i)
        if (std::strcmp(m->name.GetString(), members[i]) != 0) fail("record member order");
    identity id{string_or_null(d["md5"]), string_or_null(d["fingerprint"])};
    if (id.fingerprint != "null" && !is_hex(id.fingerprint, 16)) fail("a fingerprint out of form");
    if (id.fingerprint != "null" && d["notes"].GetUint64() == 0) fail("a fingerprint of no note");
    if (id.fingerprint == "null" && d["notes"].GetUint64() > 0 && !d["division"].IsNull() &&
        !d["duration_us"].IsNull())
        fail("notes without a fingerprint");
    return id;
}

// The cells of one CSV row by RFC 4180: a cell is quoted, with '"' inside
// doubled, or holds no ',', '"', line feed or carriage return; the row ends
// with a line feed outside quotes, at the end of the text. Returns the
// number of cells, or 0 when the text is no such row. No cell holds a
// control byte but tab, line feed and carriage return.
size_t csv_cells(const std::string &text)
{
    size_t cells = 1, i = 0, n = text.size();
    while (i < n) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= n) return 0;
                if (text[i] != '"') continue;
                if (i + 1 < n && text[i + 1] == '"') ++i;
                else break;
            }
            ++i;   // past the closing quote, which a ',' or the row's end follows
        } else {
            for (; i < n && text[i] != ',' && text[i] != '\n'; ++i)
                if (text[i] == '"' || text[i] == '\r') return 0;
        }
        if (i >= n) return 0;
        if (text[i] == '\n') return i + 1 == n ? cells : 0;
        ++cells;
        ++i;
    }
    return 0;
}

void check_csv_row(const std::string &text)
{
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') fail("a control byte in a CSV row");
    size_t cells = csv_cells(text);
    if (cells == 0) fail("a CSV row that does not parse");
    if (cells != csv_cells(csv_header_row)) fail("a CSV row with other cells than the header");
}

// Makes t the task of the memory file, as the search would: no directory
// is held, the task opens the file by its path.
void aim_at_input(file_task &t)
{
    t.kind = task_kind::file;
    t.dir_length = std::strlen("/proc/self/fd/");
    t.name = std::to_string(state->memory_file);
    t.path = state->path;
    t.literal = false;
    t.held_dir = nullptr;
}

// The file opened and scanned as a run does; with a size, as if it had
// changed to hold that many bytes once it was opened.
scan_record scan_held(const run_settings &settings, uint64_t size, bool size_changed)
{
    file_task &t = state->task;
    aim_at_input(t);
    if (size_changed) {
        t.size = size;
        scan_opened(settings, t, open_input(t.path.c_str()));
    } else {
        run_task(settings, t);
        if (t.size != size) fail("the size of the open file is not the size it holds");
    }
    const smf::scan_result &s = t.work.scan.result;
    check_summary(s);
    if (!t.shown) fail("a file left out without -v");
    size_t head_size = t.output.head_size;
    const char format_char = s.header_accepted ? char('0' + s.format) : '-';
    int lost = 0;
    std::string output = take_output(lost);
    return scan_record{s.status,      s.name_column,    s.message, format_char,  s.track_count,
                       s.file_time_usec, output,        head_size, t.dropped || lost != 0};
}

// The file with its texts taken out must hold the same notes; afterwards
// the memory file holds the input again.
void check_texts_leave_the_fingerprint(const uint8_t *data, size_t size, const identity &whole)
{
    std::string stripped;
    if (!strip_texts(data, size, stripped) || stripped.size() == size) return;
    hold_input(reinterpret_cast<const uint8_t *>(stripped.data()), stripped.size());
    identity without = check_record(scan_held(state->json, stripped.size(), false).output);
    hold_input(data, size);
    if (without.fingerprint != whole.fingerprint)
        fail("the fingerprint changed with the texts taken out");
}

bool same_scan(const scan_record &a, const scan_record &b)
{
    // The listing lines differ in the size they show; what follows them
    // must not.
    size_t a_end = a.head_size, b_end = b.head_size;
    return a.result == b.result && a.name_column == b.name_column && a.message == b.message &&
           a.format_char == b.format_char && a.track_count == b.track_count &&
           a.file_time_usec == b.file_time_usec &&
           a.output.compare(a_end, std::string::npos, b.output, b_end, std::string::npos) == 0;
}

// The file as if it had grown to size after the search found half of it:
// the reader stops at the half, as if the file ended there.
bool grown_reads_as_its_half(size_t size)
{
    size_t half = size / 2;
    scan_record grown = scan_held(state->listing, half, true);
    if (ftruncate(state->memory_file, off_t(half)) != 0) fail("ftruncate failed");
    return same_scan(grown, scan_held(state->listing, half, false));
}

// The budgets of a task that waits its turn, with the given share.
run_budgets waiting_budgets(size_t share)
{
    const size_t quarter = pending_budget(share);
    return run_budgets{share, share, quarter, quarter, quarter, nullptr};
}

// The kinds of operation that the faults fail: the fault layer's, by
// their names there, and allocations. error: the reason a loss it causes
// is told with; 0 for one that must cost nothing.
enum fault_kind_index { file_open_kind, temp_open_kind, temp_write_kind, temp_read_kind,
                        allocation_kind, fault_kind_count };

const struct {
    const char *name;
    const char *error_name;   // as the fault layer names it; null for an allocation
    int error;
    bool onward;              // may fail for good (an open that finds no descriptor for
                              // good is waited for seconds: it fails once)
} fault_kinds[fault_kind_count] = {
    {"file_open", "EMFILE", 0, false},   // waited out
    {"temp_open", "EMFILE", 0, true},    // the output stays in memory
    {"temp_write", "ENOSPC", ENOSPC, true},
    {"temp_read", "EIO", EIO, true},
    {"allocation", nullptr, ENOMEM, true},
};

struct fault_choice {
    int kind;                 // a fault_kind_index; fault_kind_count for none
    unsigned long long at;    // the operation of that kind that fails, from 1
    bool onward;              // and every later one
};

// What a scan under faults left, and the operations of each kind it asked for.
struct faulted_scan {
    std::string output;
    size_t head_size;
    bool told;                // a loss, or a failure of the file the whole scan had not
    int reason;               // the errno it is told with
    unsigned long long operations[fault_kind_count];
};

// The file scanned by a task made anew, as a run's task that waits its
// turn (a budget of 64 bytes, so that its outputs go through temporary
// files), with the fault chosen; the whole scan's failure of the file
// (could not be opened, or read to its end) is told anyway.
faulted_scan scan_faulted(const run_settings &settings, const fault_choice &c, int whole_failure)
{
    std::unique_ptr<file_task> t(new file_task);
    set_task_temp_folder(*t, settings);
    apply_budgets(*t, waiting_budgets(64));
    aim_at_input(*t);
    char plan[48] = "";
    if (c.kind != fault_kind_count && c.kind != allocation_kind)
        std::snprintf(plan, sizeof plan, "%s:%llu%s=%s", fault_kinds[c.kind].name, c.at,
                      c.onward ? "+" : "", fault_kinds[c.kind].error_name);
    set_fault_plan(plan);
    char *buf = nullptr;
    size_t len = 0;
    std::FILE *f = open_memstream(&buf, &len);
    if (!f) fail("open_memstream failed");
    faulted_scan r{};
    int lost = 0;
    {
        // Only the program's own allocations are numbered, not the target's.
        allocation_faults allocations(c.kind == allocation_kind ? c.at : 0, c.onward);
        run_task(settings, *t);
        r.head_size = t->output.head_size;
        if (!t->dropped && write_out(t->output, f, lost) != 0) fail("write to memory failed");
        r.operations[allocation_kind] = allocations.count();
    }
    for (int k = 0; k < allocation_kind; ++k) r.operations[k] = fault_calls(fault_kinds[k].name);
    set_fault_plan("");
    std::fclose(f);
    r.output.assign(buf, len);
    std::free(buf);
    if (!t->shown) fail("a file left out without -v under a fault");
    const int failure = t->failure_reason ? -1 : t->failure;
    r.told = t->dropped || lost != 0 || failure != whole_failure;
    r.reason = t->dropped ? t->lost : lost != 0 ? lost : failure;
    return r;
}

// The fault of a kind for a scan that made `made` operations of each kind,
// at the operation the hash picks; none when the scan made none of them.
fault_choice choose_fault(int kind, const unsigned long long made[], uint64_t h)
{
    if (made[kind] == 0) return fault_choice{fault_kind_count, 0, false};
    return fault_choice{kind, 1 + (h >> 8) % made[kind], fault_kinds[kind].onward && ((h >> 40) & 1) != 0};
}

// Faults of each kind that failed an operation, and those of them that
// cost output, told, for the end of a replay.
unsigned long long faults_made[fault_kind_count], faults_told[fault_kind_count];

// A temporary file read back whole once may still fail while it is
// copied out: a line too long to hold back meanwhile (a record) may have
// gone out in part. What is kept then is whole lines and the first part
// of the next, ended by a line feed of its own, so that what follows
// begins a line.
bool is_cut_line(const std::string &kept, const std::string &whole)
{
    const size_t n = kept.size();
    if (n < 2 || n > whole.size() || kept.back() != '\n' || whole[n - 1] == '\n') return false;
    return whole.compare(0, n - 1, kept, 0, n - 1) == 0;
}

// One output under a fault of the kind; listing tells which it is, whole
// is the output of the whole scan.
void check_fault(const run_settings &settings, bool listing, int kind, uint64_t h,
                 const std::string &whole, int whole_failure)
{
    const fault_choice none{fault_kind_count, 0, false};
    const faulted_scan normal = scan_faulted(settings, none, whole_failure);
    if (normal.told || normal.output != whole) fail("a task made anew that scans differently");
    const fault_choice c = choose_fault(kind, normal.operations, h);
    if (c.kind == fault_kind_count) return;
    ++faults_made[kind];
    const faulted_scan r = scan_faulted(settings, c, whole_failure);
    if (!r.told && r.output != whole) fail("an output changed by a fault, untold");
    if (!r.told) return;
    ++faults_told[kind];
    if (fault_kinds[kind].error == 0) fail("a loss told where the fault can cost nothing");
    if (r.reason != fault_kinds[kind].error) fail("a loss told with another reason than the fault's");
    const bool cut = kind == temp_read_kind && is_cut_line(r.output, whole);
    if (listing && !cut &&
        (r.output == whole || r.output.size() < r.head_size ||
         whole.compare(0, r.output.size(), r.output) != 0 || r.output.back() != '\n'))
        fail("a listing that lost more than whole lines at its end");
    if (!listing && !cut && !r.output.empty()) fail("a part of a record kept");
}

bool every_fault()
{
    static const bool every = std::getenv("QUIVERN_FUZZ_EVERY_FAULT") != nullptr;
    return every;
}

// At the end of a replay with every kind: each kind must have failed an
// operation of some input, or the replay did not try it.
void check_every_kind_made()
{
    for (int k = 0; k < fault_kind_count; ++k) {
        std::fprintf(stderr, "fuzz target: %llu faults of %s, %llu of them told\n", faults_made[k],
                     fault_kinds[k].name, faults_told[k]);
        if (faults_made[k] == 0) {
            std::fprintf(stderr, "fuzz target: no input made an operation of %s\n",
                         fault_kinds[k].name);
            std::_Exit(1);
        }
    }
}

// The listing or the record under a fault of one kind, both chosen by the
// bytes (so that an input costs the fuzzer two scans here, as the fault's
// choice needs a scan of its own); or both, with each kind in turn, under
// QUIVERN_FUZZ_EVERY_FAULT.
void check_faults(const uint8_t *data, size_t size, const std::string &listing,
                  const std::string &record, int whole_failure)
{
    uint64_t h = 1469598103934665603u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
    const int first = int(h % fault_kind_count);
    const bool every = every_fault();
    const int kinds = every ? fault_kind_count : 1;
    const bool listing_first = ((h >> 48) & 1) != 0;
    for (int i = 0; i < kinds; ++i) {
        const int kind = (first + i) % fault_kind_count;
        if (every || listing_first) check_fault(state->listing, true, kind, h, listing, whole_failure);
        if (every || !listing_first)
            check_fault(state->json, false, kind, h * 31 + 7, record, whole_failure);
    }
}

// Closes the temporary files that the sinks' stores keep for their next
// file: the test build's streams over them would outlive the process.
void release_temporary_files()
{
    scan_workspace &w = state->task.work;
    reset_record_sink(w.record);
    reset_record_sink(w.csv.values);
    clear_output(state->task.output);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!state) {
        set_up();
        if (every_fault()) std::atexit(check_every_kind_made);
    }
    hold_input(data, size);
    scan_record whole = scan_held(state->listing, size, false);
    check_listing_output(whole.output, whole.head_size);
    if (std::fwrite(whole.output.data(), 1, whole.output.size(), stdout) != whole.output.size())
        fail("write to /dev/null failed");
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string record = scan_held(state->json, size, false).output;
    const identity id = check_record(record);
    if (id.md5 != md5_of(bytes)) fail("an md5 that is not the file's");
    check_csv_row(scan_held(state->csv, size, false).output);
    const int whole_failure = state->task.failure_reason ? -1 : state->task.failure;
    check_faults(data, size, whole.output, record, whole_failure);
    // The same file as if it had shrunk after the search: the size is more
    // than the bytes it holds, by more than a window.
    if (!same_scan(whole, scan_held(state->listing, size + 65537, true)))
        fail("a file that shrank once opened was read differently");
    if (check_record(scan_held(state->json, size + 65537, true).output).md5 != "null")
        fail("an md5 of a file that was not read whole");
    if (size % 3 == 0 && !grown_reads_as_its_half(size))
        fail("a file that grew once opened was read past its size");
    if (size % 3 == 1 && check_record(scan_held(state->json, size / 2, true).output).md5 !=
                             md5_of(bytes.substr(0, size / 2)))
        fail("an md5 of a file that grew once opened is not that of its first part");
    check_texts_leave_the_fingerprint(data, size, id);
    release_temporary_files();
    return 0;
}
