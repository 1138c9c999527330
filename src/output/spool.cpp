#include "output/spool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The block's first size, so that a spool of a few lines costs one small
// allocation, once per run; past it the block takes the budget.
const size_t first_block_size = 16384;

// No limit to the block but memory: where its bytes cannot leave it.
const size_t unbounded = SIZE_MAX / 4;

// The most bytes given to a stream in one write. The system's page cache
// takes a write's new pages in pieces as large as the write allows (on
// Linux a write of 4 MiB to a new file took folios of 2 MiB, one of 1 MiB
// folios of 1 MiB), and on a virtual machine such a large piece may come
// from memory the host has taken back: a 12 MiB temporary file written
// 4 MiB at a time took 45 to 75 ms there, written 1 MiB or 512 KiB at a
// time 3 to 5 ms. A smaller write costs a system call a piece, nothing
// beside the bytes it carries.
const size_t write_piece = 524288;

// Writes len bytes to `to`, write_piece bytes at a time: the bytes that
// went, all of them unless a write fell short.
size_t write_in_pieces(FILE *to, const char *data, size_t len)
{
    size_t done = 0;
    while (done < len) {
        const size_t piece = len - done < write_piece ? len - done : write_piece;
        const size_t wrote = std::fwrite(data + done, 1, piece, to);
        done += wrote;
        if (wrote != piece) break;
    }
    return done;
}

// Makes the block hold at least needed bytes (at most limit, which needed
// does not pass), unless memory for it was refused too often already.
// Within the budget a block that outgrows its first size takes the whole
// budget at once: the system gives memory to a page when it is first
// written, so the room costs nothing until it is used, while growing by
// steps would copy the bytes at each and have each new block's pages
// given anew.
bool grow_block(spool &s, size_t needed, size_t limit)
{
    if (s.refusals >= most_refusals || needed > unbounded) return false;
    size_t capacity = s.block_capacity ? s.block_capacity : first_block_size;
    if (capacity < needed && limit <= s.budget) capacity = limit;
    while (capacity < needed && capacity <= limit / 2) capacity *= 2;
    if (capacity < needed || capacity > limit) capacity = limit;
    char *block = new (std::nothrow) char[capacity];
    if (!block) {
        ++s.refusals;
        return false;
    }
    if (s.block_size > 0) std::memcpy(block, s.block, s.block_size);
    delete[] s.block;
    s.block = block;
    s.block_capacity = capacity;
    return true;
}

// Adds len bytes to the end of the temporary file, opening it first, in
// writes of at most write_piece bytes. After a failed write the file keeps
// what came before, and nothing more is written to it for this file: the
// failed write, and those of the same bytes before it, may have left part
// of them behind, past spill_size.
bool spill_bytes(spool &s, const char *data, size_t len)
{
    if (s.spill_failed) return false;
    if (!s.spill) {
        if (s.block_capacity < s.spill_retry) return false;
        s.spill = s.open_spill(s.open_spill_context);
        if (!s.spill) {
            size_t now = s.block_capacity > 0 ? s.block_capacity : 1;
            s.spill_retry = now < unbounded ? 2 * now : SIZE_MAX;
            return false;
        }
        // The block already gathers the bytes: a stream buffer would only
        // copy them once more.
        std::setvbuf(s.spill, nullptr, _IONBF, 0);
    }
    // A stream may take the bytes and only mark the failure.
    if (write_in_pieces(s.spill, data, len) != len || std::ferror(s.spill)) {
        s.spill_failed = true;
        return false;
    }
    s.spill_size += len;
    return true;
}

// Bytes that leave memory: written through, or else to the temporary file.
bool pass_on(spool &s, const char *data, size_t len)
{
    if (!s.through) return spill_bytes(s, data, len);
    if (s.through_error) return false;
    s.through_error = write_bytes(s.through, data, len);
    if (s.through_error) return false;
    s.through_size += len;
    return true;
}

// Moves the block's bytes on, so that it starts over.
bool move_block_on(spool &s)
{
    if (s.block_size == 0) return true;
    if (!pass_on(s, s.block, s.block_size)) return false;
    s.block_size = 0;
    return true;
}

} // namespace

FILE *open_temporary_file(void *)
{
    return std::tmpfile();
}

spool::~spool()
{
    spool_clear(*this);
    delete[] block;
}

int write_bytes(FILE *to, const char *data, size_t len)
{
    if (len == 0) return 0;
    errno = 0;
    if (write_in_pieces(to, data, len) == len) return 0;
    return errno ? errno : EIO;
}

namespace {

// Room for len more bytes at the end of the block. Within the budget the
// block grows; once it is full its bytes go on ahead of what comes, and it
// starts over; where they cannot go on, it grows past the budget. False
// when the room could not be had: the piece is larger than the budget and
// may go on by itself, or memory ran s too.
bool make_room(spool &s, size_t len)
{
    if (s.lost || s.through_error) return false;
    if (len <= s.block_capacity - s.block_size) return true;
    if (s.block_size <= s.budget && len <= s.budget - s.block_size &&
        grow_block(s, s.block_size + len, s.budget))
        return true;
    if (move_block_on(s)) {
        if (len <= s.block_capacity) return true;
        return len <= s.budget && grow_block(s, len, s.budget);
    }
    return !s.through && grow_block(s, s.block_size + len, unbounded);
}

void drop_piece(spool &s)
{
    if (!s.lost && !s.through_error) s.lost = ENOMEM;
}

} // namespace

