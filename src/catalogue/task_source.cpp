#include "catalogue/task_source.h"

#include <cerrno>
#include <new>

namespace {

// A line about the argument or path being searched. The path moves into
// the task rather than being copied: its search is over.
void name_argument(task_source &source, file_task &task)
{
    if (source.settings->options.files0) {
        task.subject_text.swap(source.path);
        task.subject = task.subject_text.c_str();
    } else {
        task.subject = source.arg;
    }
}

void say_about_list(const task_source &source, file_task &task, int error)
{
    task.subject = source.list_name;
    set_message(task, nullptr, error, 1);
}

// A directory as a message names it: joined, without its last separator.
// An empty directory part is the current directory, "." as in a heading:
// the search names it when storage ran out while walking it.
void say_about_directory(file_task &task, const std::string &dir, int error)
{
    if (dir.empty()) {
        task.subject = ".";
    } else {
        task.subject_text.assign(dir, 0, dir.size() > 1 ? dir.size() - 1 : 1);
        task.subject = task.subject_text.c_str();
    }
    set_message(task, nullptr, error, 1);
}

// The directory is held after the copies, which may fail for want of
// storage, so that a task left unmade holds nothing.
// The file is opened, and its size taken, where it is scanned: opening it
// there keeps the main thread, which makes every task in turn, free for
// the next one.
//
// A path may be as long as the list or the argument makes it, and so is
// held as few times as can be: the task's directory part is the first
// bytes of its path, and a path of the list is the item's path as it
// stands, directory and name joined: its search has nothing more to say
// once its file is found, so the path moves into the task rather than
// being copied.
void make_file(task_source &source, file_task &task)
{
    const search_item &item = source.item;
    const std::string &dir = item_dir(source.search);
    bool whole_path = source.settings->options.files0 && item.literal;
    task.kind = task_kind::file;
    task.name.assign(item.name);
    if (!whole_path) {
        task.path.assign(dir);
        task.path.append(item.name);
    }
    task.dir_length = dir.size();
    task.size = 0;
    task.literal = item.literal;
    task.held_dir = hold_item_dir(source.search, item);
    // Last: should anything before fail for want of storage, the list's
    // path is still there to name in the message.
    if (whole_path) task.path.swap(source.path);
}

// The line after an argument that listed nothing; false when it listed
// something.
bool outcome_message(task_source &source, file_task &task)
{
    int error = 0;
    search_outcome outcome = argument_outcome(source.search, error);
    end_search(source.search);
    if (outcome == search_outcome::matched) return false;
    name_argument(source, task);
    say_outcome(task, outcome, error);
    return true;
}

// The next task of the search under way; false when the walk is over and
// nothing more is to be said about its argument.
bool next_of_search(task_source &source, file_task &task)
{
    if (next_item(source.search, source.item)) {
        if (source.item.dir_error)
            say_about_directory(task, item_dir(source.search), source.item.error);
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
    settings.threads = static_cast<int>(o.jobs);
    message = false;
    const char *arg;
    if (o.files0) {
        if (!next_files0_name(source.list, source.path)) {
            int error = files0_error(source.list);
            source.done = true;
            if (error == 0) return false;
            say_about_list(source, task, error);
            message = true;
            return false;
        }
        arg = source.path.c_str();
        settings.literal = true;
    } else {
        if (source.next_arg >= source.argc) {
            source.done = true;
            return false;
        }
        arg = source.arg = source.argv[source.next_arg++];
        settings.recursive = o.recursive;
        settings.ignore_case = o.ignore_case;
    }
    source.searching = true;
    start_search(source.search, arg, settings);
    return true;
}

bool make_next_task(task_source &source, file_task &task)
{
    if (source.list_error != 0) {
        say_about_list(source, task, source.list_error);
        source.list_error = 0;
        source.done = true;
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

// Storage ran out while a task was being made. A search under way ends
// with its argument; otherwise a path of the list was being read, and the
// list goes on after it.
void give_up_on_storage(task_source &source, file_task &task)
{
    if (source.searching || !source.settings->options.files0) {
        end_search(source.search);
        source.searching = false;
        name_argument(source, task);
        set_message(task, nullptr, ENOMEM, 1);
        return;
    }
    skip_files0_name(source.list);
    say_about_list(source, task, ENOMEM);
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
    try {
        if (!open_files0(source.list, source.list_name, error)) source.list_error = error;
    } catch (const std::bad_alloc &) {
        source.list_error = ENOMEM;
    }
}

bool next_task(task_source &source, file_task &task)
{
    try {
        return make_next_task(source, task);
    } catch (const std::bad_alloc &) {
        give_up_on_storage(source, task);
        return true;
    }
}
