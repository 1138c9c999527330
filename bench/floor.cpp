// The floor of a cataloguer: one thread walks a tree (every directory
// below the given ones, hidden ones included, symbolic links not
// followed) and opens, reads and closes every regular file it finds,
// nothing else: no sorting, no size looked up, no output per file. What
// any program that reads every file must do at least; bench/run.sh times
// quivern against it.
//
//   floor DIR...     prints "FILES files, BYTES bytes" at the end
//
// A file is read in blocks until a read delivers less than it asked, the
// end of a regular file, so a small file costs one read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct totals {
    unsigned long long files = 0;
    unsigned long long bytes = 0;
    int errors = 0;
};

unsigned char block[1 << 16];

void read_file(int dir, const char *name, totals &t)
{
    int fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ++t.errors;
        return;
    }
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ++t.errors;
        if (n <= 0) break;
        t.bytes += static_cast<unsigned long long>(n);
        if (static_cast<size_t>(n) < sizeof block) break;
    }
    close(fd);
    ++t.files;
}

bool is_directory(int dir, const struct dirent &e)
{
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dir, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular(int dir, const struct dirent &e)
{
    if (e.d_type == DT_REG) return true;
    if (e.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dir, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Reads the files of the directory open as fd (which it closes), then
// walks its subdirectories.
void walk(int fd, totals &t)
{
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        ++t.errors;
        return;
    }
    std::vector<std::string> subdirs;
    while (struct dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (is_directory(fd, *e))
            subdirs.emplace_back(e->d_name);
        else if (is_regular(fd, *e))
            read_file(fd, e->d_name, t);
    }
    for (const std::string &sub : subdirs) {
        int child = openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (child < 0)
            ++t.errors;
        else
            walk(child, t);
    }
    closedir(d);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor DIR...\n");
        return 1;
    }
    totals t;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "floor: %s: %s\n", argv[i], std::strerror(errno));
            return 1;
        }
        walk(fd, t);
    }
    std::printf("%llu files, %llu bytes\n", t.files, t.bytes);
    if (t.errors) std::fprintf(stderr, "floor: %d files or folders could not be read\n", t.errors);
    return t.errors ? 1 : 0;
}
