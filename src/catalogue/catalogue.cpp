#include "catalogue/catalogue.h"

#include "annotate/listing_line.h"
#include "catalogue/file_task.h"
#include "catalogue/job_pool.h"
#include "catalogue/options.h"
#include "catalogue/run_total.h"
#include "catalogue/task_source.h"
#include "catalogue/usage.h"
#include "csv/csv_row.h"
#include "duplicates/duplicate_report.h"
#include "duplicates/duplicate_store.h"
#include "output/output.h"
#include "output/progress.h"
#include "platform/descriptors.h"
#include "platform/process_setup.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// What the main thread keeps while it writes the tasks out in order.
struct writer_state {
    const run_settings *settings;
    bool headings;              // directory headings before the files
    bool headed = false;        // a heading was written
    std::string last_dir;       // the directory of the file listed last
    bool dir_to_keep = false;   // the file being written began with a heading
    int status = 0;             // the worst of the run so far
    // The errno of the first failed write to standard output: nothing more
    // is written there, but the run goes on, so that standard error still
    // gets every line it would have had.
    int write_error = 0;
    run_total total;
    progress_line progress;
    duplicate_store *duplicates = nullptr;   // under --duplicates: the files by key
};

// The heading of a directory: its part without the last separator, or
// "." for none; the root keeps its separator.
int write_heading(writer_state &w, const char *dir, size_t len)
{
    const bool terminal = w.settings->listing.terminal;
    if (w.headed && std::fputs("\n", stdout) == EOF) return EIO;
    w.headed = true;
    if (len > 1) --len;
    int error = len == 0 ? write_shown(".", 1, terminal) : write_shown(dir, len, terminal);
    if (error == 0 && std::fputs(":\n", stdout) == EOF) error = EIO;
    return error;
}

void note_write(writer_state &w, int error)
{
    if (w.write_error == 0) w.write_error = error;
}

void write_message(writer_state &w, const char *subject, const char *reason, int status)
{
    if (status > w.status) w.status = status;
    bool was_shown = erase_progress(w.progress);
    note_write(w, report_line(subject, reason, w.settings->error_terminal, w.write_error == 0));
    restore_progress(w.progress, was_shown);
}

// A record that could not be made whole is not written. One that had
// already begun to go through is ended where it stopped, so that the
// records after it still begin lines of their own. A record that failed
// as it went through was lost to the failed write, which the run tells at
// its end, not to a lack of memory.
void write_lost_record(writer_state &w, file_task &task)
{
    bool begun = task.output.body.through_size > 0;
    int error = end_through(task.output);
    if (error) return note_write(w, error);
    if (begun && w.write_error == 0 && std::fputs("\n", stdout) == EOF) note_write(w, EIO);
    write_message(w, task.path.c_str(), std::strerror(task.lost), 1);
}

bool in_last_dir(const writer_state &w, const file_task &task)
{
    return w.headed && task.dir_length == w.last_dir.size() &&
           task.path.compare(0, task.dir_length, w.last_dir) == 0;
}

// A file's output; lost tells what of it could not be kept.
int write_shown_file(writer_state &w, file_task &task, int &lost)
{
    w.dir_to_keep = w.headings && !in_last_dir(w, task);
    if (w.dir_to_keep) {
        int error = write_heading(w, task.path.data(), task.dir_length);
        if (error) return error;
    }
    return write_out(task.output, stdout, lost);
}

// The directory of a file that began with a heading, kept to compare the
// next file's with, once everything about the file is written. The task is
// done with its path then: taking its storage cannot fail, as a copy could.
void keep_dir(writer_state &w, file_task &task)
{
    w.last_dir.swap(task.path);
    w.last_dir.resize(task.dir_length);
}

// Under --duplicates a file leaves its key and its path in the store; one
// that cannot be kept is left out of the sets and said so, and the run
// goes on with the next.
void keep_file(writer_state &w, file_task &task)
{
    const duplicate_outcome &o = w.settings->options.duplicates == duplicates_key::bytes
                                     ? task.work.bytes.outcome
                                     : task.work.notes.outcome;
    if (!o.keyed) return;
    if (keep_duplicate(*w.duplicates, o.key, task.path.data(), task.path.size())) return;
    write_message(w, task.path.c_str(), std::strerror(ENOMEM), 1);
}

void write_output(writer_state &w, file_task &task)
{
    if (task.dropped) return write_lost_record(w, task);
    if (!task.shown) return;
    if (w.duplicates) return keep_file(w, task);
    if (w.write_error == 0) {
        int lost = 0;
        note_write(w, write_shown_file(w, task, lost));
        if (lost) write_message(w, task.path.c_str(), std::strerror(lost), 1);
    } else {
        // What went through before the failure is all this file gets.
        clear_output(task.output);
        end_through(task.output);
    }
}

