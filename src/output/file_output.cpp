#include "output/file_output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The block's first size; it doubles from there up to the budget, so that
// a file of a few lines costs one small allocation, once per run.
const size_t first_block_size = 16384;

const char *head_data(const file_output &out)
{
    return out.head_heap ? out.head_heap : out.head_inline;
}

bool grow_head(file_output &out, size_t needed)
{
    size_t capacity = out.head_capacity * 2 > needed ? out.head_capacity * 2 : needed;
    char *heap = new (std::nothrow) char[capacity];
    if (!heap) return false;
    std::memcpy(heap, head_data(out), out.head_size);
    delete[] out.head_heap;
    out.head_heap = heap;
    out.head_capacity = capacity;
    return true;
}

// No limit to the block but memory: where its bytes cannot leave it.
const size_t unbounded = SIZE_MAX / 4;

// Makes the block hold at least needed bytes (at most limit, which needed
// does not pass), unless memory for it was refused too often already.
bool grow_block(file_output &out, size_t needed, size_t limit)
{
    if (out.refusals >= most_refusals || needed > unbounded) return false;
    size_t capacity = out.block_capacity ? out.block_capacity : first_block_size;
    while (capacity < needed && capacity <= limit / 2) capacity *= 2;
    if (capacity < needed || capacity > limit) capacity = limit;
    char *block = new (std::nothrow) char[capacity];
    if (!block) {
        ++out.refusals;
        return false;
    }
    if (out.block_size > 0) std::memcpy(block, out.block, out.block_size);
    delete[] out.block;
    out.block = block;
    out.block_capacity = capacity;
    return true;
}

// Adds len bytes to the end of the temporary file, opening it first. After
// a failed write the file keeps what came before, and nothing more is
// written to it for this file: the failed write may have left part of its
// bytes behind, past spill_size.
bool spill_bytes(file_output &out, const char *data, size_t len)
{
    if (out.spill_failed) return false;
    if (!out.spill) {
        if (out.block_capacity < out.spill_retry) return false;
        out.spill = out.open_spill(out.open_spill_context);
        if (!out.spill) {
            size_t now = out.block_capacity > 0 ? out.block_capacity : 1;
            out.spill_retry = now < unbounded ? 2 * now : SIZE_MAX;
            return false;
        }
        // The block already gathers the bytes: a stream buffer would only
        // copy them once more.
        std::setvbuf(out.spill, nullptr, _IONBF, 0);
    }
    // A stream may take the bytes and only mark the failure.
    if (std::fwrite(data, 1, len, out.spill) != len || std::ferror(out.spill)) {
        out.spill_failed = true;
        return false;
    }
    out.spill_size += len;
    return true;
}

int write_bytes(FILE *to, const char *data, size_t len)
{
    if (len == 0) return 0;
    errno = 0;
    if (std::fwrite(data, 1, len, to) == len) return 0;
    return errno ? errno : EIO;
}

// Bytes that leave memory: written through, or else to the temporary file.
bool pass_on(file_output &out, const char *data, size_t len)
{
    if (!out.through) return spill_bytes(out, data, len);
    if (out.through_error) return false;
    out.through_error = write_bytes(out.through, data, len);
    if (out.through_error) return false;
    out.through_size += len;
    return true;
}

// Moves the block's bytes on, so that it starts over.
bool move_block_on(file_output &out)
{
    if (out.block_size == 0) return true;
    if (!pass_on(out, out.block, out.block_size)) return false;
    out.block_size = 0;
    return true;
}

} // namespace

FILE *open_temporary_file(void *)
{
    return std::tmpfile();
}

file_output::~file_output()
{
    clear_output(*this);
    delete[] block;
    delete[] head_heap;
}

bool append_head(file_output &out, const char *piece, size_t len)
{
    if (len > out.head_capacity - out.head_size && !grow_head(out, out.head_size + len))
        return false;
    char *head = out.head_heap ? out.head_heap : out.head_inline;
    std::memcpy(head + out.head_size, piece, len);
    out.head_size += len;
    return true;
}

namespace {

// Room for len more bytes at the end of the block. Within the budget the
// block grows; once it is full its bytes go on ahead of what comes, and it
// starts over; where they cannot go on, it grows past the budget. False
// when the room could not be had: the piece is larger than the budget and
// may go on by itself, or memory ran out too.
bool make_room(file_output &out, size_t len)
{
    if (out.lost || out.through_error) return false;
    if (len <= out.block_capacity - out.block_size) return true;
    if (out.block_size <= out.budget && len <= out.budget - out.block_size &&
        grow_block(out, out.block_size + len, out.budget))
        return true;
    if (move_block_on(out)) {
        if (len <= out.block_capacity) return true;
        return len <= out.budget && grow_block(out, len, out.budget);
    }
    return !out.through && grow_block(out, out.block_size + len, unbounded);
}

void drop_piece(file_output &out)
{
    if (!out.lost && !out.through_error) out.lost = ENOMEM;
}

} // namespace

char *reserve_body(file_output &out, size_t len, size_t *room)
{
    if (!make_room(out, len)) return nullptr;
    *room = out.block_capacity - out.block_size;
    return out.block + out.block_size;
}

