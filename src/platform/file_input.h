// Plain sequential file input: open by path, read blocks in order, close.
#ifndef QUIVERN_PLATFORM_FILE_INPUT_H
#define QUIVERN_PLATFORM_FILE_INPUT_H

#include <cstddef>

// A handle of an open input file; -1 when none is open.
typedef long input_handle;

input_handle open_input(const char *path);

// Reads up to len bytes into buf, retrying until len bytes came, the file
// ended or an error occurred. Returns the number of bytes delivered.
size_t read_input(input_handle h, unsigned char *buf, size_t len);

void close_input(input_handle h);

#endif