// A file that could not be read is a failure of the run, told after what
// its scan found, whether -v shows that or not.
void write_file(writer_state &w, file_task &task)
{
    count_progress(w.progress, task.size, progress_clock_ms());
    if (task.shown) add_to_total(w.total, task.size, task.work.scan.result);
    write_output(w, task);
    if (task.failure != 0 || task.failure_reason) {
        const char *reason = task.failure_reason ? task.failure_reason : std::strerror(task.failure);
        write_message(w, task.path.c_str(), reason, 1);
    }
    if (w.dir_to_keep) keep_dir(w, task);
    w.dir_to_keep = false;
}

// Writes one task out. The run always goes on: a failed write only ends
// what goes to standard output.
bool write_task(writer_state &w, file_task &task)
{
    if (task.kind == task_kind::message) {
        const char *reason = task.reason ? task.reason : std::strerror(task.error);
        write_message(w, task.subject, reason, task.status);
    } else {
        write_file(w, task);
    }
    return true;
}

// What ends the standard output of a run: the total line, if asked for,
// after everything else.
void write_end(writer_state &w)
{
    if (w.write_error == 0 && w.duplicates) {
        duplicate_kind by = w.settings->options.duplicates == duplicates_key::bytes
                                ? duplicate_kind::bytes
                                : duplicate_kind::notes;
        note_write(w, write_duplicate_sets(*w.duplicates, by, w.settings->listing.terminal));
    }
    if (w.write_error == 0 && w.settings->options.total) {
        char text[total_text_max];
        size_t len = total_text(w.total, text);
        note_write(w, write_shown(text, len, false));
    }
    if (w.write_error == 0) note_write(w, flush_output());
}

// The progress line only goes to a terminal that shows it, and only when
// the listing goes elsewhere: on the same terminal it would only be in the
// way.
bool shows_progress(const run_settings &settings)
{
    return settings.error_terminal && !settings.listing.terminal && !settings.options.quiet &&
           error_terminal_takes_escapes();
}

int catalogue_all(const run_settings &settings, int argc, char **argv, int first)
{
    writer_state writer;
    writer.settings = &settings;
    const bool table = settings.options.json || settings.options.csv;
    const bool listing = !table && settings.options.duplicates == duplicates_key::none;
    duplicate_store duplicates;
    if (settings.options.duplicates != duplicates_key::none && !table)
        writer.duplicates = &duplicates;
    writer.headings = listing && (settings.options.recursive || settings.options.files0);
    start_progress(writer.progress, shows_progress(settings), progress_clock_ms());
    // The table's header row names its columns: -h, which leaves out the
    // listing's column header, does not leave it out.
    if (settings.options.csv)
        note_write(writer, write_csv_header());
    else if (settings.options.opt_header && listing)
        note_write(writer, write_column_header());
    task_source source;
    open_task_source(source, settings, argc, argv, first);
    pool_settings pool;
    pool.jobs = jobs_within(static_cast<int>(settings.options.jobs), open_file_limit(),
                            output_of(settings.options));
    // The budgets of every task, and of a task made after a failed write,
    // which goes through no more: it waits with the budgets of one that
    // never could.
    const run_budgets budgets = plan_budgets(pool.jobs, table, stdout);
    const run_budgets waiting = plan_budgets(pool.jobs, false, stdout);
    run_jobs<file_task>(
        pool,
        [&](file_task &t) {
            apply_budgets(t, writer.write_error ? waiting : budgets);
            set_task_temp_folder(t, settings);
            return next_task(source, t);
        },
        [&](file_task &t) { run_task(settings, t); },
        [&](file_task &t) { return write_task(writer, t); });
    write_end(writer);
    erase_progress(writer.progress);
    if (writer.write_error) write_failed(writer.write_error);
    return writer.status;
}

int show_info(info_request info)
{
    if (info == info_request::help)
        print_help();
    else
        print_version();
    return finish_output();
}

} // namespace

// Nothing here takes storage that may not be had: the settings and the
// task source live on the stack, and what the tasks need is asked for
// where its lack can be told apart from the rest of the run.
int run_quivern(int argc, char **argv)
{
    run_settings settings;
    output_setup output;
    init_output(output);
    info_request info = find_info_request(argc, argv);
    if (info != info_request::none) return show_info(info);
    if (!find_quiet(argc, argv)) print_banner();
    int first = scan_options(argc, argv, settings.options, output.error_terminal);
    settings.listing = listing_settings_of(settings.options);
    settings.listing.terminal = output.terminal;
    settings.error_terminal = output.error_terminal;
    try {
        settings.temp_folder = temp_folder();
    } catch (const std::bad_alloc &) {
        // With no folder to name, temporary files are made in /tmp.
    }
    return catalogue_all(settings, argc, argv, first);
}
