// One step of a run: a file to scan and show, or a line for standard
// error, made in the order of the search and written out in that order.
// The scan runs on any thread; making and writing out stay on the main
// thread.
//
// The path of a file: the search makes its task (task_source.cpp); a job
// runs it (run_task): the file is opened, the sink the options chose
// starts on the task's output, the decoder scans the file into that sink
// (smf/scanner.h) and returns its scan_result, the file is closed; unless
// -v leaves the file out, the sink's finish makes everything the file
// shows into its output (the listing line and drum report of the listing,
// or the JSON record), and a finish that could not keep it whole leaves
// the task dropped, with the reason it was lost. The main thread then
// writes the task's output in the order of the search (catalogue.cpp), or
// the line that tells of the loss in its place, or after what was kept.
#ifndef QUIVERN_CATALOGUE_FILE_TASK_H
#define QUIVERN_CATALOGUE_FILE_TASK_H

#include "annotate/listing_sink.h"
#include "catalogue/options.h"
#include "catalogue/run_budgets.h"
#include "csv/csv_sink.h"
#include "duplicates/duplicate_sinks.h"
#include "output/file_output.h"
#include "platform/digest.h"
#include "platform/dir_search.h"
#include "record/record_sink.h"
#include "smf/scan_state.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What every scan of a run reads: the options and where the output goes.
struct run_settings {
    options_record options;
    listing_settings listing;
    bool error_terminal = false;
    std::string temp_folder;    // where the outputs' temporary files are made
};

// What a scan needs and reuses from file to file, one per task slot: the
// decoder's state and one of each sink (run_task chooses among them).
struct scan_workspace {
    smf::scan_state scan;
    listing_sink listing;
    plain_listing_sink plain;   // the listing when it shows no lines
    record_sink record;
    csv_sink csv;
    duplicate_notes_sink notes;
    duplicate_bytes_sink bytes;
    md5_digest digest;          // for a sink that shows the file's MD5
};

enum class task_kind { file, message };

struct file_task {
    task_kind kind = task_kind::file;
    // A file: made by the search on the main thread, opened where it is
    // scanned, in the directory the search held for it.
    std::string name;
    std::string path;           // its directory part and its name joined
    size_t dir_length = 0;      // the directory part: the first bytes of path
    uint64_t size = 0;          // taken when it is opened
    // The argument's literal name, which the search did not look up: a
    // name that opens as no regular file turns the task into the message
    // about the argument, in its place.
    bool literal = false;
    dir_hold *held_dir = nullptr;
    // A message: "quivern: SUBJECT: REASON" and the exit status it gives.
    // The subject is an argument (argv outlives the run) or subject_text;
    // the reason is the program's own text, or else strerror(error), looked
    // up when the line is written. Only a directory's name is copied to
    // make a message, so that running out of storage can still be told.
    const char *subject = nullptr;
    std::string subject_text;
    const char *reason = nullptr;
    int error = 0;
    int status = 0;
    // The outcome of a file's scan.
    bool shown = false;
    // What it shows could not be kept whole: "quivern: PATH: " and
    // strerror(lost) stand in its place, status 1 (after the part of a
    // record that went through, if any). Annotation lines lost later are
    // told the same way, after what was kept.
    bool dropped = false;
    int lost = 0;
    // The file could not be opened, or a read of it failed before its end:
    // after its output, "quivern: PATH: " and the reason, status 1. The
    // reason is the program's own text, or else strerror(failure).
    int failure = 0;
    const char *failure_reason = nullptr;
    file_output output;
    scan_workspace work;

    file_task() = default;
    file_task(const file_task &) = delete;
    file_task &operator=(const file_task &) = delete;
    // A task made and never run still holds its directory.
    ~file_task() { release_dir(held_dir); }
};

// Makes the task a message: "quivern: SUBJECT: " and the reason (or
// strerror(error) when it is null), with the exit status it gives.
void set_message(file_task &task, const char *reason, int error, int status);

// Makes the task the message about an argument (its subject already set)
// that listed nothing, as the search ended it: no match, the system's
// reason, a directory, or no regular file.
void say_outcome(file_task &task, search_outcome outcome, int error);

// Gives the task's output, and the stores of events of its record (and of
// its table row), the budgets of the run (plan_budgets), and says where the
// output may go as it is made.
void apply_budgets(file_task &task, const run_budgets &budgets);

// Makes the task's output and stores of events take their temporary
// files in the run's folder.
void set_task_temp_folder(file_task &task, const run_settings &settings);

// The jobs a run keeps, at most `jobs`, so that the tasks it keeps at once
// cannot run out of descriptors under a limit of open_files: each task may
// hold its folder, its file and its temporary files open (descriptors_per_task),
// beside the few the run itself holds (descriptors_of_run). Fewer jobs
// print the same; at least one is kept.
const size_t descriptors_of_run = 16;
// What a task's output is made of, for the temporary files behind it: a
// listing's (the duplicates' too), a table row's or a record's.
enum class task_output { listing, table, record };
task_output output_of(const options_record &options);
size_t descriptors_per_task(task_output output);
int jobs_within(int jobs, size_t open_files, task_output output);

// Opens and scans the task's file (and closes it) and builds what it shows; nothing
// for a message. Never throws.
void run_task(const run_settings &settings, file_task &task);

// The scan of run_task once the file is open (-1: it could not be), as
// large as task.size says, however many bytes it holds by the time it is
// read; closes it.
void scan_opened(const run_settings &settings, file_task &task, input_handle file);

#endif
