// Directory search on Windows: the system's own search, as DOS had it. The
// system matches the wildcards, case-insensitively by its own rules, and
// returns the matches in its own order, each with its size. Names cross
// this layer in UTF-8 and go to the system in UTF-16.
#include "platform/dir_search.h"
#include "platform/wide_text.h"
#include "platform/wildcard.h"

#include <cstring>
#include <windows.h>

namespace {

HANDLE search = INVALID_HANDLE_VALUE;

// Only normal files are returned, as the DOS search with attribute 0 did:
// read-only and archived files are, directories, hidden and system files
// and devices are not.
bool is_normal_file(const WIN32_FIND_DATAW &data)
{
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (data.dwFileAttributes & skipped) == 0;
}

void end_search()
{
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    search = INVALID_HANDLE_VALUE;
}

// Takes the current entry of the search, or the next normal file after it.
bool take_match(WIN32_FIND_DATAW &data, dir_match &match)
{
    while (!is_normal_file(data)) {
        if (!FindNextFileW(search, &data)) {
            end_search();
            return false;
        }
    }
    match.name = utf8_text(data.cFileName);
    match.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// A literal name may be a device (NUL, CON, COM1, and the same with any
// extension, in any directory), which the search reports like a file;
// wildcards never match one. Such a name is no normal file.
bool names_device(const char *name)
{
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    size_t len = std::strcspn(name, ".");
    while (len > 0 && name[len - 1] == ' ') --len;
    std::string base(name, len);
    for (char &c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char *d : devices)
        if (base == d) return true;
    // COM1 to COM9 and LPT1 to LPT9.
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

} // namespace

void split_argument(const char *arg, std::string &drive, std::string &dir)
{
    drive.clear();
    if (arg[0] != '\0' && arg[1] == ':') drive.assign(arg, 2);
    const char *rest = arg + drive.size();
    const char *last = nullptr;
    for (const char *p = rest; *p; ++p)
        if (is_separator(*p)) last = p;
    if (last)
        dir.assign(rest, static_cast<size_t>(last - rest) + 1);
    else
        dir.clear();
}

bool find_first_match(const char *arg, dir_match &match)
{
    end_search();
    std::wstring pattern = wide_path(arg);
    std::string drive, dir;
    split_argument(arg, drive, dir);
    const char *name = arg + drive.size() + dir.size();
    if (!has_wildcard(name) && names_device(name)) return false;
    WIN32_FIND_DATAW data;
    search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    return take_match(data, match);
}

bool find_next_match(dir_match &match)
{
    if (search == INVALID_HANDLE_VALUE) return false;
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(search, &data)) {
        end_search();
        return false;
    }
    return take_match(data, match);
}
