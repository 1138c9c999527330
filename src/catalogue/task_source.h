// The main thread's side of a run: the arguments, or the paths of a
// --files0-from list, turned into tasks in order: each file found, each
// directory that could not be listed, and after each argument the line
// that says why it listed nothing.
//
// An argument whose tasks cannot be made for want of storage ends with
// "quivern: ARG: " and strerror(ENOMEM), status 1, and the run goes on
// with the next one; a path of the list that cannot be read into storage
// gets that line under the list's name, and the list goes on after it.
#ifndef QUIVERN_CATALOGUE_TASK_SOURCE_H
#define QUIVERN_CATALOGUE_TASK_SOURCE_H

#include "catalogue/file_task.h"
#include "platform/dir_search.h"
#include "platform/files0.h"

#include <string>

struct task_source {
    const run_settings *settings = nullptr;
    int argc = 0;
    char **argv = nullptr;
    int next_arg = 0;
    dir_search search;
    search_item item;
    bool searching = false;
    const char *arg = nullptr;   // the argument being searched, in argv
    std::string path;            // the path of the list being searched
    files0_list list;
    const char *list_name = nullptr;   // FILE of --files0-from, in argv
    int list_error = 0;          // the list could not be opened: its errno
    bool done = false;
};

// Starts with the patterns from argv[first], or with the --files0-from
// list of the options.
void open_task_source(task_source &source, const run_settings &settings, int argc, char **argv,
                      int first);

// Makes the next task into a slot that may hold an earlier one; false when
// there is none left. Never throws.
bool next_task(task_source &source, file_task &task);

#endif
