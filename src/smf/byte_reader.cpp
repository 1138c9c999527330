#include "smf/byte_reader.h"

#include <cstring>

namespace smf {

void reset_reader(byte_reader &r, input_handle file, uint64_t file_size)
{
    r.file = file;
    r.file_size = file_size;
    r.window_base = 0;
    r.window_len = 0;
    r.window_pos = 0;
    r.eof = false;
    r.read_error = 0;
}

uint8_t refill_window(byte_reader &r)
{
    // Once the end is found, no further read is tried: a file that shrank
    // after the search cannot deliver bytes that are not its own.
    if (!r.eof) {
        r.window_base += r.window_len;
        uint64_t left = r.file_size > r.window_base ? r.file_size - r.window_base : 0;
        uint32_t want = left < window_size ? static_cast<uint32_t>(left) : window_size;
        // The window holds what the read delivered, which is less than asked
        // only when the file shrank or could not be read.
        r.window_len =
            want ? static_cast<uint32_t>(read_input(r.file, r.window, want, &r.read_error)) : 0;
        r.window_pos = 0;
        if (r.digest) md5_update(*r.digest, r.window, r.window_len);
    }
    if (r.window_len == 0) {
        r.eof = true;
        return 0;
    }
    return r.window[r.window_pos++];
}

bool read_to_end(byte_reader &r)
{
    while (!r.eof) {
        r.window_pos = r.window_len;
        refill_window(r);
    }
    return r.window_base == r.file_size;
}

uint16_t read_be16(byte_reader &r)
{
    uint32_t high = read_byte(r);
    uint32_t low = read_byte(r);
    return static_cast<uint16_t>(high << 8 | low);
}

uint32_t read_be32(byte_reader &r)
{
    uint32_t high = read_be16(r);
    uint32_t low = read_be16(r);
    return high << 16 | low;
}

uint32_t read_long_varlen(byte_reader &r)
{
    // No limit on the number of bytes: a longer quantity than the format
    // allows is read to its end, keeping the low 32 bits. Past the end the
    // byte is 0, which ends the quantity.
    uint32_t value = 0;
    uint8_t b;
    do {
        b = read_byte(r);
        value = value << 7 | (b & 0x7Fu);
    } while (b & 0x80);
    return value;
}

namespace {

// Takes up to n bytes from the window in one step, refilling it as needed;
// returns how many it took and sets from to the first of them. 0 means a
// read past the end.
uint32_t take_from_window(byte_reader &r, uint32_t n, const unsigned char *&from)
{
    if (r.window_pos >= r.window_len) {
        refill_window(r);
        if (r.eof) return 0;
        --r.window_pos;   // refill_window handed out the first byte
    }
    uint32_t avail = r.window_len - r.window_pos;
    uint32_t take = n < avail ? n : avail;
    from = r.window + r.window_pos;
    r.window_pos += take;
    return take;
}

} // namespace

void skip_bytes(byte_reader &r, uint32_t n)
{
    const unsigned char *from;
    while (n > 0) {
        uint32_t got = take_from_window(r, n, from);
        if (got == 0) return;
        n -= got;
    }
}

uint32_t read_spread_bytes(byte_reader &r, uint32_t n, unsigned char *out, uint32_t keep)
{
    uint32_t done = 0;
    const unsigned char *from;
    while (done < n) {
        uint32_t got = take_from_window(r, n - done, from);
        if (got == 0) break;
        if (done < keep) {
            uint32_t copy = keep - done < got ? keep - done : got;
            std::memcpy(out + done, from, copy);
        }
        done += got;
    }
    return done;
}

uint64_t last_byte_offset(const byte_reader &r)
{
    return r.window_base + r.window_pos - 1;
}

} // namespace smf
