// Directory search on POSIX systems. The matches of one argument are all
// found, filtered to regular files, sized and sorted before the first is
// returned, so a run prints the same listing whatever order the directory
// keeps, and the sizes are those of the moment the search began.
#include "platform/dir_search.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

struct found_entry {
    size_t name_offset;   // into found_names
    uint64_t size;
};

std::vector<char> found_names;      // the names, each NUL-terminated
std::vector<found_entry> found;
size_t next_found;

void add_found(const char *name, const struct stat &st)
{
    found_entry e;
    e.name_offset = found_names.size();
    e.size = static_cast<uint64_t>(st.st_size);
    found_names.insert(found_names.end(), name, name + std::strlen(name) + 1);
    found.push_back(e);
}

// A name without wildcards names one entry: no listing is needed.
void find_literal(const std::string &dir, const char *name)
{
    std::string path = dir + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        add_found(name, st);
}

void find_pattern(const std::string &dir, const char *pattern)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    int fd = dirfd(d);
    while (struct dirent *ent = readdir(d)) {
        if (!wildcard_match(pattern, ent->d_name)) continue;
        // stat follows symbolic links; FIFOs, devices, directories and
        // broken links fall out here and are never opened.
        struct stat st;
        if (fstatat(fd, ent->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            add_found(ent->d_name, st);
    }
    closedir(d);
    const char *base = found_names.data();
    std::sort(found.begin(), found.end(),
              [base](const found_entry &a, const found_entry &b) {
                  return std::strcmp(base + a.name_offset,
                                     base + b.name_offset) < 0;
              });
}

} // namespace

void split_argument(const char *arg, std::string &drive, std::string &dir)
{
    drive.clear();
    const char *slash = std::strrchr(arg, '/');
    if (slash)
        dir.assign(arg, static_cast<size_t>(slash - arg) + 1);
    else
        dir.clear();
}

bool find_first_match(const char *arg, dir_match &match)
{
    std::string drive, dir;
    split_argument(arg, drive, dir);
    const char *name = arg + dir.size();
    found_names.clear();
    found.clear();
    next_found = 0;
    if (has_wildcard(name))
        find_pattern(dir, name);
    else
        find_literal(dir, name);
    return find_next_match(match);
}

bool find_next_match(dir_match &match)
{
    if (next_found >= found.size()) return false;
    const found_entry &e = found[next_found++];
    match.name.assign(found_names.data() + e.name_offset);
    match.size = e.size;
    return true;
}
