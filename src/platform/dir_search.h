// Directory search and path handling: the one place that knows how the host
// system names, lists and opens files. Everything above this layer sees an
// argument split into drive and directory, and a sequence of matches, each
// with a name and a size.
#ifndef QUIVERN_PLATFORM_DIR_SEARCH_H
#define QUIVERN_PLATFORM_DIR_SEARCH_H

#include <cstdint>
#include <string>

struct dir_match {
    std::string name;   // the entry's name, without the directory part
    uint64_t size;      // its size in bytes when the search began
};

// Splits a command-line argument into its drive ("X:" or empty) and its
// directory part (up to and including the last separator, or empty).
void split_argument(const char *arg, std::string &drive, std::string &dir);

// Joins drive, directory and a found name into the path to open.
void join_path(const std::string &drive, const std::string &dir,
               const std::string &name, std::string &path);

// Starts the search for the regular files that match the whole argument.
// Returns false when nothing matches (a missing directory included).
bool find_first_match(const char *arg, dir_match &match);

// The next match of the search that find_first_match began.
bool find_next_match(dir_match &match);

#endif
