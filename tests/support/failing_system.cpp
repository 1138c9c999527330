// Linked into the test build of quivern in place of the program's own
// system calls (src/platform/system_calls_posix.cpp), so that a test can
// make the opens and reads of a run, and the temporary files' creation,
// writes and reads, fail as a spent descriptor table, a full disk or a bad
// sector would. The environment says which, read at the first call:
//
//   QUIVERN_FAULTS=KIND:N[+][=ERRNO],...
//       the Nth call of that kind fails (numbered from 1 across all
//       threads), or with "+" the Nth and every later one, with errno set
//       to ERRNO (a name: EMFILE, ENFILE, ENOSPC, EIO, EACCES, ENOENT,
//       EROFS, ENOMEM; by default EMFILE for an open, EIO for a read and
//       ENOSPC for a write). The kinds:
//         file_open   a file to scan        file_read   a read of one
//         dir_open    a folder              list_read   a read of the list
//         list_open   the list of files     temp_open   a temporary file made
//         temp_write  a write to one        temp_read   a read back of one
//   QUIVERN_FAULT_COUNT=PATH
//       at exit, "KIND COUNT" on a line for each kind: the calls asked for,
//       failed ones included, so that a test can aim at the first, a middle
//       or the last of them.
//
// A program that links this file may also set the plan itself
// (set_fault_plan, in support/failing_system.h).
//
// A temporary file's stream is one of the C library's cookie streams over
// the real file, so that its failed writes and reads reach the program
// through stdio exactly as those of a real file would.
#include "support/failing_system.h"

#include "platform/system_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum fault_kind {
    file_open, dir_open, list_open, file_read, list_read, temp_open, temp_write, temp_read,
    kind_count
};

const char *const kind_names[kind_count] = {"file_open", "dir_open",  "list_open",
                                            "file_read", "list_read", "temp_open",
                                            "temp_write", "temp_read"};

const int default_errors[kind_count] = {EMFILE, EMFILE, EMFILE, EIO, EIO, EMFILE, ENOSPC, EIO};

struct fault {
    fault_kind kind;
    unsigned long long at;
    bool onward;
    int error;
};

const int most_faults = 16;

struct fault_plan {
    fault faults[most_faults];
    int count = 0;
    const char *count_path = nullptr;
};

struct named_error {
    const char *name;
    int value;
};

