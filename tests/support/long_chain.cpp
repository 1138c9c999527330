/*
 * Builds a directory chain through descriptors, each step relative to the directory above, and
 * takes it down the same way. fds holds one entry more than names: names[i] lies in fds[i] and is
 * open as fds[i + 1].
 */
#include "support/long_chain.h"

#include <climits>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

long_chain::long_chain(const std::string &root, const std::string &data)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw std::runtime_error("open " + root);
    for (int i = 0; path.size() <= PATH_MAX + 200; ++i) {
        std::string name = std::string(200, 'd') + std::to_string(i);
        if (mkdirat(fd, name.c_str(), 0755) != 0) break;
        fds.push_back(fd);
        names.push_back(name);
        fd = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        path += (path.empty() ? "" : "/") + name;
    }
    // After a failed openat this is -1, which keeps that count and makes creating the file fail.
    fds.push_back(fd);
    int file = openat(fd, "deep.mid", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = file >= 0 && write(file, data.data(), data.size()) == ssize_t(data.size());
    if (file >= 0) close(file);
    if (!written || path.size() <= PATH_MAX) {
        // The destructor does not run when the constructor throws.
        remove();
        throw std::runtime_error("a chain longer than PATH_MAX");
    }
}

long_chain::~long_chain() { remove(); }

void long_chain::remove()
{
    // An emptied fds makes a second call do nothing.
    if (fds.empty()) return;
    unlinkat(fds.back(), "deep.mid", 0);
    for (size_t i = names.size(); i-- > 0;) {
        close(fds[i + 1]);
        unlinkat(fds[i], names[i].c_str(), AT_REMOVEDIR);
    }
    close(fds[0]);
    fds.clear();
}
