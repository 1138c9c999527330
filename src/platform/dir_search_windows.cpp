// Directory search on Windows: the system's own search, as DOS had it. The
// system matches the wildcards, case-insensitively by its own rules, and
// returns the matches in its own order; a directory's matches are all
// taken before the first is returned, and a file's size is taken from the
// open file.
// A recursive search lists each directory a second time for the
// subdirectories to walk. Names cross this layer in UTF-8 and go to the
// system in UTF-16; paths are joined and handed over whole, the wide form
// taking care of their length.
#include "platform/dir_search.h"

#include "platform/dir_search_system.h"
#include "platform/wide_text.h"

#include <cerrno>
#include <cstring>
#include <windows.h>

namespace {

const DWORD hidden_or_system = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Only normal files are returned, as the DOS search with attribute 0 did:
// read-only and archived files are, directories, hidden and system files
// and devices are not.
bool is_normal_file(const WIN32_FIND_DATAW &data)
{
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | hidden_or_system | FILE_ATTRIBUTE_DEVICE;
    return (data.dwFileAttributes & skipped) == 0;
}

// Hidden and system folders are not entered, nor links and junctions to
// folders elsewhere (reparse points), nor names that begin with '.'.
bool is_subdir_to_walk(const WIN32_FIND_DATAW &data)
{
    const DWORD skipped = hidden_or_system | FILE_ATTRIBUTE_REPARSE_POINT;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (data.dwFileAttributes & skipped) == 0 && data.cFileName[0] != L'.';
}

// The errno that says what the system's error code says, for the messages
// the program writes with strerror.
int errno_of(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

// Runs the system's search of a path, handing every entry to take. True
// when the directory was read, also when nothing in it matched.
template <class Take>
bool find_all(const std::string &path, int &error, Take take)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(wide_path(path).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;
        error = errno_of(code);
        return false;
    }
    do
        take(data);
    while (FindNextFileW(h, &data));
    DWORD code = GetLastError();
    FindClose(h);
    if (code == ERROR_NO_MORE_FILES) return true;
    error = errno_of(code);
    return false;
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

// The characters that the system's search takes for wildcards; no name on
// disk holds one, so a literal name with one names nothing.
bool has_system_wildcard(const std::string &name)
{
    return name.find_first_of("*?<>\"") != std::string::npos;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The directory part itself names a directory, or the system's reason why
// it does not.
search_outcome look_up_dir(const dir_search &s, int &error)
{
    DWORD attributes = GetFileAttributesW(wide_path(s.dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = errno_of(GetLastError());
        return search_outcome::system_error;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return search_outcome::is_directory;
    error = ENOTDIR;
    return search_outcome::system_error;
}

// What the system's search found under a literal name.
search_outcome outcome_of_entry(dir_search &s, const WIN32_FIND_DATAW &data, int &error)
{
    if (data.dwFileAttributes & hidden_or_system) {
        error = ENOENT;   // the search does not see them
        return search_outcome::system_error;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return search_outcome::is_directory;
    if (!is_normal_file(data)) return search_outcome::not_regular;
    add_file(s, utf8_text(data.cFileName).c_str());
    return search_outcome::matched;
}

} // namespace

char native_separator() { return '\\'; }

bool name_needs_listing(const dir_search &s)
{
    return !s.settings.literal && has_wildcard(s.name_part.c_str());
}

// The system's search needs nothing open between its calls.
// A drive alone ("D:") names its current directory, which a separator
// would turn into its root. A directory the system marks hidden is still
// searched when it is named: a drive's root often is.
bool directory_pattern(const char *arg, std::string &pattern)
{
    if (!*arg) return false;
    DWORD attributes = GetFileAttributesW(wide_path(arg).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    pattern.assign(arg);
    const bool drive_alone = pattern.size() == 2 && pattern[1] == ':';
    if (!is_separator(pattern.back()) && !drive_alone) {
        size_t last = pattern.find_last_of("\\/");
        pattern.push_back(last == std::string::npos ? '\\' : pattern[last]);
    }
    pattern.push_back('*');
    return true;
}

bool open_top_level(dir_search &, search_level &, int &) { return true; }

bool open_sub_level(dir_search &, const search_level &, const char *, search_level &, int &)
{
    return true;
}

void close_level(search_level &) {}

// Directories are searched by their paths: none is held open.
void leave_level(search_level &) {}

bool return_to_level(dir_search &, const search_level &, size_t, search_level &, int &)
{
    return true;
}

bool list_level(dir_search &s, search_level &level, int &error)
{
    // The system matches literal names and patterns alike.
    bool read = true;
    if (s.name_is_pattern || !has_system_wildcard(s.name_part)) {
        s.path = s.dir + s.name_part;
        read = find_all(s.path, error, [&s](const WIN32_FIND_DATAW &data) {
            if (is_normal_file(data)) add_file(s, utf8_text(data.cFileName).c_str());
        });
    }
    if (read && s.settings.recursive) {
        s.path = s.dir + "*";
        read = find_all(s.path, error, [&level](const WIN32_FIND_DATAW &data) {
            if (is_subdir_to_walk(data)) add_subdir(level, utf8_text(data.cFileName).c_str());
        });
        sort_subdirs(level);
    }
    if (!read) {
        s.names.clear();
        s.files.clear();
        level.subdir_names.clear();
        level.subdirs.clear();
    }
    return read;
}

search_outcome look_up_name(dir_search &s, search_level &, int &error)
{
    if (s.name_part.empty()) {
        if (!s.dir.empty()) return look_up_dir(s, error);
        error = ENOENT;
        return search_outcome::system_error;
    }
    if (names_device(s.name_part.c_str())) return search_outcome::not_regular;
    if (has_system_wildcard(s.name_part)) {
        error = ENOENT;
        return search_outcome::system_error;
    }
    s.path = s.dir + s.name_part;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(wide_path(s.path).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        error = errno_of(GetLastError());
        return search_outcome::system_error;
    }
    FindClose(h);
    return outcome_of_entry(s, data, error);
}

// The system's search looks a literal name up as it lists a pattern.
search_outcome take_literal_name(dir_search &s, search_level &top, int &error)
{
    return look_up_name(s, top, error);
}

// Files open by their paths: no directory is held.
dir_hold *hold_item_dir(dir_search &, const search_item &) { return nullptr; }

opened_input open_found(const dir_hold *, const char *, const char *path)
{
    return open_to_scan(path);
}

void release_dir(dir_hold *) {}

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
