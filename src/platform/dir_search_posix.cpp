// Directory search on POSIX systems. Every directory is held open by a
// descriptor made for look-ups only, so a name is looked up, a listing
// begun or a file opened relative to it: paths of any length work, and a
// directory that may be searched but not read still finds literal names.
// The matches of a directory are all found, filtered to regular files by
// the types the listing gives (an entry of unknown type, or a symbolic
// link, is looked up), and sorted by the bytes of their names before the
// first is returned, so a run prints the same listing whatever order the
// directory keeps. A file's size is taken where it is opened.
#include "platform/dir_search.h"

#include "platform/descriptors.h"
#include "platform/dir_search_system.h"
#include "platform/parts.h"
#include "platform/system_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A directory held open for the files found in it, and by the level
// that reads it (one use, let go when the search leaves it) and the
// search that keeps its argument's directory (one more).
struct dir_hold {
    int fd;
    std::atomic<long> uses;
    // The directory's identity, taken once: the top directory kept from
    // one argument to the next is then not looked at again for each.
    bool identified = false;
    uint64_t device = 0, inode = 0;
};

namespace {

// Opening for look-ups needs no permission on the directory itself.
#if defined(O_PATH)
const int lookup_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
const int lookup_flags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
const int lookup_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

void close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// Every folder is opened here; one that finds no descriptor left waits
// for one.
int open_dir_at(int dir, const char *name, int flags)
{
    return open_waiting([&] { return sys_open_dir(dir, name, flags); });
}

// A directory part too long for one call is opened one component at a
// time, each relative to the one before.
int open_by_components(const std::string &path)
{
    int fd = open_dir_at(AT_FDCWD, path[0] == '/' ? "/" : ".", lookup_flags);
    std::string component;
    for (size_t at = 0; fd >= 0 && at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) {
            component.assign(path, at, end - at);
            int next = open_dir_at(fd, component.c_str(), lookup_flags);
            close_keeping_errno(fd);
            fd = next;
        }
        at = end + 1;
    }
    return fd;
}

int open_directory(const std::string &dir)
{
    if (dir.empty()) return open_dir_at(AT_FDCWD, ".", lookup_flags);
    int fd = open_dir_at(AT_FDCWD, dir.c_str(), lookup_flags);
    if (fd < 0 && errno == ENAMETOOLONG) fd = open_by_components(dir);
    return fd;
}

bool is_dot_or_dot_dot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Symbolic links to directories are not followed, and hidden
// directories not entered.
bool is_subdir_to_walk(int dir, const struct dirent &entry)
{
    if (entry.d_name[0] == '.') return false;
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dir, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A match that may be a regular file. The listing tells the type of most
// entries; a symbolic link may point to a regular file, and some file
// systems tell no type: those are looked up once the whole directory has
// been read.
void add_candidate(dir_search &s, const struct dirent &entry)
{
    switch (entry.d_type) {
    case DT_REG: add_file(s, entry.d_name); return;
    case DT_LNK: case DT_UNKNOWN: add_file(s, entry.d_name, true); return;
    default: return;   // directories, FIFOs, sockets, devices
    }
}

struct look_up_job {
    dir_search *s;
    int dir;
};

// stat follows symbolic links: FIFOs, devices, directories and broken
// links stay marked, to fall out before the first match is returned,
// never to be opened.
void look_up_types_of(void *arg, size_t begin, size_t end)
{
    const look_up_job &job = *static_cast<const look_up_job *>(arg);
    for (size_t i = begin; i < end; ++i) {
        search_entry &e = job.s->files[i];
        if (!e.look_up) continue;
        struct stat st;
        if (fstatat(job.dir, &job.s->names[e.name], &st, 0) == 0 && S_ISREG(st.st_mode))
            e.look_up = false;
    }
}

// A thread looks up this many entries at least: fewer cost less than
// starting it.
const size_t look_ups_per_thread = 256;

// The entries of unknown type in a large directory (a directory of links,
// or a file system that tells no types) are looked up on several threads,
// each taking its own part; all are done before the search returns the
// first match.
void look_up_types(dir_search &s, int dir)
{
    const size_t count = s.files.size();
    size_t unknown = 0;
    for (const search_entry &e : s.files) unknown += e.look_up ? 1 : 0;
    if (unknown == 0) return;
    look_up_job job{&s, dir};
    run_in_parts(count, parts_for(unknown, look_ups_per_thread, s.settings.threads), look_up_types_of,
                 &job);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!s.files[i].look_up) s.files[kept++] = s.files[i];
    s.files.resize(kept);
}

