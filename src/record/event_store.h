// A store of the record's events: entries of a few bytes each, appended as
// the scan reports the events and read back in the order they came, once
// the file has ended and their times are known. The entries are kept in a
// spool (output/spool.h): in memory up to the store's budget, past it in
// an unlinked temporary file, so that what a file's events take of memory
// is bounded whatever the file holds. An entry is stored whole or dropped
// whole; once one was dropped no more are kept, and store_lost says why.
// Nothing here throws.
#ifndef QUIVERN_RECORD_EVENT_STORE_H
#define QUIVERN_RECORD_EVENT_STORE_H

#include "output/spool.h"
#include "smf/events.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct event_store {
    spool entries;
};

// The largest entry a store holds: a text event's head of 14 bytes and its
// text of at most meta_data_max bytes (record_sink.h).
const size_t most_entry_size = 14 + smf::meta_data_max;

// Stores len bytes (at most most_entry_size) as the next entry. False when
// the entry was dropped.
inline bool store_entry(event_store &s, const void *entry, size_t len)
{
    return spool_append(s.entries, static_cast<const char *>(entry), len);
}

// Room for an entry of len bytes where it is kept, in the store's block,
// as there mostly is; else nullptr. A caller that makes the entry there
// counts it with commit_entry; otherwise it makes it elsewhere and stores
// it with store_entry.
inline char *entry_room(event_store &s, size_t len) { return spool_room(s.entries, len); }
inline void commit_entry(event_store &s, size_t len) { spool_commit(s.entries, len); }

// Forgets the entries for the next file; the block is kept (unless it grew
// past the budget), the temporary file closed and its space given back.
inline void clear_store(event_store &s) { spool_clear(s.entries); }

// The bytes of the entries stored.
inline uint64_t store_size(const event_store &s) { return spool_size(s.entries); }

// The errno of the first entry dropped, or 0.
inline int store_lost(const event_store &s) { return s.entries.lost; }

// True when the entries went on past the budget into the temporary file.
inline bool store_spilled(const event_store &s) { return s.entries.spill != nullptr; }

// True when the temporary file (if any) reads back whole; else false with
// error set.
inline bool store_readable(const event_store &s, int &error)
{
    return spool_readable(s.entries, error);
}

// The most bytes of entries kept in memory.
inline void set_store_budget(event_store &s, size_t budget) { s.entries.budget = budget; }

// How the temporary file is opened, and what the opener is given (see
// spool::open_spill).
inline void set_store_opener(event_store &s, FILE *(*open)(void *context), void *context)
{
    s.entries.open_spill = open;
    s.entries.open_spill_context = context;
}

// Reads a store's entries back in the order they were stored. The store
// must not change while it is read.
struct entry_reader {
    spool_reader chunks;
    const unsigned char *next = nullptr;     // the rest of the current chunk
    size_t left = 0;
    // An entry split between two chunks is put together here.
    unsigned char joined[most_entry_size];
};

// From the first entry on.
void start_entries(entry_reader &r, const event_store &s);

// From entry `first` on, in a store whose entries are all entry_size bytes.
void start_entries_at(entry_reader &r, const event_store &s, uint64_t first, size_t entry_size);

// n contiguous bytes of the store, joined when they span two chunks;
// nullptr when it ends first. n is at most most_entry_size.
const unsigned char *take_joined(entry_reader &r, size_t n);

// The next n bytes of the store (at most most_entry_size), valid until the
// next are taken; nullptr when the store ends first. Most are read in
// place, in the chunk.
inline const unsigned char *take_entry(entry_reader &r, size_t n)
{
    if (r.left < n) return take_joined(r, n);
    const unsigned char *p = r.next;
    r.next += n;
    r.left -= n;
    return p;
}

// Why the store ended before its last entry: the errno of the temporary
// file that could not be read back, or 0.
inline int read_error(const entry_reader &r) { return r.chunks.error; }

#endif
