// The byte reader: every byte of a file passes through read_byte, which
// serves it from a window refilled by one block read at a time.
//
// The refill rule, the one choke point of the input: refill_window reads
// the next block and returns its first byte. Past the end of the file (or
// of the size the search reported, whichever comes first) it returns 0 and
// sets eof; callers test the flag when they must, and a read too far is
// otherwise harmless, as the 0 it yields ends every quantity and matches
// no chunk id. Once eof is set no further read is tried.
#ifndef QUIVERN_SMF_BYTE_READER_H
#define QUIVERN_SMF_BYTE_READER_H

#include "platform/digest.h"
#include "platform/file_input.h"

#include <cstdint>
#include <cstring>

#ifndef QUIVERN_WINDOW_SIZE
#define QUIVERN_WINDOW_SIZE 32768
#endif

namespace smf {

constexpr uint32_t window_size = QUIVERN_WINDOW_SIZE;

struct byte_reader {
    input_handle file;     // opened and closed by the caller of the scan
    uint64_t file_size;    // as the directory search reported it
    uint64_t window_base;  // file offset of window[0]
    uint32_t window_len;   // valid bytes in window
    uint32_t window_pos;   // index of the next byte to return
    bool eof;              // a read went past the end of the file
    // The errno of a block read that failed: the scan takes it for the end
    // of the file, and the caller tells it; 0 when none failed.
    int read_error;
    // Every block read is added to this digest, when the caller of the
    // scan attached one.
    md5_digest *digest = nullptr;
    unsigned char window[window_size];
};

// Starts a file: the reads that follow use the given stream and size.
void reset_reader(byte_reader &r, input_handle file, uint64_t file_size);

// Reads what the scan left of the file, block by block, to its end (or
// to the size the search reported), through the window, so that a digest
// sees every byte once. Returns true when every byte of that size came.
bool read_to_end(byte_reader &r);

// Refills the window and returns its first byte, or 0 with eof set.
uint8_t refill_window(byte_reader &r);

inline uint8_t read_byte(byte_reader &r)
{
    if (r.window_pos >= r.window_len) return refill_window(r);
    return r.window[r.window_pos++];
}

uint16_t read_be16(byte_reader &r);
uint32_t read_be32(byte_reader &r);

// A variable-length quantity of any length, byte by byte.
uint32_t read_long_varlen(byte_reader &r);

// The quantities of one or two bytes that nearly every delta time and
// length is, decoded at p where at least two bytes are readable: returns
// the number of bytes (1 or 2) and sets value, or returns 0 for a longer
// quantity, which is left to read_long_varlen.
inline uint32_t short_varlen(const unsigned char *p, uint32_t &value)
{
    if (p[0] < 0x80) {
        value = p[0];
        return 1;
    }
    if (p[1] < 0x80) {
        value = (p[0] & 0x7Fu) << 7 | p[1];
        return 2;
    }
    return 0;
}

inline uint32_t read_varlen(byte_reader &r)
{
    uint32_t value;
    if (r.window_len - r.window_pos >= 2) {
        uint32_t n = short_varlen(r.window + r.window_pos, value);
        if (n) {
            r.window_pos += n;
            return value;
        }
    }
    return read_long_varlen(r);
}

// The bytes of the window not yet returned, for a caller that decodes a
// few at once: window_left of them start at window_next, and window_take
// passes over n of them as n calls of read_byte would.
inline const unsigned char *window_next(const byte_reader &r) { return r.window + r.window_pos; }
inline uint32_t window_left(const byte_reader &r) { return r.window_len - r.window_pos; }
inline void window_take(byte_reader &r, uint32_t n) { r.window_pos += n; }

// Passes over n bytes, stopping at the first read past the end.
void skip_bytes(byte_reader &r, uint32_t n);

// Reads n bytes, keeping the first keep of them in out; stops at the first
// read past the end. Returns the number of bytes the file held.
uint32_t read_spread_bytes(byte_reader &r, uint32_t n, unsigned char *out, uint32_t keep);

inline uint32_t read_bytes(byte_reader &r, uint32_t n, unsigned char *out, uint32_t keep)
{
    // Data short enough to keep whole and lying in the window, as nearly
    // every meta event's is, is copied in one step.
    if (n <= keep && n <= window_left(r)) {
        std::memcpy(out, window_next(r), n);
        window_take(r, n);
        return n;
    }
    return read_spread_bytes(r, n, out, keep);
}

// File offset of the byte that read_byte returned last.
uint64_t last_byte_offset(const byte_reader &r);

} // namespace smf

#endif
