// A list of files read from a file or from standard input, the names
// separated by NUL bytes (as find -print0 writes them). It is read a block
// at a time, so a list of any length takes the memory of its longest name.
#ifndef QUIVERN_PLATFORM_FILES0_H
#define QUIVERN_PLATFORM_FILES0_H

#include "platform/file_input.h"

#include <string>
#include <vector>

struct files0_list {
    input_handle handle = -1;
    bool owned = false;                // standard input is not closed
    std::vector<unsigned char> block;
    size_t at = 0, filled = 0;         // the part of the block not yet taken
    bool ended = false;
    int error = 0;                     // of the read that ended the list

    files0_list() = default;
    files0_list(const files0_list &) = delete;
    files0_list &operator=(const files0_list &) = delete;
    ~files0_list();
};

// Opens the list: the file named, or standard input for "-". Its first
// block is read here, so a list that cannot be read at all (a directory
// named, say) fails here, before any name is taken. False, with error
// set, when it cannot be opened or read.
bool open_files0(files0_list &list, const char *file, int &error);

// The next name of the list; empty entries are skipped, and the last may
// lack its NUL. False at the end of the list or at a read error.
bool next_files0_name(files0_list &list, std::string &name);

// Passes over the rest of the name being read, its NUL included: a name
// that next_files0_name could not hold (it threw std::bad_alloc) is left
// out, and the next call returns the name after it.
void skip_files0_name(files0_list &list);

// The errno of a read error that ended the list, 0 when it ended normally.
int files0_error(const files0_list &list);

void close_files0(files0_list &list);

#endif
