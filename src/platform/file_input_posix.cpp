#include "platform/file_input.h"

#include "platform/descriptors.h"
#include "platform/system_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

entry_type type_of(const struct stat &st)
{
    if (S_ISREG(st.st_mode)) return entry_type::regular;
    if (S_ISDIR(st.st_mode)) return entry_type::directory;
    return entry_type::other;
}

// A name that could not be opened is looked up (following symbolic
// links) for what it names and its size.
void look_up_unopened(int dir, const char *name, int open_error, opened_input &in)
{
    struct stat st;
    if (fstatat(dir, name, &st, 0) != 0) {
        in.type = entry_type::none;
        in.error = errno;
        return;
    }
    in.type = type_of(st);
    in.size = static_cast<uint64_t>(st.st_size);
    in.error = in.type == entry_type::regular ? open_error : 0;
}

} // namespace

opened_input open_to_scan_at(long dir, const char *name)
{
    opened_input in;
    // O_NONBLOCK: should the entry be (or have been replaced by) a FIFO,
    // the open must not wait for a writer; O_NOCTTY: a terminal named
    // here does not become the program's.
    int fd = open_waiting([&] {
        return sys_open_file(static_cast<int>(dir), name,
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    });
    if (fd < 0) {
        look_up_unopened(static_cast<int>(dir), name, errno, in);
        return in;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        in.type = entry_type::regular;
        in.error = errno;
        close(fd);
        return in;
    }
    in.type = type_of(st);
    in.size = static_cast<uint64_t>(st.st_size);
    if (in.type == entry_type::regular)
        in.handle = fd;
    else
        close(fd);
    return in;
}

opened_input open_to_scan(const char *path) { return open_to_scan_at(AT_FDCWD, path); }

input_handle open_input(const char *path) { return open_to_scan(path).handle; }

size_t read_input(input_handle h, unsigned char *buf, size_t len, int *error)
{
    size_t got = 0;
    while (got < len) {
        long n = sys_read_file(static_cast<int>(h), buf + got, len - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The end of the file or a read error: deliver what came, and
            // say which it was.
            if (n < 0 && error) *error = errno;
            break;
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
    int fd = open_waiting([&] {
        int opened;
        do
            opened = sys_open_list(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (opened < 0 && errno == EINTR);
        return opened;
    });
    if (fd < 0) error = errno;
    return fd;
}

input_handle standard_input() { return STDIN_FILENO; }

long read_stream(input_handle h, unsigned char *buf, size_t len, int &error)
{
    for (;;) {
        long n = sys_read_list(static_cast<int>(h), buf, len);
        if (n >= 0) return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}
