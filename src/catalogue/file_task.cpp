#include "catalogue/file_task.h"

#include "catalogue/job_pool.h"
#include "platform/file_input.h"
#include "platform/temp_file.h"
#include "smf/scanner.h"

#include <cerrno>
#include <type_traits>

namespace {

// Why a sink's finish could not keep what the file shows.
int loss_of(const listing_sink &) { return ENOMEM; }
int loss_of(const plain_listing_sink &) { return ENOMEM; }
int loss_of(const duplicate_notes_sink &) { return ENOMEM; }
int loss_of(const duplicate_bytes_sink &) { return ENOMEM; }
int loss_of(const record_sink &sink) { return sink.lost ? sink.lost : ENOMEM; }
int loss_of(const csv_sink &sink) { return loss_of(sink.values); }

// The MD5 of a file comes from the reader: every block it reads passes
// the digest, and after the scan the rest of the file is read to its end,
// so the file is read once. md5 stays nullptr when the file could not be
// opened or read whole, or no digest could be had.
struct file_digest {
    md5_digest &digest;
    bool begun;
    unsigned char bytes[md5_size];
    const unsigned char *md5 = nullptr;
};

void begin_digest(file_digest &d, smf::byte_reader &reader)
{
    d.begun = md5_begin(d.digest);
    reader.digest = d.begun ? &d.digest : nullptr;
}

void end_digest(file_digest &d, smf::byte_reader &reader, input_handle file)
{
    bool whole = file >= 0 && smf::read_to_end(reader);
    reader.digest = nullptr;
    if (d.begun && md5_end(d.digest, d.bytes) && whole) d.md5 = d.bytes;
}

// A file from its scan to its sink's finish, for any sink (see
// smf/events.h for what a sink is); the file is closed after the scan. -v
// leaves out a file whose scan failed, whatever the sink; what a file
// shows is kept whole or not at all, whatever the sink. A file whose sink
// shows its MD5 and no digest could be had for cannot be shown whole.
template <class Sink>
void show_file(const run_settings &settings, file_task &task, Sink &sink, input_handle file)
{
    using smf::events_sink;
    // The sink the decoder reports to says whether the file's MD5 is shown.
    using reported = std::remove_reference_t<decltype(events_sink(sink))>;
    constexpr bool md5 = (reported::events & smf::want_md5) != 0;
    file_digest digest{task.work.digest, false, {}};
    sink.start(task.output);
    if constexpr (md5) begin_digest(digest, task.work.scan.reader);
    const smf::scan_result &scan =
        smf::scan_smf(task.work.scan, events_sink(sink), file, task.size);
    if constexpr (md5) end_digest(digest, task.work.scan.reader, file);
    close_input(file);
    // A read that failed ended the scan as the end of the file would; it
    // is told as what it was.
    if (task.failure == 0 && !task.failure_reason) task.failure = task.work.scan.reader.read_error;
    task.shown = !(settings.options.opt_valid_only && scan.status == 1);
    if (task.shown) {
        const found_file found{task.name, task.path, task.size, digest.md5};
        // Without a digest, a sink that shows the MD5 cannot show the file.
        if (md5 && !digest.begun) {
            task.dropped = true;
            task.lost = ENOMEM;
        } else if (!sink.finish(scan, found, task.output)) {
            task.dropped = true;
            task.lost = loss_of(sink);
        }
    }
    if (!task.shown || task.dropped) clear_output(task.output);
}

// A literal name that opened as no regular file: the message about the
// argument takes the file's place. Its path is the argument as given (or
// the path of the list) and moves into the message.
void say_name_is_no_file(file_task &task, const opened_input &in)
{
    task.subject_text.swap(task.path);
    task.subject = task.subject_text.c_str();
    switch (in.type) {
    case entry_type::directory: say_outcome(task, search_outcome::is_directory, 0); return;
    case entry_type::other: say_outcome(task, search_outcome::not_regular, 0); return;
    default: say_outcome(task, search_outcome::system_error, in.error); return;
    }
}

// Why a file the search found could not be opened: the system's reason,
// or what the entry had become by then.
void note_unopened(file_task &task, const opened_input &in)
{
    task.failure = 0;
    task.failure_reason = nullptr;
    if (in.handle >= 0) return;
    if (in.type == entry_type::other)
        task.failure_reason = "not a regular file";
    else if (in.type == entry_type::directory)
        task.failure = EISDIR;
    else
        task.failure = in.error != 0 ? in.error : EIO;
}

} // namespace

