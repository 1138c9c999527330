// Plain sequential file input: open by path, read blocks in order, close.
#ifndef QUIVERN_PLATFORM_FILE_INPUT_H
#define QUIVERN_PLATFORM_FILE_INPUT_H

#include <cstddef>

// A handle of an open input file; -1 when none is open.
typedef long input_handle;

// Opens a regular file to scan, without waiting should the path name a
// FIFO; anything else is refused (-1).
input_handle open_input(const char *path);

#ifndef _WIN32
// The same for a name in the directory open as dir (a descriptor, or
// AT_FDCWD), so that a path longer than the system takes in one call opens.
input_handle open_input_at(long dir, const char *name);
#endif

// Reads up to len bytes into buf, retrying until len bytes came, the file
// ended or an error occurred. Returns the number of bytes delivered.
size_t read_input(input_handle h, unsigned char *buf, size_t len);

void close_input(input_handle h);

// A list of names to read as a stream: any file that can be read (a pipe
// too), opened in binary mode; -1 with error set when it cannot be opened.
input_handle open_stream(const char *path, int &error);

// Standard input as such a stream, in binary mode.
input_handle standard_input();

// One read of what the stream has, up to len bytes: the count, 0 at the
// end, -1 with error set on a read error.
long read_stream(input_handle h, unsigned char *buf, size_t len, int &error);

#endif
