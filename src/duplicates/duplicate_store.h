// The files of a run by their keys (a note fingerprint or an MD5), kept
// until the run has met every file, when the sets of files that share a
// key are found. Each file costs its entry and the bytes of its path, and
// nothing else: no record, no scan state.
#ifndef QUIVERN_DUPLICATES_DUPLICATE_STORE_H
#define QUIVERN_DUPLICATES_DUPLICATE_STORE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A fingerprint is held in low, with high 0; an MD5 as its first eight
// bytes in high and its last eight in low, both big-endian.
struct duplicate_key {
    uint64_t high;
    uint64_t low;
};

struct duplicate_entry {
    duplicate_key key;
    const char *path;
    uint32_t path_len;
    uint32_t arrival;            // the order in which the run met the file
    uint32_t set;                // the arrival of its set's first file, once sorted
};

struct duplicate_store {
    // A deque grows by blocks, so a long run never needs its entries
    // twice over while it moves them; the paths are copied into blocks of
    // their own likewise. A deque takes storage as it is made, so it is
    // made with the first file kept, where its lack can be told.
    std::optional<std::deque<duplicate_entry>> entries;
    std::vector<std::unique_ptr<char[]>> blocks;
    char *block_next = nullptr;
    size_t block_left = 0;
    bool sorted = false;
};

// Keeps a file; false when storage ran out, and the file is not kept.
bool keep_duplicate(duplicate_store &store, duplicate_key key, const char *path, size_t len);

// Puts the files that share a key together, the sets in the order in which
// their first files were met and the files of a set in the order met;
// files whose key no other file has come last. Takes no storage.
void sort_duplicates(duplicate_store &store);

// The sets once sorted: each begins at an entry and holds count entries.
struct duplicate_set {
    size_t first;
    size_t count;
};

// The set that begins at or after from; false when no set of two or more
// files is left.
bool next_duplicate_set(const duplicate_store &store, size_t from, duplicate_set &set);

#endif
