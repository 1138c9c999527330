#include "output/file_output.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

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

} // namespace

file_output::~file_output()
{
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
// the part of a line after it, held back, is lost with the rest. A line
// too long to hold back (a record) may have gone out in part by then: it
// is ended where it stopped, so that what follows begins a line of its own.
int write_body(const file_output &out, FILE *to, int &lost, char *room, size_t room_size)
{
    bool in_line = false;   // what went out ends inside a line
    spool_reader reader;
    start_reading(reader, out.body);
    read_into(reader, room, room_size);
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
        if (held_len > 0) in_line = true;   // what is held holds no line feed
        held_len = 0;
        if (tail > line_hold) tail = 0;   // no line to hold: all of it goes
        if (!error) error = write_bytes(to, data, len - tail);
        if (len > tail) in_line = data[len - tail - 1] != '\n';
        std::memcpy(held, data + len - tail, tail);
        held_len = tail;
    }
    if (reader.error) {
        lost = reader.error;
        return error || !in_line ? error : write_bytes(to, "\n", 1);
    }
    return error ? error : write_bytes(to, held, held_len);
}

// The room of the block past its bytes: where it is, and its size (none
// without a block).
char *free_block_room(const file_output &out, size_t &size)
{
    size = out.body.block ? out.body.block_capacity - out.body.block_size : 0;
    return out.body.block ? out.body.block + out.body.block_size : nullptr;
}

} // namespace

size_t read_back_size(const file_output &out)
{
    size_t free;
    free_block_room(out, free);
    return free > spool_chunk_size ? free : spool_chunk_size;
}

int write_out(file_output &out, FILE *to, int &lost)
{
    // A part of the temporary file that cannot be read back is lost like a
    // piece that could not be stored; only a failed write is an error.
    lost = out.body.lost;
    int error = out.body.through_error;
    if (!error) error = write_bytes(to, head_data(out), out.head_size);
    size_t room_size;
    char *room = free_block_room(out, room_size);
    if (!error && spool_readable(out.body, lost, room, room_size))
        error = write_body(out, to, lost, room, room_size);
    clear_output(out);
    end_through(out);
    return error;
}

int write_out(file_output &out, FILE *to)
{
    int lost;
    return write_out(out, to, lost);
}

void clear_output(file_output &out)
{
    out.head_size = 0;
    spool_clear(out.body);
}
