#include "platform/file_input.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

input_handle open_input_at(long dir, const char *name)
{
    // O_NONBLOCK: should the entry have been replaced by a FIFO since the
    // search, the open must not wait for a writer.
    int fd = openat(static_cast<int>(dir), name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

input_handle open_input(const char *path) { return open_input_at(AT_FDCWD, path); }

size_t read_input(input_handle h, unsigned char *buf, size_t len)
{
    size_t got = 0;
    while (got < len) {
        ssize_t n = read(static_cast<int>(h), buf + got, len - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;   // end of file or a read error: deliver what came
        }
    }
    return got;
}

void close_input(input_handle h)
{
    if (h >= 0) close(static_cast<int>(h));
}

input_handle open_stream(const char *path, int &error)
{
    // A FIFO is waited on here: the list may well come from one.
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) error = errno;
    return fd;
}

input_handle standard_input() { return STDIN_FILENO; }

long read_stream(input_handle h, unsigned char *buf, size_t len, int &error)
{
    for (;;) {
        ssize_t n = read(static_cast<int>(h), buf, len);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}
