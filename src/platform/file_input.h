// Plain sequential file input: open by path, read blocks in order, close.
#ifndef QUIVERN_PLATFORM_FILE_INPUT_H
#define QUIVERN_PLATFORM_FILE_INPUT_H

#include <cstddef>
#include <cstdint>

// A handle of an open input file; -1 when none is open.
typedef long input_handle;

// Opens a regular file to scan, without waiting should the path name a
// FIFO; anything else is refused (-1).
input_handle open_input(const char *path);

// What a name names, as opening it found out.
enum class entry_type {
    regular,     // a regular file (a symbolic link counts as what it points to)
    directory,
    other,       // a FIFO, socket or device
    none,        // nothing: the look-up after a failed open failed too
};

// A file opened to scan, and what the open found out: the one look-up of
// its size that a file costs.
struct opened_input {
    input_handle handle = -1;   // open when it is a regular file that could be opened
    // The size of the open file; when it could not be opened, the size the
    // system then reports for the name, or 0 when it reports none.
    uint64_t size = 0;
    entry_type type = entry_type::none;
    // Why a regular file could not be opened, or why the name could not
    // be looked up (type none); 0 otherwise.
    int error = 0;
};

// Opens path as open_input does, and tells what it found.
opened_input open_to_scan(const char *path);

#ifndef _WIN32
// The same for a name in the directory open as dir (a descriptor, or
// AT_FDCWD), so that a path longer than the system takes in one call opens.
opened_input open_to_scan_at(long dir, const char *name);
#endif

// Reads up to len bytes into buf, retrying until len bytes came, the file
// ended or an error occurred. Returns the number of bytes delivered; when
// a read failed (not the end of the file), *error, if given, is set to its
// errno.
size_t read_input(input_handle h, unsigned char *buf, size_t len, int *error = nullptr);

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
