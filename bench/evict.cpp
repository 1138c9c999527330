// Drops files from the page cache, so the next read of them goes to the
// disk, without privileges:
//   evict FILE...        write back and drop each file's cached pages
//   evict -c FILE...     drop nothing; print how many of the files' pages
//                        are in the page cache, as "resident/total pages"
// Each file is synced first (a page still to be written back cannot be
// dropped), then given up with posix_fadvise(POSIX_FADV_DONTNEED). Exits 2
// where the system has no such advice, 1 if a file could not be opened.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Counts the resident pages of an open file into resident and total.
bool count_pages(int fd, unsigned long long &resident, unsigned long long &total)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (st.st_size == 0) return true;
    size_t size = static_cast<size_t>(st.st_size);
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t pages = (size + page - 1) / page;
    void *map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return false;
#if defined(__linux__)
    std::vector<unsigned char> in_core(pages);
#else
    std::vector<char> in_core(pages);
#endif
    bool ok = mincore(map, size, in_core.data()) == 0;
    munmap(map, size);
    if (!ok) return false;
    total += pages;
    for (size_t i = 0; i < pages; ++i) resident += in_core[i] & 1;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    bool check = argc > 1 && std::strcmp(argv[1], "-c") == 0;
    if (check) first = 2;
    if (first >= argc) {
        std::fprintf(stderr, "usage: evict [-c] FILE...\n");
        return 1;
    }
#if !defined(POSIX_FADV_DONTNEED)
    if (!check) {
        std::fprintf(stderr, "evict: this system cannot drop a file from the page cache\n");
        return 2;
    }
#endif
    int status = 0;
    unsigned long long resident = 0, total = 0;
    for (int i = first; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "evict: %s: %s\n", argv[i], std::strerror(errno));
            status = 1;
            continue;
        }
        if (check) {
            if (!count_pages(fd, resident, total)) {
                std::fprintf(stderr, "evict: %s: %s\n", argv[i], std::strerror(errno));
                status = 1;
            }
        } else {
#if defined(POSIX_FADV_DONTNEED)
            fdatasync(fd);
            int e = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            if (e != 0) {
                std::fprintf(stderr, "evict: %s: %s\n", argv[i], std::strerror(e));
                status = 1;
            }
#endif
        }
        close(fd);
    }
    if (check) std::printf("%llu/%llu pages\n", resident, total);
    return status;
}
