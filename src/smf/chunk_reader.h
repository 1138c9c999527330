// The chunk reader: every byte of a file passes through read_byte, which
// serves it from a window refilled by one block read at a time. Past the
// end of the file it returns 0 and sets eof_flag; callers test the flag.
#ifndef QUIVERN_SMF_CHUNK_READER_H
#define QUIVERN_SMF_CHUNK_READER_H

#include "platform/file_input.h"

#include <cstdint>

#ifndef QUIVERN_WINDOW_SIZE
#define QUIVERN_WINDOW_SIZE 16384
#endif

const uint32_t window_size = QUIVERN_WINDOW_SIZE;

struct chunk_reader_record {
    input_handle file;     // opened and closed by the scanner
    uint64_t file_size;    // as the directory search reported it
    uint64_t window_base;  // file offset of window[0]
    uint32_t window_len;   // valid bytes in window
    uint32_t window_pos;   // index of the next byte to return
    unsigned char window[window_size];
};

extern chunk_reader_record chunk_reader;
extern bool eof_flag;

// Starts a file: the reads that follow use the given stream and size.
void reset_reader(input_handle file, uint64_t file_size);

// Refills the window and returns its first byte, or 0 with eof_flag set.
uint8_t refill_window();

inline uint8_t read_byte()
{
    chunk_reader_record &r = chunk_reader;
    if (r.window_pos >= r.window_len) return refill_window();
    return r.window[r.window_pos++];
}

uint16_t read_be16();
uint32_t read_be32();
uint32_t read_varlen();

// Passes over n bytes, stopping at the first read past the end.
void skip_bytes(uint32_t n);

// Reads n bytes, keeping the first keep of them in out; stops at the first
// read past the end. Returns the number of bytes the file held.
uint32_t read_bytes(uint32_t n, unsigned char *out, uint32_t keep);

// File offset of the byte that read_byte returned last.
uint32_t last_byte_offset();

#endif