const named_error error_names[] = {{"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"ENOSPC", ENOSPC},
                                   {"EIO", EIO},       {"EACCES", EACCES}, {"ENOENT", ENOENT},
                                   {"EROFS", EROFS},   {"ENOMEM", ENOMEM}};

int error_named(const char *name, size_t len)
{
    for (const named_error &e : error_names)
        if (std::strlen(e.name) == len && std::strncmp(e.name, name, len) == 0) return e.value;
    std::fprintf(stderr, "QUIVERN_FAULTS: unknown error %.*s\n", int(len), name);
    std::abort();
}

// One item, "KIND:N[+][=ERRNO]", of the spec.
fault parse_fault(const char *item, size_t len)
{
    const char *colon = static_cast<const char *>(std::memchr(item, ':', len));
    if (!colon) {
        std::fprintf(stderr, "QUIVERN_FAULTS: no ':' in %.*s\n", int(len), item);
        std::abort();
    }
    fault f{kind_count, 0, false, 0};
    for (int k = 0; k < kind_count; ++k)
        if (std::strlen(kind_names[k]) == size_t(colon - item) &&
            std::strncmp(kind_names[k], item, size_t(colon - item)) == 0)
            f.kind = fault_kind(k);
    if (f.kind == kind_count) {
        std::fprintf(stderr, "QUIVERN_FAULTS: unknown kind in %.*s\n", int(len), item);
        std::abort();
    }
    char *end;
    f.at = std::strtoull(colon + 1, &end, 10);
    const char *stop = item + len;
    if (end < stop && *end == '+') {
        f.onward = true;
        ++end;
    }
    f.error = default_errors[f.kind];
    if (end < stop && *end == '=') f.error = error_named(end + 1, size_t(stop - end - 1));
    return f;
}

fault_plan parse_plan(const char *spec)
{
    fault_plan p;
    while (spec && *spec && p.count < most_faults) {
        const char *comma = std::strchr(spec, ',');
        size_t len = comma ? size_t(comma - spec) : std::strlen(spec);
        if (len > 0) p.faults[p.count++] = parse_fault(spec, len);
        spec = comma ? comma + 1 : nullptr;
    }
    return p;
}

std::atomic<unsigned long long> calls[kind_count];

fault_plan &plan_held()
{
    static fault_plan p = [] {
        fault_plan made = parse_plan(std::getenv("QUIVERN_FAULTS"));
        made.count_path = std::getenv("QUIVERN_FAULT_COUNT");
        return made;
    }();
    return p;
}

const fault_plan &plan() { return plan_held(); }

// Numbers this call of its kind; true, with errno set, when it is to fail.
bool fails(fault_kind kind)
{
    unsigned long long n = calls[kind].fetch_add(1, std::memory_order_relaxed) + 1;
    const fault_plan &p = plan();
    for (int i = 0; i < p.count; ++i) {
        const fault &f = p.faults[i];
        if (f.kind == kind && (n == f.at || (f.onward && n >= f.at))) {
            errno = f.error;
            return true;
        }
    }
    return false;
}

// The counts, by system calls alone, when the program ends normally.
struct counts_at_exit {
    ~counts_at_exit()
    {
        const char *path = plan().count_path;
        if (!path) return;
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        for (int k = 0; k < kind_count; ++k) {
            char line[64];
            int len = std::snprintf(line, sizeof line, "%s %llu\n", kind_names[k], calls[k].load());
            if (write(fd, line, size_t(len)) != len) break;
        }
        close(fd);
    }
} counter;

// The stream is unbuffered, as the program wants its temporary files, and
// such a cookie stream reads a byte at a time: the cookie keeps a chunk
// of its own, so that a read is one call of the kind, as it is of a real
// file's stream.
struct temp_cookie {
    int fd;
    size_t at = 0, filled = 0;   // the part of chunk not yet read
    char chunk[32768];
};

// Gives up the chunk's unread part, moving the file back over it.
void drop_chunk(temp_cookie &c)
{
    if (c.filled > c.at) lseek64(c.fd, -off64_t(c.filled - c.at), SEEK_CUR);
    c.at = c.filled = 0;
}

ssize_t temp_stream_read(void *cookie, char *buf, size_t size)
{
    temp_cookie &c = *static_cast<temp_cookie *>(cookie);
    if (c.at == c.filled) {
        if (fails(temp_read)) return -1;
        ssize_t n = read(c.fd, c.chunk, sizeof c.chunk);
        if (n <= 0) return n;
        c.at = 0;
        c.filled = size_t(n);
    }
    size_t n = size < c.filled - c.at ? size : c.filled - c.at;
    std::memcpy(buf, c.chunk + c.at, n);
    c.at += n;
    return ssize_t(n);
}

ssize_t temp_stream_write(void *cookie, const char *buf, size_t size)
{
    temp_cookie &c = *static_cast<temp_cookie *>(cookie);
    drop_chunk(c);
    // A cookie's write tells of an error by writing nothing.
    if (fails(temp_write)) return 0;
    ssize_t n = write(c.fd, buf, size);
    return n < 0 ? 0 : n;
}

int temp_stream_seek(void *cookie, off64_t *offset, int whence)
{
    temp_cookie &c = *static_cast<temp_cookie *>(cookie);
    drop_chunk(c);
    off64_t at = lseek64(c.fd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int temp_stream_close(void *cookie)
{
    temp_cookie *c = static_cast<temp_cookie *>(cookie);
    int result = close(c->fd);
    delete c;
    return result;
}

} // namespace

void set_fault_plan(const char *spec)
{
    fault_plan &p = plan_held();
    const char *count_path = p.count_path;
    p = parse_plan(spec);
    p.count_path = count_path;
    for (std::atomic<unsigned long long> &c : calls) c.store(0);
}

unsigned long long fault_calls(const char *kind)
{
    for (int k = 0; k < kind_count; ++k)
        if (std::strcmp(kind_names[k], kind) == 0) return calls[k].load();
    std::fprintf(stderr, "fault_calls: unknown kind %s\n", kind);
    std::abort();
}

int sys_open_file(int dir, const char *name, int flags)
{
    return fails(file_open) ? -1 : openat(dir, name, flags);
}

int sys_open_dir(int dir, const char *name, int flags)
{
    return fails(dir_open) ? -1 : openat(dir, name, flags);
}

int sys_open_list(const char *path, int flags)
{
    return fails(list_open) ? -1 : open(path, flags);
}

long sys_read_file(int fd, void *buf, size_t len)
{
    return fails(file_read) ? -1 : long(read(fd, buf, len));
}

long sys_read_list(int fd, void *buf, size_t len)
{
    return fails(list_read) ? -1 : long(read(fd, buf, len));
}

int sys_make_temp(char *path_template)
{
    return fails(temp_open) ? -1 : mkstemp(path_template);
}

FILE *sys_temp_stream(int fd)
{
    temp_cookie *cookie = new (std::nothrow) temp_cookie;
    if (!cookie) {
        errno = ENOMEM;   // as fdopen says when it has no storage
        return nullptr;
    }
    cookie->fd = fd;
    FILE *f = fopencookie(cookie, "w+",
                          {temp_stream_read, temp_stream_write, temp_stream_seek,
                           temp_stream_close});
    if (!f) delete cookie;
    return f;
}
