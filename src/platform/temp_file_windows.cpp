// Temporary files on Windows: a name that GetTempFileName makes unique in
// the system's temporary folder, opened again to be deleted when it is
// closed, as a descriptor of the C library in binary mode.
#include "platform/temp_file.h"
#include "platform/wide_text.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <windows.h>

std::string temp_folder()
{
    wchar_t dir[MAX_PATH + 2];
    DWORD len = GetTempPathW(MAX_PATH + 2, dir);
    // When the buffer is too small the call returns the size needed and no path, so a large result
    // counts as a failure, like 0.
    if (len == 0 || len > MAX_PATH + 1) return ".";
    return utf8_text(dir);
}

namespace {

// Turns a system error into the errno that callers expect; a code not listed becomes EIO.
int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

} // namespace

FILE *open_temp_file(const char *folder, int &error)
{
    wchar_t name[MAX_PATH + 1];
    try {
        std::wstring dir = wide_path(folder);
        // With 0 as its number the call picks a free name and creates the file empty, hence
        // OPEN_EXISTING below.
        if (GetTempFileNameW(dir.c_str(), L"qvn", 0, name) == 0) {
            error = errno_of(GetLastError());
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        error = ENOMEM;
        return nullptr;
    }
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = errno_of(GetLastError());
        // Without a handle, delete-on-close cannot remove the file already created. The error is
        // read before this call can replace it.
        DeleteFileW(name);
        return nullptr;
    }
    // On success the descriptor owns h, and closing it closes the handle too; CloseHandle belongs
    // only to the failure below.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        error = EMFILE;
        CloseHandle(h);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "w+b");
    if (!file) {
        // Keeps a null result from coming with an error of 0.
        error = errno ? errno : EMFILE;
        _close(fd);
    }
    return file;
}
