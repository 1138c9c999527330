// Directory search and path handling: the one place that knows how the host
// system names, lists and opens files. Everything above this layer sees an
// argument turned into a sequence of items, each a file with its directory
// part and name, or a directory below the argument's that could not be
// listed, and at the end how the argument fared. A file's size is taken
// where it is opened, from the open file.
#ifndef QUIVERN_PLATFORM_DIR_SEARCH_H
#define QUIVERN_PLATFORM_DIR_SEARCH_H

#include "platform/file_input.h"
#include "platform/wildcard.h"

#include <cstdint>
#include <string>
#include <vector>

struct search_settings {
    bool recursive = false;     // the name part is matched in every directory below too
    bool ignore_case = false;   // ASCII letters match either case (POSIX systems)
    bool literal = false;       // the name part is a name even if it holds '*' or '?'
    int threads = 1;            // entries of unknown type in a large directory are looked up on up to this many
};

// How an argument ended, for what standard error says about it.
enum class search_outcome {
    matched,        // at least one file was found
    no_match,       // a search of a directory that could be listed found nothing
    system_error,   // the name or the directory could not be found or read: see the error
    is_directory,   // the literal name names a directory
    not_regular,    // the literal name names a FIFO, socket or device
};

// An item's directory part is the search's own (item_dir): a path may be
// as long as the argument makes it, and is not copied into each item.
struct search_item {
    // True: a directory below the argument's own, met under a recursive
    // search, that could not be listed; the walk goes on after it.
    bool dir_error = false;
    std::string name;    // the file's name (files only)
    // True: the argument's literal name, not looked up by the search: what
    // it names (a file, a directory, nothing) is found when it is opened,
    // the one look-up it costs. False: a regular file when its directory
    // was read.
    bool literal = false;
    int error = 0;       // the errno of a dir_error
};

// The files found in the directory being read, in the order they are
// returned, and the subdirectories still to walk of a directory on the way
// down. The names are kept one after another, each ended by a NUL.
struct search_entry {
    // The name's first eight bytes, the first in the highest byte and 0
    // past its end: two names in byte order have their keys in order, so
    // that sorting compares whole names only where the keys are equal.
    uint64_t key;
    uint64_t name : 63;     // offset into the names
    uint64_t look_up : 1;   // of unknown type (a symbolic link, or a system that does not say):
                            // looked up before the directory's first match is returned
};

struct dir_hold;

struct search_level {
    long handle = -1;                // POSIX: the directory, opened for look-ups
    dir_hold *hold = nullptr;        // POSIX: the handle, once a file found in it is held
    // POSIX: the directory's identity, so that it is known again when the
    // walk comes back up to it: a walk lets go of each directory on its
    // way down, to hold a few descriptors at any depth, not one a level.
    uint64_t device = 0, inode = 0;
    bool left = false;               // let go of on the way down, not yet returned to
    int return_error = 0;            // it could not be returned to: why
    size_t dir_length = 0;           // the length of its directory part
    std::vector<char> subdir_names;
    std::vector<size_t> subdirs;     // offsets into subdir_names, in walk order
    size_t next_subdir = 0;
};

// One argument's search: the directories on the way down from the
// argument's own to the one being read (and nothing of the others, so the
// memory a walk takes is that of one path, not of the tree). Only the
// directory being read is held open, and the one it is entered from while
// it is entered: the others are opened again when the walk returns to them.
struct dir_search {
    search_settings settings;
    std::string name_part;
    bool name_is_pattern = false;
    wildcard_pattern pattern;
    std::string dir;                    // the directory part of the directory being read
    char separator = '/';               // joined after the names of subdirectories
    std::vector<char> names;
    std::vector<search_entry> files;
    size_t next_file = 0;
    std::vector<search_level> levels;   // [0] the argument's directory
    size_t depth = 0;                   // levels in use
    size_t files_found = 0;
    bool literal = false;               // the files are the argument's literal name
    // POSIX: the argument's directory, held open after its search for the
    // next argument of the same directory part (a list of paths, or the
    // names a shell expanded), so that each needs no open of its own. Its
    // directory part is the first kept_length bytes of dir, which a walk
    // only ever joins names onto: the part is not held twice.
    dir_hold *kept_top = nullptr;
    size_t kept_length = 0;
    search_outcome outcome = search_outcome::no_match;
    int error = 0;
    std::string path;                   // where the system joins paths to hand them over

    dir_search() = default;
    dir_search(const dir_search &) = delete;
    dir_search &operator=(const dir_search &) = delete;
    ~dir_search();
};

// Begins the search of one argument, ending any search the object held.
// The argument's own directory is read here: its matches are found, sorted
// (on POSIX systems, by the bytes of their names) and sized before the
// first is returned.
void start_search(dir_search &s, const char *arg, const search_settings &settings);

// The next file, or directory that could not be listed, in walk order:
// under a recursive search a directory's own files before its
// subdirectories, depth first. False when the walk is over.
bool next_item(dir_search &s, search_item &item);

// The directory part of the item that next_item returned last, ending with
// its separator, as the argument spelled it and with the subdirectories'
// names joined on ("" for none); for a dir_error, the directory that could
// not be listed, in the same form. It is the search's own: valid until the
// next call of next_item, start_search or end_search.
inline const std::string &item_dir(const dir_search &s) { return s.dir; }

// A found file is opened later, on any thread, relative to the directory
// the search read, so that a path of any length opens: the directory is
// held open for it, after the search has moved on, until the file is
// opened. Where the system opens files by their paths nothing is held.
//
// The directory of the file that next_item returned last, held once more
// (call it before the next call of next_item); null for a dir_error and
// where files open by path. Throws std::bad_alloc.
dir_hold *hold_item_dir(dir_search &s, const search_item &item);

// Opens a found file, name in the held directory or else by its path:
// only a regular file, and without waiting should it have turned into a
// FIFO; the handle is -1 when it cannot be opened, and the rest says why.
opened_input open_found(const dir_hold *dir, const char *name, const char *path);

// Lets go of a hold (null is none); the last one closes the directory.
void release_dir(dir_hold *dir);

// After the walk: how the argument ended; error is the errno of a
// system_error and 0 otherwise.
search_outcome argument_outcome(const dir_search &s, int &error);

// Releases what the search holds open for the argument; the argument's
// directory may be kept for the next.
void end_search(dir_search &s);

// Splits a command-line argument into its drive ("X:" or empty) and its
// directory part (up to and including the last separator, or empty).
void split_argument(const char *arg, std::string &drive, std::string &dir);

#endif
