/*
 * Sets a reader at a place in a store and refills it when an entry runs past the current chunk.
 */
#include "record/event_store.h"

#include <algorithm>
#include <cstring>

void start_entries(entry_reader &r, const event_store &s)
{
    start_reading(r.chunks, s.entries);
    r.next = nullptr;
    // Zero left sends the first take_entry of one or more bytes to take_joined, which fetches the
    // chunk.
    r.left = 0;
}

void start_entries_at(entry_reader &r, const event_store &s, uint64_t first, size_t entry_size)
{
    start_reading_at(r.chunks, s.entries, first * entry_size);
    r.next = nullptr;
    r.left = 0;
}

const unsigned char *take_joined(entry_reader &r, size_t n)
{
    size_t have = 0;
    while (have < n) {
        if (r.left == 0) {
            const char *data;
            if (!next_chunk(r.chunks, &data, &r.left)) return nullptr;
            r.next = reinterpret_cast<const unsigned char *>(data);
        }
        // With n = 14 and 5 bytes left, this copies 5, then up to 9 from the next chunk.
        size_t part = std::min(n - have, r.left);
        std::memcpy(r.joined + have, r.next, part);
        have += part;
        r.next += part;
        r.left -= part;
    }
    return r.joined;
}
