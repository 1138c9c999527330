// A spool: bytes appended in pieces and read back, or written out, in the
// order they came, with a bounded part of them in memory.
//
// The first bytes are kept in one heap block, small at first, then as
// large as the budget; once the block is full its bytes move on and the block is
// reused. They move to the `through` stream when there is one (a spool
// that may be written while it is made), else to an unlinked temporary
// file. So memory stays bounded whatever the spool is given.
//
// When no temporary file can be had (none can be made, or a write to it
// failed), the block grows on past the budget: memory is spent rather
// than bytes lost. A temporary file that could not be made is asked for
// again each time the block has doubled, so that one freed meanwhile is
// used, and no more often. A piece is stored whole or dropped whole: it
// is dropped only when memory runs out too, and then every later piece is
// refused without asking for memory again; `lost` tells why. Nothing here
// throws.
#ifndef QUIVERN_OUTPUT_SPOOL_H
#define QUIVERN_OUTPUT_SPOOL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A test build sets a tiny budget, so that every test that prints
// annotations also goes through the temporary file.
#ifndef QUIVERN_OUTPUT_BUDGET
#define QUIVERN_OUTPUT_BUDGET 4194304
#endif

// The most bytes one file's output keeps in memory, before a run shares it
// among its tasks.
const size_t output_budget = QUIVERN_OUTPUT_BUDGET;

// Opens the temporary file with std::tmpfile; the context is not used. The
// program gives its outputs an opener of its own (in the run's temporary
// folder); this one serves where nothing else is set.
FILE *open_temporary_file(void *context);

// How often the block may be refused memory for one use before no more is
// asked for it: a second try lets one failure pass (memory freed by
// another thread meanwhile), without a try for every later piece.
const int most_refusals = 2;

struct spool {
    char *block = nullptr;           // the latest bytes; kept from use to use
    size_t block_size = 0;
    size_t block_capacity = 0;       // at most budget, unless nothing else could take them
    size_t budget = output_budget;   // the most bytes kept in memory

    FILE *through = nullptr;         // where a full block goes instead of the spill
    uint64_t through_size = 0;       // bytes written there since spool_end_through
    int through_error = 0;           // the errno of a failed write there; no more follow

    FILE *spill = nullptr;           // the earlier bytes, once the block was full
    uint64_t spill_size = 0;         // bytes of the spill written in full
    bool spill_failed = false;       // a write to it failed: not written again until cleared
    size_t spill_retry = 0;          // no temporary file could be made: the block
                                     // capacity at which one is asked for again
    int refusals = 0;                // allocations of the block refused since cleared
    int lost = 0;                    // errno of the first piece dropped; none follow

    // How the temporary file is opened, and what the opener is given; a
    // test puts one here that fails, at once or after some bytes.
    FILE *(*open_spill)(void *context) = open_temporary_file;
    void *open_spill_context = nullptr;

    spool() = default;
    ~spool();
    spool(const spool &) = delete;
    spool &operator=(const spool &) = delete;
};

// Stores len bytes after the earlier pieces. False when the piece was
// dropped.
bool spool_append(spool &s, const char *piece, size_t len);

// Room for len more bytes in the block as it is, or nullptr: a caller that
// makes a piece in place writes it there, then counts it with
// spool_commit; otherwise it makes the piece elsewhere and appends it.
inline char *spool_room(spool &s, size_t len)
{
    return len <= s.block_capacity - s.block_size ? s.block + s.block_size : nullptr;
}

inline void spool_commit(spool &s, size_t len) { s.block_size += len; }

// Room for at least len more bytes in one piece at the end of the block,
// which is grown, or first moved on (to `through` or the temporary file),
// to make it; *room is then all the room there is. nullptr when the block
// cannot hold len bytes (more than the budget, or no memory) or could not
// be moved on. A caller writes there and counts what it wrote with
// spool_commit before anything else is appended.
char *spool_reserve(spool &s, size_t len, size_t *room);

// Forgets what the spool holds; the block is kept for the next use (unless
// it grew past the budget), the temporary file is closed and its space
// given back. What went through is written already: it is counted until
// spool_end_through.
void spool_clear(spool &s);

// Ends a use whose bytes went through: returns the errno of a failed write
// there, or 0, and starts the count of bytes through anew.
int spool_end_through(spool &s);

// The bytes the spool holds: the temporary file's and the block's (what
// went through is not held).
inline uint64_t spool_size(const spool &s) { return s.spill_size + s.block_size; }

// Reads a spool back in the order it was stored, a chunk at a time: the
// temporary file's bytes through `chunk` (or a larger room the caller
// gives, see read_into), then the block's in place. The spool must not
// change while it is read.
const size_t spool_chunk_size = 32768;

struct spool_reader {
    const spool *from;
    uint64_t spill_left;             // bytes of the temporary file not yet read
    uint64_t offset;                 // bytes of it read so far
    bool block_read;
    size_t block_skip;               // bytes of the block before where reading starts
    int error;                       // the temporary file could not be read back: why
    char *room;                      // where the temporary file is read to, if not chunk
    size_t room_size;
    char chunk[spool_chunk_size];
};

// True when the temporary file (if any) reads back whole; else false with
// error set. The spool may be read as usual afterwards. The file is read
// into room (room_size bytes) when that is larger than a chunk.
bool spool_readable(const spool &s, int &error, char *room = nullptr, size_t room_size = 0);

void start_reading(spool_reader &r, const spool &s);

// Has the reader read the temporary file into room (size bytes, which
// stay the reader's until it is done) in place of its chunk, when room is
// the larger: fewer and larger reads.
void read_into(spool_reader &r, char *room, size_t size);

// The same from the given byte of the spool on.
void start_reading_at(spool_reader &r, const spool &s, uint64_t offset);

// The next chunk: false at the end, or when the temporary file cannot be
// read back; error then says why, and nothing after the failed read comes
// out (neither the rest of the file nor the block).
bool next_chunk(spool_reader &r, const char **data, size_t *len);

// Writes len bytes to `to`: 0, or the errno of the failed write (EIO when
// it set none).
int write_bytes(FILE *to, const char *data, size_t len);

#endif
