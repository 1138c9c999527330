// File input on Windows: the C library's descriptors in binary mode, so the
// bytes arrive as stored, with no translation of line ends or of the DOS
// end-of-file character. The path is UTF-8 and opened by its wide form.
#include "platform/file_input.h"
#include "platform/wide_text.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// A path may name a device (CON, NUL, a pipe) rather than a file on disk;
// only a disk file is read, as a device could wait for input forever.
bool is_disk_file(int fd)
{
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

} // namespace

namespace {

// A name that could not be opened is looked up for what it names and its
// size.
void look_up_unopened(const char *path, int open_error, opened_input &in)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data)) {
        in.type = entry_type::none;
        in.error = open_error;
        return;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        in.type = entry_type::directory;
        return;
    }
    in.type = entry_type::regular;
    in.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    in.error = open_error;
}

} // namespace

opened_input open_to_scan(const char *path)
{
    opened_input in;
    int fd = -1;
    errno_t e = _wsopen_s(&fd, wide_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                          _SH_DENYNO, _S_IREAD);
    if (e != 0) {
        look_up_unopened(path, e, in);
        return in;
    }
    if (!is_disk_file(fd)) {
        in.type = entry_type::other;
        _close(fd);
        return in;
    }
    in.type = entry_type::regular;
    __int64 size = _filelengthi64(fd);
    if (size < 0) {
        in.error = errno;
        _close(fd);
        return in;
    }
    in.size = static_cast<uint64_t>(size);
    in.handle = fd;
    return in;
}

input_handle open_input(const char *path) { return open_to_scan(path).handle; }

size_t read_input(input_handle h, unsigned char *buf, size_t len, int *error)
{
    size_t got = 0;
    while (got < len) {
        size_t want = len - got;
        if (want > 0x40000000u) want = 0x40000000u;
        int n = _read(static_cast<int>(h), buf + got, static_cast<unsigned>(want));
        if (n <= 0) {
            // The end of the file or a read error: deliver what came, and
            // say which it was.
            if (n < 0 && error) *error = errno;
            break;
        }
        got += static_cast<size_t>(n);
    }
    return got;
}

void close_input(input_handle h)
{
    if (h >= 0) _close(static_cast<int>(h));
}

input_handle open_stream(const char *path, int &error)
{
    int fd = -1;
    errno_t e = _wsopen_s(&fd, wide_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                          _SH_DENYNO, _S_IREAD);
    if (e != 0) {
        error = e;
        return -1;
    }
    return fd;
}

input_handle standard_input()
{
    _setmode(0, _O_BINARY);   // NUL bytes and line ends arrive as written
    return 0;
}

long read_stream(input_handle h, unsigned char *buf, size_t len, int &error)
{
    unsigned want = len > 0x40000000u ? 0x40000000u : static_cast<unsigned>(len);
    int n = _read(static_cast<int>(h), buf, want);
    if (n < 0) {
        error = errno;
        return -1;
    }
    return n;
}