// Closes the listing however its reading ends.
struct open_listing {
    DIR *d;
    ~open_listing() { if (d) closedir(d); }
};

bool read_entries(dir_search &s, search_level &level, DIR *d, int &error)
{
    int dir = static_cast<int>(level.handle);
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(d);
        if (!entry) {
            error = errno;
            return errno == 0;
        }
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        if (s.settings.recursive && is_subdir_to_walk(dir, *entry)) add_subdir(level, entry->d_name);
        if (s.name_is_pattern && wildcard_match(s.pattern, entry->d_name)) add_candidate(s, *entry);
    }
}

} // namespace

char native_separator() { return '/'; }

bool name_needs_listing(const dir_search &s)
{
    return !s.settings.literal && (s.settings.ignore_case || has_wildcard(s.name_part.c_str()));
}

bool directory_pattern(const char *arg, std::string &pattern)
{
    if (!*arg) return false;   // an empty argument names nothing, not "."
    int fd = open_directory(arg);
    if (fd < 0) return false;
    close(fd);
    pattern.assign(arg);
    if (pattern.back() != '/') pattern.push_back('/');
    pattern.push_back('*');
    return true;
}

namespace {

// The directory open as fd, with its identity, as the level's.
bool take_identity(search_level &level, int fd, int &error)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        return false;
    }
    level.handle = fd;
    level.device = static_cast<uint64_t>(st.st_dev);
    level.inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

// The directory open as fd, when it is still the level's; it is closed
// when it is not.
bool is_same_directory(const search_level &level, int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == level.device &&
        static_cast<uint64_t>(st.st_ino) == level.inode)
        return true;
    close(fd);
    return false;
}

// Goes up from the open directory `from`, one ".." at a time (a path of
// them could be too long for one call).
int open_above(int from, size_t ups)
{
    int fd = from;
    for (size_t i = 0; i < ups; ++i) {
        int up = open_dir_at(fd, "..", lookup_flags);
        if (fd != from) close_keeping_errno(fd);
        if (up < 0) return -1;
        fd = up;
    }
    return fd;
}

bool keep_top(dir_search &s, search_level &top, int &error)
{
    if (!s.kept_top) {
        int fd = open_directory(s.dir);
        if (fd < 0) {
            error = errno;
            return false;
        }
        dir_hold *hold = new (std::nothrow) dir_hold{fd, {1}};
        if (!hold) {
            top.handle = fd;   // not kept: the level closes it
            return true;
        }
        s.kept_top = hold;
        s.kept_length = s.dir.size();
    }
    s.kept_top->uses.fetch_add(1, std::memory_order_relaxed);
    top.handle = s.kept_top->fd;
    top.hold = s.kept_top;
    return true;
}

} // namespace

// The argument's directory is kept, held, for the next argument; the
// level takes a use of the hold as a file found in it would.
bool open_top_level(dir_search &s, search_level &top, int &error)
{
    if (!keep_top(s, top, error)) return false;
    dir_hold *hold = top.hold;
    if (hold && hold->identified) {
        top.device = hold->device;
        top.inode = hold->inode;
        return true;
    }
    if (take_identity(top, static_cast<int>(top.handle), error)) {
        if (hold) {
            // Only the search's thread reads these; the workers that hold
            // the directory use its descriptor alone.
            hold->identified = true;
            hold->device = top.device;
            hold->inode = top.inode;
        }
        return true;
    }
    close_level(top);
    return false;
}

