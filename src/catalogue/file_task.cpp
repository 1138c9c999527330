#include "catalogue/file_task.h"

#include "annotate/drum_report.h"
#include "catalogue/job_pool.h"
#include "catalogue/listing.h"
#include "platform/file_input.h"
#include "record/record_sink.h"
#include "record/record_writer.h"
#include "smf/scanner.h"

#include <cerrno>

#include "output/formatters.h"

namespace {

// The record's time member: the listing's time column without its blanks.
std::string_view time_member(const char *text)
{
    while (*text == ' ') ++text;
    return text;
}

// A record that cannot be made whole is not written: one that left out
// what storage could not hold would say something false about the file.
void show_record(file_task &task, const smf::scan_result &scan)
{
    scan_workspace &w = task.work;
    char time_text[play_time_max + 1];
    format_play_time(scan.file_time_usec, time_text);
    record_summary summary{task.path, task.size, scan.result == 0,
                           scan.message[0] ? scan.message : nullptr, time_member(time_text)};
    task.out_of_memory =
        w.record.incomplete || !write_record(summary, w.record, w.record_out, task.out);
    if (task.out_of_memory) clear_output(task.out);
}

void scan_for_record(const run_settings &settings, file_task &task, input_handle file)
{
    scan_workspace &w = task.work;
    reset_record_sink(w.record);
    const smf::scan_result &scan = smf::scan_smf(w.scan, w.record, file, task.size);
    close_input(file);
    task.shown = !(settings.options.opt_valid_only && scan.result == 1);
    if (task.shown) show_record(task, scan);
}

void scan_for_listing(const run_settings &settings, file_task &task, input_handle file)
{
    scan_workspace &w = task.work;
    reset_listing_sink(w.listing, task.out);
    const smf::scan_result &scan = smf::scan_smf(w.scan, w.listing, file, task.size);
    close_input(file);
    task.shown = !(settings.options.opt_valid_only && scan.result == 1);
    if (!task.shown) {
        clear_output(task.out);
        return;
    }
    // Annotation lines without the listing line above them would be read
    // as another file's.
    if (!append_listing_line(task.name, task.size, scan, settings.listing.terminal, task.out)) {
        task.out_of_memory = true;
        clear_output(task.out);
        return;
    }
    if (settings.options.opt_drums) append_drum_report(w.listing.drums, task.out);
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

size_t task_budget(int jobs)
{
    const size_t least = output_budget < 65536 ? output_budget : 65536;
    size_t slots = pool_slots(jobs);
    size_t share = output_budget / slots * static_cast<size_t>(jobs < 1 ? 1 : jobs);
    return share < least ? least : share > output_budget ? output_budget : share;
}

void set_task_budget(file_task &task, size_t budget, FILE *through)
{
    // Written through, a record's block only passes its bytes on, and a
    // quarter of the budget serves it as well as the whole; the rest goes
    // to the store of text events, which a large file fills. The three
    // keep one and a half budgets either way.
    const size_t share = pending_budget(budget);
    task.out.through = through;
    task.out.budget = through ? share : budget;
    task.work.record.texts.budget = through ? budget : share;
    task.work.record.programs.budget = share;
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
    scan_opened(settings, task, in.handle);
}

void scan_opened(const run_settings &settings, file_task &task, input_handle file)
{
    clear_output(task.out);
    task.out_of_memory = false;
    task.work.listing.settings = settings.listing;
    if (settings.options.json)
        scan_for_record(settings, task, file);
    else
        scan_for_listing(settings, task, file);
}