bool append_body(file_output &out, const char *piece, size_t len)
{
    if (len == 0) return true;
    size_t room;
    if (char *to = reserve_body(out, len, &room)) {
        std::memcpy(to, piece, len);
        out.block_size += len;
        return true;
    }
    if (out.lost || out.through_error) return false;
    // The piece is larger than the whole budget, or there is no block at
    // all: it goes on by itself, or else into memory past the budget.
    if (out.block_size == 0 && pass_on(out, piece, len)) return true;
    if (!out.through && grow_block(out, out.block_size + len, unbounded)) {
        std::memcpy(out.block + out.block_size, piece, len);
        out.block_size += len;
        return true;
    }
    drop_piece(out);
    return false;
}

namespace {

// The end of the last whole line of a chunk, or nullptr.
const char *after_last_line(const char *data, size_t len)
{
    for (size_t i = len; i > 0; --i)
        if (data[i - 1] == '\n') return data + i;
    return nullptr;
}

// The longest piece of a line held back between chunks.
const size_t line_hold = 1024;

// Writes the body as it is read back. Should a read fail even so (it read
// through once already), what is written ends with the last whole line:
// the part of a line after it, held back, is lost with the rest.
int write_body(const file_output &out, FILE *to, int &lost)
{
    body_reader reader;
    start_reading(reader, out);
    char held[line_hold];
    size_t held_len = 0;
    const char *data;
    size_t len;
    int error = 0;
    while (!error && next_chunk(reader, &data, &len)) {
        const char *end = after_last_line(data, len);
        size_t tail = end ? static_cast<size_t>(data + len - end) : len;
        if (!end && held_len + len <= line_hold) {
            std::memcpy(held + held_len, data, len);
            held_len += len;
            continue;
        }
        error = write_bytes(to, held, held_len);
        held_len = 0;
        if (tail > line_hold) tail = 0;   // no line to hold: all of it goes
        if (!error) error = write_bytes(to, data, len - tail);
        std::memcpy(held, data + len - tail, tail);
        held_len = tail;
    }
    if (reader.error) {
        lost = reader.error;
        return error;
    }
    return error ? error : write_bytes(to, held, held_len);
}

} // namespace

bool body_readable(const file_output &out, int &error)
{
    if (!out.spill || out.spill_size == 0) return true;
    body_reader reader;
    start_reading(reader, out);
    const char *data;
    size_t len;
    while (reader.spill_left > 0 && next_chunk(reader, &data, &len)) {
    }
    if (reader.error) error = reader.error;
    return reader.error == 0;
}

int write_out(file_output &out, FILE *to, int &lost)
{
    // A part of the temporary file that cannot be read back is lost like a
    // piece that could not be stored; only a failed write is an error.
    lost = out.lost;
    int error = out.through_error;
    if (!error) error = write_bytes(to, head_data(out), out.head_size);
    if (!error && body_readable(out, lost)) error = write_body(out, to, lost);
    clear_output(out);
    end_through(out);
    return error;
}

int write_out(file_output &out, FILE *to)
{
    int lost;
    return write_out(out, to, lost);
}

int end_through(file_output &out)
{
    int error = out.through_error;
    out.through_error = 0;
    out.through_size = 0;
    return error;
}

void clear_output(file_output &out)
{
    out.head_size = 0;
    out.block_size = 0;
    // Closing the temporary file also gives its disk space back; the next
    // file that needs one opens a new one.
    if (out.spill) std::fclose(out.spill);
    out.spill = nullptr;
    out.spill_size = 0;
    out.spill_failed = false;
    out.spill_retry = 0;
    out.refusals = 0;
    out.lost = 0;
    // A block grown past the budget is not kept for the next file.
    if (out.block_capacity > out.budget) {
        delete[] out.block;
        out.block = nullptr;
        out.block_capacity = 0;
    }
}

uint64_t output_size(const file_output &out)
{
    return out.head_size + out.spill_size + out.block_size;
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
bool read_chunk(body_reader &r, size_t want)
{
    FILE *spill = r.out->spill;
    for (int attempt = 0; attempt < 2; ++attempt) {
        errno = 0;
        if (std::fread(r.chunk, 1, want, spill) == want) {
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

void start_reading(body_reader &r, const file_output &out)
{
    r.out = &out;
    r.offset = 0;
    r.spill_left = out.spill ? out.spill_size : 0;
    r.block_read = false;
    r.block_skip = 0;
    r.error = 0;
    if (r.spill_left > 0) std::rewind(out.spill);
}

void start_reading_at(body_reader &r, const file_output &out, uint64_t offset)
{
    start_reading(r, out);
    const uint64_t spilled = r.spill_left;
    if (offset < spilled) {
        r.offset = offset;
        r.spill_left = spilled - offset;
        if (seek_to(out.spill, offset) != 0) r.spill_left = 0;
        return;
    }
    r.spill_left = 0;
    r.block_skip = static_cast<size_t>(offset - spilled);
}

bool next_chunk(body_reader &r, const char **data, size_t *len)
{
    if (r.spill_left > 0) {
        size_t want = r.spill_left < body_chunk_size ? static_cast<size_t>(r.spill_left)
                                                     : body_chunk_size;
        if (!read_chunk(r, want)) {
            r.spill_left = 0;
            r.block_read = true;
            return false;
        }
        r.spill_left -= want;
        r.offset += want;
        *data = r.chunk;
        *len = want;
        return true;
    }
    if (r.error) return false;
    if (r.block_read || r.out->block_size <= r.block_skip) return false;
    r.block_read = true;
    *data = r.out->block + r.block_skip;
    *len = r.out->block_size - r.block_skip;
    return true;
}
