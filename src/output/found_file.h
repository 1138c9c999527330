// A file as the search found it: what a sink's finish shows of it besides
// what its scan found.
#ifndef QUIVERN_OUTPUT_FOUND_FILE_H
#define QUIVERN_OUTPUT_FOUND_FILE_H

#include <cstdint>
#include <string_view>

struct found_file {
    std::string_view name;   // the name in its directory, as the listing shows it
    std::string_view path;   // its directory part and name joined, as opened
    uint64_t size;           // in bytes, as the search reported it
};

#endif