char *spool_reserve(spool &s, size_t len, size_t *room)
{
    if (!make_room(s, len)) return nullptr;
    *room = s.block_capacity - s.block_size;
    return s.block + s.block_size;
}

bool spool_append(spool &s, const char *piece, size_t len)
{
    if (len == 0) return true;
    size_t room;
    if (char *to = spool_reserve(s, len, &room)) {
        std::memcpy(to, piece, len);
        s.block_size += len;
        return true;
    }
    if (s.lost || s.through_error) return false;
    // The piece is larger than the whole budget, or there is no block at
    // all: it goes on by itself, or else into memory past the budget.
    if (s.block_size == 0 && pass_on(s, piece, len)) return true;
    if (!s.through && grow_block(s, s.block_size + len, unbounded)) {
        std::memcpy(s.block + s.block_size, piece, len);
        s.block_size += len;
        return true;
    }
    drop_piece(s);
    return false;
}

int spool_end_through(spool &s)
{
    int error = s.through_error;
    s.through_error = 0;
    s.through_size = 0;
    return error;
}

void spool_clear(spool &s)
{
    s.block_size = 0;
    // Closing the temporary file also gives its disk space back; the next
    // use that needs one opens a new one.
    if (s.spill) std::fclose(s.spill);
    s.spill = nullptr;
    s.spill_size = 0;
    s.spill_failed = false;
    s.spill_retry = 0;
    s.refusals = 0;
    s.lost = 0;
    // A block grown past the budget is not kept for the next use.
    if (s.block_capacity > s.budget) {
        delete[] s.block;
        s.block = nullptr;
        s.block_capacity = 0;
    }
}

namespace {

int seek_to(FILE *f, uint64_t offset)
{
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Reads the next want bytes of the temporary file into the chunk. A read
// that fails is tried once more from the same place, so that a fault that
// passes costs nothing; what was read of a failed read is not trusted.
bool read_chunk(spool_reader &r, char *to, size_t want)
{
    FILE *spill = r.from->spill;
    for (int attempt = 0; attempt < 2; ++attempt) {
        errno = 0;
        if (std::fread(to, 1, want, spill) == want) {
            r.error = 0;
            return true;
        }
        r.error = errno ? errno : EIO;
        std::clearerr(spill);
        if (seek_to(spill, r.offset) != 0) return false;
    }
    return false;
}

} // namespace

void start_reading(spool_reader &r, const spool &s)
{
    r.from = &s;
    r.offset = 0;
    r.spill_left = s.spill ? s.spill_size : 0;
    r.block_read = false;
    r.block_skip = 0;
    r.error = 0;
    r.room = nullptr;
    r.room_size = 0;
    if (r.spill_left > 0) std::rewind(s.spill);
}

void read_into(spool_reader &r, char *room, size_t size)
{
    if (!room || size <= spool_chunk_size) return;
    r.room = room;
    r.room_size = size;
}

void start_reading_at(spool_reader &r, const spool &s, uint64_t offset)
{
    start_reading(r, s);
    const uint64_t spilled = r.spill_left;
    if (offset < spilled) {
        r.offset = offset;
        r.spill_left = spilled - offset;
        if (seek_to(s.spill, offset) != 0) r.spill_left = 0;
        return;
    }
    r.spill_left = 0;
    r.block_skip = static_cast<size_t>(offset - spilled);
}

bool next_chunk(spool_reader &r, const char **data, size_t *len)
{
    if (r.spill_left > 0) {
        char *to = r.room ? r.room : r.chunk;
        const size_t size = r.room ? r.room_size : spool_chunk_size;
        size_t want = r.spill_left < size ? static_cast<size_t>(r.spill_left) : size;
        if (!read_chunk(r, to, want)) {
            r.spill_left = 0;
            r.block_read = true;
            return false;
        }
        r.spill_left -= want;
        r.offset += want;
        *data = to;
        *len = want;
        return true;
    }
    if (r.error) return false;
    if (r.block_read || r.from->block_size <= r.block_skip) return false;
    r.block_read = true;
    *data = r.from->block + r.block_skip;
    *len = r.from->block_size - r.block_skip;
    return true;
}

bool spool_readable(const spool &s, int &error, char *room, size_t room_size)
{
    if (!s.spill || s.spill_size == 0) return true;
    spool_reader reader;
    start_reading(reader, s);
    read_into(reader, room, room_size);
    const char *data;
    size_t len;
    while (reader.spill_left > 0 && next_chunk(reader, &data, &len)) {
    }
    if (reader.error) error = reader.error;
    return reader.error == 0;
}
