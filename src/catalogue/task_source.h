// The main thread's side of a run: the arguments, or the paths of a
// --files0-from list, turned into tasks in order: each file found, each
// directory that could not be listed, and after each argument the line
// that says why it listed nothing.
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
    std::string arg;             // the argument or path being searched
    files0_list list;
    std::string list_name;       // FILE of --files0-from
    bool list_failed = false;    // the list could not be opened
    bool done = false;
};

// Starts with the patterns from argv[first], or with the --files0-from
// list of the options.
void open_task_source(task_source &source, const run_settings &settings, int argc, char **argv,
                      int first);

// Makes the next task into a slot that may hold an earlier one; false when
// there is none left.
bool next_task(task_source &source, file_task &task);

#endif
