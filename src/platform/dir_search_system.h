// What each system does its own way in the directory search: opening,
// listing and looking up names in directories. The walk over them, the
// same everywhere, is in dir_search.cpp. Each function is given the
// search, whose dir names the directory concerned.
#ifndef QUIVERN_PLATFORM_DIR_SEARCH_SYSTEM_H
#define QUIVERN_PLATFORM_DIR_SEARCH_SYSTEM_H

#include <cstdint>

// Declared in dir_search.h, which the systems' files include beside this.
struct dir_search;
struct search_level;
enum class search_outcome;

// The separator joined after a subdirectory's name when the argument has
// none to copy.
char native_separator();

// True when the name part must be matched against a listing of the
// directory rather than looked up: it holds a wildcard, or it is to match
// without regard to case where the system does not already do so.
bool name_needs_listing(const dir_search &s);

// When arg, with no wildcard in it, names a directory: the pattern that
// finds every file in it ("songs" and "songs/" give "songs/*", "." gives
// "./*"), and true.
bool directory_pattern(const char *arg, std::string &pattern);

// Opens the argument's directory part as the first level.
bool open_top_level(dir_search &s, search_level &top, int &error);

// Opens the subdirectory name of parent as child.
bool open_sub_level(dir_search &s, const search_level &parent, const char *name,
                    search_level &child, int &error);

// Reads a directory: adds its matching regular files to the search, in
// the order they are to be returned, and under a
// recursive search the subdirectories to walk to the level, in byte order
// of their names. False, with nothing added, when it cannot be read.
bool list_level(dir_search &s, search_level &level, int &error);

// Looks up the literal name part in the level's directory and adds the
// file when it is a regular one. Returns what the name names.
search_outcome look_up_name(dir_search &s, search_level &level, int &error);

// The literal name part of a search that walks no subdirectories: added
// as the one file to return, looked up now or where it is opened (then
// s.literal is set and the outcome is matched).
search_outcome take_literal_name(dir_search &s, search_level &top, int &error);

void close_level(search_level &level);

// Lets go of a directory whose subdirectory has just been entered, where
// the system holds a directory open (it then marks the level as left).
void leave_level(search_level &level);

// Opens again the directory `ups` levels above the open level `from`, left
// on the way down, as ancestor; false with error set when it cannot be
// opened or is no longer the directory that was left.
bool return_to_level(dir_search &s, const search_level &from, size_t ups,
                     search_level &ancestor, int &error);

// Shared by the systems: adding a file or a subdirectory, and the order of
// both.
void add_file(dir_search &s, const char *name, bool look_up = false);
void add_subdir(search_level &level, const char *name);
void sort_files(dir_search &s);
void sort_subdirs(search_level &level);

#endif
