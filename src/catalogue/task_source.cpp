#include "catalogue/task_source.h"

#include <cstring>

namespace {

void make_message(file_task &task, const std::string &subject, const char *reason, int status)
{
    task.kind = task_kind::message;
    task.subject = subject;
    task.reason = reason;
    task.status = status;
}

void make_file(task_source &source, file_task &task)
{
    const search_item &item = source.item;
    task.kind = task_kind::file;
    task.dir = item.dir;
    task.name = item.name;
    task.path = item.dir;
    task.path += item.name;
    task.size = item.size;
    task.file = open_item(source.search, item);
}

// A directory as a message names it: joined, without its last separator.
std::string directory_subject(const std::string &dir)
{
    return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
}

// The line after an argument that listed nothing; false when it listed
// something.
bool outcome_message(task_source &source, file_task &task)
{
    int error = 0;
    search_outcome outcome = argument_outcome(source.search, error);
    end_search(source.search);
    switch (outcome) {
    case search_outcome::matched: return false;
    case search_outcome::no_match: make_message(task, source.arg, "no match", 0); return true;
    case search_outcome::is_directory:
        make_message(task, source.arg, "is a directory", 1);
        return true;
    case search_outcome::not_regular:
        make_message(task, source.arg, "not a regular file", 1);
        return true;
    case search_outcome::system_error: break;
    }
    make_message(task, source.arg, std::strerror(error), 1);
    return true;
}

// The next task of the search under way; false when the walk is over and
// nothing more is to be said about its argument.
bool next_of_search(task_source &source, file_task &task)
{
    if (next_item(source.search, source.item)) {
        if (source.item.dir_error)
            make_message(task, directory_subject(source.item.dir),
                         std::strerror(source.item.error), 1);
        else
            make_file(source, task);
        return true;
    }
    source.searching = false;
    return outcome_message(source, task);
}

// Starts the search of the next argument or path; false when none is left
// (with a message in task when the list ended in a read error).
bool start_next(task_source &source, file_task &task, bool &message)
{
    const options_record &o = source.settings->options;
    search_settings settings;
    message = false;
    if (o.files0) {
        if (!next_files0_name(source.list, source.arg)) {
            int error = files0_error(source.list);
            source.done = true;
            if (error == 0) return false;
            make_message(task, source.list_name, std::strerror(error), 1);
            message = true;
            return false;
        }
        settings.literal = true;
    } else {
        if (source.next_arg >= source.argc) {
            source.done = true;
            return false;
        }
        source.arg = source.argv[source.next_arg++];
        settings.recursive = o.recursive;
        settings.ignore_case = o.ignore_case;
    }
    start_search(source.search, source.arg.c_str(), settings);
    source.searching = true;
    return true;
}

} // namespace

void open_task_source(task_source &source, const run_settings &settings, int argc, char **argv,
                      int first)
{
    source.settings = &settings;
    source.argc = argc;
    source.argv = argv;
    source.next_arg = first;
    if (!settings.options.files0) return;
    source.list_name = settings.options.files0_from;
    int error = 0;
    if (!open_files0(source.list, source.list_name.c_str(), error)) {
        source.list_failed = true;
        source.item.error = error;
    }
}

bool next_task(task_source &source, file_task &task)
{
    if (source.list_failed) {
        source.list_failed = false;
        source.done = true;
        make_message(task, source.list_name, std::strerror(source.item.error), 1);
        return true;
    }
    while (!source.done) {
        if (source.searching) {
            if (next_of_search(source, task)) return true;
            continue;
        }
        bool message = false;
        if (!start_next(source, task, message)) return message;
    }
    return false;
}
