// The output of one file, kept until it can be written: a head (a
// directory heading and the listing line, known only when the scan ends
// but printed first) and a body (annotation lines, the drum report, a
// record), each a run of whole pieces in the order they were appended.
// The body is a spool (spool.h): bounded in memory, then in a temporary
// file, or written through as it is made when nothing waits ahead of it
// (a body with no head). A piece is stored whole or dropped whole; the
// body's `lost` tells why one was dropped, for the message that stands in
// the file's output. Nothing here throws.
#ifndef QUIVERN_OUTPUT_FILE_OUTPUT_H
#define QUIVERN_OUTPUT_FILE_OUTPUT_H

#include "output/spool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The head's own storage: the longest listing line fits in it (a name is
// shown with at most 1024 bytes), so that a file's listing line never
// waits for memory; a longer head moves to the heap.
const size_t head_inline_size = 1280;

struct file_output {
    char head_inline[head_inline_size];
    char *head_heap = nullptr;       // the head when it outgrew head_inline
    size_t head_size = 0;
    size_t head_capacity = head_inline_size;
    spool body;

    file_output() = default;
    ~file_output();
    file_output(const file_output &) = delete;
    file_output &operator=(const file_output &) = delete;
};

// Stores len bytes after the head's earlier pieces. Returns false when the
// piece was dropped (a head longer than head_inline_size and no memory).
bool append_head(file_output &out, const char *piece, size_t len);

// The body's pieces, as spool_append, spool_room, spool_commit and
// spool_reserve store them in the spool.
inline bool append_body(file_output &out, const char *piece, size_t len)
{
    return spool_append(out.body, piece, len);
}

inline char *body_room(file_output &out, size_t len) { return spool_room(out.body, len); }
inline void commit_body(file_output &out, size_t len) { spool_commit(out.body, len); }

inline char *reserve_body(file_output &out, size_t len, size_t *room)
{
    return spool_reserve(out.body, len, room);
}

// Writes the head, then the body, to `to` and empties out for the next
// file. Returns 0, or the errno of the write that failed (EIO when it set
// none), a write through included; nothing more is written after a failed
// write, and out is emptied either way. A temporary file is read through
// once before any of the body is written: a body that cannot be read back
// whole is not written at all (the head still is), and `lost` is then the
// errno of the read, as it is that of a piece dropped before; else 0.
int write_out(file_output &out, FILE *to, int &lost);
int write_out(file_output &out, FILE *to);

// The bytes of the body's temporary file that write_out reads back at a
// time: the room of the block past its bytes (memory the budget has paid
// for already, and idle while the body is written) when that is larger
// than a reader's chunk, else a chunk.
size_t read_back_size(const file_output &out);

// True when the body's temporary file (if any) reads back whole; else
// false with error set.
inline bool body_readable(const file_output &out, int &error)
{
    return spool_readable(out.body, error);
}

// Forgets what out holds (a file that is not shown); the block and the
// head's storage are kept for the next file, the temporary file is closed.
// What went through is written already: it is counted until end_through.
void clear_output(file_output &out);

// Ends a file whose output is not written out: returns the errno of a
// failed write through, or 0, and starts the count of bytes through anew.
inline int end_through(file_output &out) { return spool_end_through(out.body); }

// The bytes out holds: head and body (what went through is not held).
inline uint64_t output_size(const file_output &out) { return out.head_size + spool_size(out.body); }

// Reads a body back in the order it was stored, a chunk at a time (see
// spool_reader).
typedef spool_reader body_reader;
inline void start_reading(body_reader &r, const file_output &out) { start_reading(r, out.body); }

#endif