bool open_sub_level(dir_search &, const search_level &parent, const char *name,
                    search_level &child, int &error)
{
    int fd = open_dir_at(static_cast<int>(parent.handle), name, lookup_flags | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (take_identity(child, fd, error)) return true;
    close(fd);
    return false;
}

void leave_level(search_level &level)
{
    close_level(level);
    level.left = true;
}

// The way up is the quickest; should the tree have been moved meanwhile,
// the directory is looked for by its path instead. A directory found at
// neither is gone.
bool return_to_level(dir_search &s, const search_level &from, size_t ups,
                     search_level &ancestor, int &error)
{
    int fd = open_above(static_cast<int>(from.handle), ups);
    if (fd >= 0 && is_same_directory(ancestor, fd)) {
        ancestor.handle = fd;
        return true;
    }
    fd = open_directory(s.dir.substr(0, ancestor.dir_length));
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (!is_same_directory(ancestor, fd)) {
        error = ENOENT;
        return false;
    }
    ancestor.handle = fd;
    return true;
}

bool list_level(dir_search &s, search_level &level, int &error)
{
    int fd = open_dir_at(static_cast<int>(level.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    open_listing listing{fdopendir(fd)};
    if (!listing.d) {
        error = errno;
        close(fd);
        return false;
    }
    if (!read_entries(s, level, listing.d, error)) {
        s.names.clear();
        s.files.clear();
        level.subdir_names.clear();
        level.subdirs.clear();
        return false;
    }
    look_up_types(s, static_cast<int>(level.handle));
    // A literal name is matched in every directory of a recursive search
    // by looking it up, as a single one is.
    int ignored;
    if (!s.name_is_pattern) look_up_name(s, level, ignored);
    sort_files(s);
    sort_subdirs(level);
    return true;
}

namespace {

// stat follows symbolic links. An empty name part names the directory
// itself, if the argument has one.
int stat_name(const dir_search &s, int dir, struct stat &st)
{
    if (!s.name_part.empty()) return fstatat(dir, s.name_part.c_str(), &st, 0);
    if (!s.dir.empty()) return fstat(dir, &st);
    errno = ENOENT;
    return -1;
}

} // namespace

search_outcome look_up_name(dir_search &s, search_level &level, int &error)
{
    struct stat st;
    if (stat_name(s, static_cast<int>(level.handle), st) != 0) {
        error = errno;
        return search_outcome::system_error;
    }
    if (S_ISDIR(st.st_mode)) return search_outcome::is_directory;
    if (!S_ISREG(st.st_mode)) return search_outcome::not_regular;
    add_file(s, s.name_part.c_str());
    return search_outcome::matched;
}

// Opening the name tells what it names: no look-up is made for it here.
// An empty name part names the directory itself, which is looked at now.
search_outcome take_literal_name(dir_search &s, search_level &top, int &error)
{
    if (s.name_part.empty()) return look_up_name(s, top, error);
    add_file(s, s.name_part.c_str());
    s.literal = true;
    return search_outcome::matched;
}

// Once a file of the level is held, the hold owns its descriptor.
void close_level(search_level &level)
{
    if (level.hold)
        release_dir(level.hold);
    else if (level.handle >= 0)
        close(static_cast<int>(level.handle));
    level.hold = nullptr;
    level.handle = -1;
}

dir_hold *hold_item_dir(dir_search &s, const search_item &item)
{
    if (s.depth == 0 || item.dir_error) return nullptr;
    search_level &level = s.levels[s.depth - 1];
    if (!level.hold) level.hold = new dir_hold{static_cast<int>(level.handle), {1}};
    level.hold->uses.fetch_add(1, std::memory_order_relaxed);
    return level.hold;
}

opened_input open_found(const dir_hold *dir, const char *name, const char *path)
{
    return dir ? open_to_scan_at(dir->fd, name) : open_to_scan(path);
}

// The last to let go may be any thread: acquire and release make every
// open through the hold come before the close.
void release_dir(dir_hold *dir)
{
    if (!dir || dir->uses.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    close(dir->fd);
    delete dir;
}

void split_argument(const char *arg, std::string &drive, std::string &dir)
{
    drive.clear();
    const char *slash = std::strrchr(arg, '/');
    if (slash)
        dir.assign(arg, static_cast<size_t>(slash - arg) + 1);
    else
        dir.clear();
}
