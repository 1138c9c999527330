// The output of one file, kept until it can be written: a head (a
// directory heading and the listing line, known only when the scan ends
// but printed first) and a body (annotation lines, the drum report, a
// record), each a run of whole pieces in the order they were appended.
//
// The body keeps its first bytes in one heap block that grows in chunks up
// to output_budget; once the block is full it is moved to an unlinked
// temporary file and reused, so memory stays bounded whatever a file holds.
// An output that may be written while it is made (a body with no head,
// with nothing waiting ahead of it) moves the full block to its `through`
// stream instead, and needs no temporary file.
//
// When no temporary file can be had (none can be made, or a write to it
// failed), the block grows on past the budget: memory is spent rather
// than output lost. A temporary file that could not be made is asked for
// again each time the block has doubled, so that one freed meanwhile is
// used, and no more often. A piece is stored whole or dropped whole: it
// is dropped only when memory runs out too, and then every later piece of
// the file is refused without asking for memory again; `lost` tells why,
// for the message that stands in the file's output. Nothing here throws.
#ifndef QUIVERN_OUTPUT_FILE_OUTPUT_H
#define QUIVERN_OUTPUT_FILE_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A test build sets a tiny budget, so that every test that prints
// annotations also goes through the temporary file.
#ifndef QUIVERN_OUTPUT_BUDGET
#define QUIVERN_OUTPUT_BUDGET 4194304
#endif

// The most body bytes one file keeps in memory.
const size_t output_budget = QUIVERN_OUTPUT_BUDGET;

// The head's own storage: the longest listing line fits in it (a name is
// shown with at most 1024 bytes), so that a file's listing line never
// waits for memory; a longer head moves to the heap.
const size_t head_inline_size = 1280;

// Opens the temporary file with std::tmpfile; the context is not used. The
// program gives its outputs an opener of its own (in the run's temporary
// folder); this one serves where nothing else is set.
FILE *open_temporary_file(void *context);

// How often the block may be refused memory for one file before no more
// is asked for it: a second try lets one failure pass (memory freed by
// another thread meanwhile), without a try for every later piece.
const int most_refusals = 2;

struct file_output {
    char head_inline[head_inline_size];
    char *head_heap = nullptr;       // the head when it outgrew head_inline
    size_t head_size = 0;
    size_t head_capacity = head_inline_size;

    char *block = nullptr;           // the latest body bytes; kept from file to file
    size_t block_size = 0;
    size_t block_capacity = 0;       // at most budget
    size_t budget = output_budget;   // the most body bytes kept in memory

    FILE *through = nullptr;         // where a full block goes instead of the spill
    uint64_t through_size = 0;       // body bytes of this file written there
    int through_error = 0;           // the errno of a failed write there; no more follow

    FILE *spill = nullptr;           // the earlier body bytes, once the block was full
    uint64_t spill_size = 0;         // bytes of the spill written in full
    bool spill_failed = false;       // a write to it failed: not written again for this file
    size_t spill_retry = 0;          // no temporary file could be made: the block
                                     // capacity at which one is asked for again
    int refusals = 0;                // allocations of the block refused for this file
    int lost = 0;                    // errno of the first piece dropped; none follow

    // How the temporary file is opened, and what the opener is given; a
    // test puts one here that fails, at once or after some bytes.
    FILE *(*open_spill)(void *context) = open_temporary_file;
    void *open_spill_context = nullptr;

    file_output() = default;
    ~file_output();
    file_output(const file_output &) = delete;
    file_output &operator=(const file_output &) = delete;
};

// Stores len bytes after the body's earlier pieces. Returns false when the
// piece was dropped.
bool append_body(file_output &out, const char *piece, size_t len);

// Room for len more body bytes in the block as it is, or nullptr: a caller
// that makes a piece in place writes it there, then counts it with
// commit_body; otherwise it makes the piece elsewhere and appends it.
inline char *body_room(file_output &out, size_t len)
{
    return len <= out.block_capacity - out.block_size ? out.block + out.block_size : nullptr;
}

inline void commit_body(file_output &out, size_t len) { out.block_size += len; }

// Room for at least len more body bytes in one piece at the end of the
// block, which is grown, or first moved on (to `through` or the temporary
// file), to make it; *room is then all the room there is. nullptr when the
// block cannot hold len bytes (more than the budget, or no memory) or could
// not be moved on. A caller writes there and counts what it wrote with
// commit_body before anything else is appended.
char *reserve_body(file_output &out, size_t len, size_t *room);

// Stores len bytes after the head's earlier pieces. Returns false when the
// piece was dropped (a head longer than head_inline_size and no memory).
bool append_head(file_output &out, const char *piece, size_t len);

// Writes the head, then the body, to `to` and empties out for the next
// file. Returns 0, or the errno of the write that failed (EIO when it set
// none), a write through included; nothing more is written after a failed
// write, and out is emptied either way. A temporary file is read through
// once before any of the body is written: a body that cannot be read back
// whole is not written at all (the head still is), and `lost` is then the
// errno of the read, as it is that of a piece dropped before; else 0.
int write_out(file_output &out, FILE *to, int &lost);
int write_out(file_output &out, FILE *to);

// True when the temporary file (if any) reads back whole; else false with
// error set. The file may be read as usual afterwards.
bool body_readable(const file_output &out, int &error);

// Forgets what out holds (a file that is not shown); the block and the
// head's storage are kept for the next file, the temporary file is closed.
// What went through is written already: it is counted until end_through.
void clear_output(file_output &out);

// Ends a file whose output is not written out: returns the errno of a
// failed write through, or 0, and starts the count of bytes through anew.
int end_through(file_output &out);

// The bytes out holds: head, spill and block (what went through is not
// held).
uint64_t output_size(const file_output &out);

// Reads a body back in the order it was stored, a chunk at a time: the
// temporary file's bytes through `chunk`, then the block's in place. The
// body must not change while it is read.
const size_t body_chunk_size = 32768;

struct body_reader {
    const file_output *out;
    uint64_t spill_left;             // bytes of the temporary file not yet read
    uint64_t offset;                 // bytes of it read so far
    bool block_read;
    size_t block_skip;               // bytes of the block before where reading starts
    int error;                       // the temporary file could not be read back: why
    char chunk[body_chunk_size];
};

void start_reading(body_reader &r, const file_output &out);

// The same from the given byte of the body on.
void start_reading_at(body_reader &r, const file_output &out, uint64_t offset);

// The next chunk of the body: false at its end, or when the temporary file
// cannot be read back; error then says why, and nothing after the failed
// read comes out (neither the rest of the file nor the block).
bool next_chunk(body_reader &r, const char **data, size_t *len);

#endif
