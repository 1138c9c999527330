#include "catalogue/catalogue.h"

#include "catalogue/file_task.h"
#include "catalogue/job_pool.h"
#include "catalogue/listing.h"
#include "catalogue/options.h"
#include "catalogue/task_source.h"
#include "catalogue/usage.h"
#include "output/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// What the main thread keeps while it writes the tasks out in order.
struct writer_state {
    const run_settings *settings;
    bool headings;              // directory headings before the files
    bool headed = false;        // a heading was written
    std::string last_dir;       // the directory of the file listed last
    int status = 0;             // the worst of the run so far
    int write_error = 0;        // the errno of a failed write, which ends the run
};

// The heading of a directory: its part without the last separator, or
// "." for none; the root keeps its separator.
int write_heading(writer_state &w, const std::string &dir)
{
    const bool terminal = w.settings->listing.terminal;
    if (w.headed && std::fputs("\n", stdout) == EOF) return EIO;
    w.headed = true;
    size_t len = dir.size();
    if (len > 1) --len;
    int error = len == 0 ? write_shown(".", 1, terminal) : write_shown(dir.data(), len, terminal);
    if (error == 0 && std::fputs(":\n", stdout) == EOF) error = EIO;
    return error;
}

int write_message(writer_state &w, const char *subject, const char *reason, int status)
{
    if (status > w.status) w.status = status;
    return report_line(subject, reason, w.settings->error_terminal);
}

// A record that could not be made whole is not written. One that had
// already begun to go through is ended where it stopped, so that the
// records after it still begin lines of their own.
int write_lost_record(writer_state &w, file_task &task)
{
    bool begun = task.out.through_size > 0;
    int error = end_through(task.out);
    if (error == 0 && begun && std::fputs("\n", stdout) == EOF) error = EIO;
    if (error) return error;
    return write_message(w, task.path.c_str(), std::strerror(ENOMEM), 1);
}

int write_file(writer_state &w, file_task &task)
{
    if (task.out_of_memory) return write_lost_record(w, task);
    if (!task.shown) return 0;
    if (w.headings && (!w.headed || task.dir != w.last_dir)) {
        int error = write_heading(w, task.dir);
        if (error) return error;
        // The task is done with its directory: taking its storage cannot
        // fail, as a copy could.
        w.last_dir.swap(task.dir);
    }
    return write_out(task.out, stdout);
}

// Writes one task out; false ends the run (a failed write).
bool write_task(writer_state &w, file_task &task)
{
    int error;
    if (task.kind == task_kind::message) {
        const char *reason = task.reason ? task.reason : std::strerror(task.error);
        error = write_message(w, task.subject, reason, task.status);
    } else {
        error = write_file(w, task);
    }
    if (error == 0) return true;
    w.write_error = error;
    return false;
}

int catalogue_all(const run_settings &settings, int argc, char **argv, int first)
{
    task_source source;
    open_task_source(source, settings, argc, argv, first);
    writer_state writer;
    writer.settings = &settings;
    writer.headings = !settings.options.json && (settings.options.recursive || settings.options.files0);
    pool_settings pool;
    pool.jobs = static_cast<int>(settings.options.jobs);
    const size_t budget = task_budget(pool.jobs);
    // With one job each task is written out before the next is made, and a
    // record has no head: it may be written while it is made, with no
    // temporary file for a long one.
    FILE *through = settings.options.json && pool.jobs <= 1 ? stdout : nullptr;
    run_jobs<file_task>(
        pool,
        [&](file_task &t) {
            set_task_budget(t, budget, through);
            return next_task(source, t);
        },
        [&](file_task &t) { run_task(settings, t); },
        [&](file_task &t) { return write_task(writer, t); });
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
    print_banner();
    int first = scan_options(argc, argv, settings.options, output.error_terminal);
    settings.listing = listing_settings_of(settings.options);
    settings.listing.terminal = output.terminal;
    settings.error_terminal = output.error_terminal;
    if (settings.options.opt_header && !settings.options.json) print_header();
    int status = catalogue_all(settings, argc, argv, first);
    int written = finish_output();
    return written > status ? written : status;
}
