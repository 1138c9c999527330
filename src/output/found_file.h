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
    // The MD5 of its bytes (16), for a sink that asked for it (want_md5);
    // nullptr otherwise, or when the file could not be read to its end.
    const unsigned char *md5 = nullptr;
};

#endif
