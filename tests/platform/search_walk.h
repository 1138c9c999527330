// Runs a directory search to its end and tells what it returned, one line
// per item, with the directory part shown below a root the test made.
// Each file is opened as a run opens it, which takes its size and tells
// what a literal name names.
#ifndef QUIVERN_TESTS_PLATFORM_SEARCH_WALK_H
#define QUIVERN_TESTS_PLATFORM_SEARCH_WALK_H

#include "platform/dir_search.h"

#include <cstring>
#include <string>
#include <vector>

// "sub/a.mid 10" for a file of 10 bytes in root/sub, and
// "! sub/locked/ Permission denied" for a directory that could not be
// listed.
inline std::string describe_item(const dir_search &s, const search_item &item,
                                 const std::string &root, uint64_t size)
{
    std::string dir = item_dir(s);
    if (dir.compare(0, root.size(), root) == 0)
        dir.erase(0, root.size());
    else
        dir.insert(0, "(outside the root) ");
    if (item.dir_error) return "! " + dir + " " + std::strerror(item.error);
    return dir + item.name + " " + std::to_string(size);
}

// Opens the file that next_item returned last, as a run does, and closes
// it again.
inline opened_input open_item(dir_search &s, const search_item &item)
{
    dir_hold *held = hold_item_dir(s, item);
    opened_input in = open_found(held, item.name.c_str(), (item_dir(s) + item.name).c_str());
    release_dir(held);
    close_input(in.handle);
    return in;
}

// What a literal name that opens as no regular file gives in a run: the
// argument's outcome in place of the file.
inline search_outcome outcome_of_open(const opened_input &in)
{
    switch (in.type) {
    case entry_type::regular: return search_outcome::matched;
    case entry_type::directory: return search_outcome::is_directory;
    case entry_type::other: return search_outcome::not_regular;
    case entry_type::none: break;
    }
    return search_outcome::system_error;
}

inline const char *outcome_name(search_outcome o)
{
    switch (o) {
    case search_outcome::matched: return "matched";
    case search_outcome::no_match: return "no match";
    case search_outcome::system_error: return "system error";
    case search_outcome::is_directory: return "Is a directory";
    case search_outcome::not_regular: return "not a regular file";
    }
    return "?";
}

struct walk_result {
    std::vector<std::string> items;
    std::string outcome;   // the outcome's name, and the reason of a system error
};

inline std::string outcome_text(search_outcome o, int error)
{
    std::string text = outcome_name(o);
    if (o == search_outcome::system_error) return text + ": " + std::strerror(error);
    if (error != 0) text += " (with an error number)";
    return text;
}

inline std::string outcome_text(const dir_search &s)
{
    int error = -1;
    search_outcome o = argument_outcome(s, error);
    return outcome_text(o, error);
}

inline walk_result walk(dir_search &s, const std::string &root, const std::string &arg,
                        const search_settings &settings)
{
    walk_result r;
    start_search(s, (root + arg).c_str(), settings);
    search_item item;
    while (next_item(s, item)) {
        if (item.dir_error) {
            r.items.push_back(describe_item(s, item, root, 0));
            continue;
        }
        opened_input in = open_item(s, item);
        if (item.literal && in.type != entry_type::regular) {
            r.outcome = outcome_text(outcome_of_open(in), in.error);
            return r;
        }
        r.items.push_back(describe_item(s, item, root, in.size));
    }
    r.outcome = outcome_text(s);
    return r;
}

#endif