void set_message(file_task &task, const char *reason, int error, int status)
{
    task.kind = task_kind::message;
    task.reason = reason;
    task.error = error;
    task.status = status;
}

void say_outcome(file_task &task, search_outcome outcome, int error)
{
    switch (outcome) {
    case search_outcome::no_match: set_message(task, "no match", 0, 0); return;
    case search_outcome::is_directory: set_message(task, nullptr, EISDIR, 1); return;
    case search_outcome::not_regular: set_message(task, "not a regular file", 0, 1); return;
    case search_outcome::matched:
    case search_outcome::system_error: break;
    }
    set_message(task, nullptr, error, 1);
}

task_output output_of(const options_record &options)
{
    if (options.json) return task_output::record;
    return options.csv ? task_output::table : task_output::listing;
}

size_t descriptors_per_task(task_output output)
{
    // A folder and a file, the temporary file of the output, and those of
    // the stores of events: a record's three, a table row's store of Set
    // Tempo events (it keeps no texts or program changes).
    const size_t stores = output == task_output::record  ? 3
                          : output == task_output::table ? 1
                                                         : 0;
    return 2 + 1 + stores;
}

int jobs_within(int jobs, size_t open_files, task_output output)
{
    const size_t per_task = descriptors_per_task(output);
    while (jobs > 1 && pool_slots(jobs) * per_task + descriptors_of_run > open_files) --jobs;
    return jobs < 1 ? 1 : jobs;
}

void apply_budgets(file_task &task, const run_budgets &budgets)
{
    task.output.body.through = budgets.through;
    task.output.body.budget = budgets.output;
    size_stores(task.work.record, budgets.texts, budgets.programs, budgets.tempos);
    size_stores(task.work.csv.values, budgets.texts, budgets.programs, budgets.tempos);
}

namespace {

FILE *open_run_temp_file(void *folder)
{
    int error = 0;
    FILE *file = open_temp_file(static_cast<const char *>(folder), error);
    if (!file) errno = error;
    return file;
}

} // namespace

void set_task_temp_folder(file_task &task, const run_settings &settings)
{
    void *folder = const_cast<char *>(settings.temp_folder.c_str());
    task.output.body.open_spill = open_run_temp_file;
    task.output.body.open_spill_context = folder;
    set_stores_opener(task.work.record, open_run_temp_file, folder);
    set_stores_opener(task.work.csv.values, open_run_temp_file, folder);
}

void run_task(const run_settings &settings, file_task &task)
{
    if (task.kind != task_kind::file) return;
    const opened_input in = open_found(task.held_dir, task.name.c_str(), task.path.c_str());
    release_dir(task.held_dir);
    task.held_dir = nullptr;
    if (task.literal && in.type != entry_type::regular) {
        say_name_is_no_file(task, in);
        return;
    }
    // An entry that is no regular file by now cannot be opened.
    task.size = in.size;
    note_unopened(task, in);
    scan_opened(settings, task, in.handle);
}

void scan_opened(const run_settings &settings, file_task &task, input_handle file)
{
    clear_output(task.output);
    task.dropped = false;
    task.lost = 0;
    scan_workspace &w = task.work;
    w.listing.settings = settings.listing;
    // The sink the options choose: one line for each way of showing a file.
    if (settings.options.json) return show_file(settings, task, w.record, file);
    if (settings.options.csv) return show_file(settings, task, w.csv, file);
    if (settings.options.duplicates == duplicates_key::notes)
        return show_file(settings, task, w.notes, file);
    if (settings.options.duplicates == duplicates_key::bytes)
        return show_file(settings, task, w.bytes, file);
    if (!shows_lines(settings.listing)) {
        w.plain.terminal = settings.listing.terminal;
        return show_file(settings, task, w.plain, file);
    }
    show_file(settings, task, w.listing, file);
}
