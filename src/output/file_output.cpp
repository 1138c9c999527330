#include "output/file_output.h"

#include <cerrno>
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

// Makes the block hold at least needed bytes (at most the budget).
bool grow_block(file_output &out, size_t needed)
{
    size_t capacity = out.block_capacity ? out.block_capacity : first_block_size;
    while (capacity < needed && capacity <= out.budget / 2) capacity *= 2;
    if (capacity < needed || capacity > out.budget) capacity = out.budget;
    char *block = new (std::nothrow) char[capacity];
    if (!block) return false;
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
        out.spill = out.open_spill(out.open_spill_context);
        if (!out.spill) {
            out.spill_failed = true;
            return false;
        }
        // The block already gathers the bytes: a stream buffer would only
        // copy them once more.
        std::setvbuf(out.spill, nullptr, _IONBF, 0);
    }
    if (std::fwrite(data, 1, len, out.spill) != len) {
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

char *reserve_body(file_output &out, size_t len, size_t *room)
{
    bool fits = len <= out.block_capacity - out.block_size ||
                (len <= out.budget - out.block_size && grow_block(out, out.block_size + len));
    // The block is full, or cannot grow: its bytes go on ahead of what
    // comes, and the block starts over.
    if (!fits) {
        if (!move_block_on(out)) return nullptr;
        if (len > out.block_capacity && !(len <= out.budget && grow_block(out, len)))
            return nullptr;
    }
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
    // A block that could not be moved on keeps its bytes; otherwise the
    // piece is larger than the whole budget, or there is no block at all,
    // and it goes on by itself.
    return out.block_size == 0 && pass_on(out, piece, len);
}

int write_out(file_output &out, FILE *to)
{
    // A part of the temporary file that cannot be read back is lost like a
    // piece that could not be stored; only a failed write is an error.
    int error = out.through_error;
    if (!error) error = write_bytes(to, head_data(out), out.head_size);
    body_reader reader;
    start_reading(reader, out);
    const char *data;
    size_t len;
    while (!error && next_chunk(reader, &data, &len)) error = write_bytes(to, data, len);
    clear_output(out);
    end_through(out);
    return error;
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
}

uint64_t output_size(const file_output &out)
{
    return out.head_size + out.spill_size + out.block_size;
}

void start_reading(body_reader &r, const file_output &out)
{
    r.out = &out;
    r.spill_left = out.spill ? out.spill_size : 0;
    r.block_read = false;
    if (r.spill_left > 0) std::rewind(out.spill);
}

bool next_chunk(body_reader &r, const char **data, size_t *len)
{
    if (r.spill_left > 0) {
        size_t want = r.spill_left < body_chunk_size ? static_cast<size_t>(r.spill_left)
                                                     : body_chunk_size;
        size_t got = std::fread(r.chunk, 1, want, r.out->spill);
        r.spill_left = got == want ? r.spill_left - got : 0;
        if (got > 0) {
            *data = r.chunk;
            *len = got;
            return true;
        }
        // What could not be read back is lost; the block still follows.
    }
    if (r.block_read || r.out->block_size == 0) return false;
    r.block_read = true;
    *data = r.out->block;
    *len = r.out->block_size;
    return true;
}
