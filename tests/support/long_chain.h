// A chain of directories whose joined path is longer than PATH_MAX, made
// and removed one component at a time (no single call could take the whole
// path), with one file at its bottom.
#ifndef QUIVERN_TESTS_LONG_CHAIN_H
#define QUIVERN_TESTS_LONG_CHAIN_H

#include <string>
#include <vector>

struct long_chain {
    std::string path;                 // from the root, without a last '/'
    std::vector<int> fds;             // [0] the root, then each directory
    std::vector<std::string> names;   // the directories, top first

    // Makes the chain under root and writes data to deep.mid at its bottom;
    // throws when the system refuses.
    long_chain(const std::string &root, const std::string &data);
    ~long_chain();
    long_chain(const long_chain &) = delete;
    long_chain &operator=(const long_chain &) = delete;

    // Removes the file and the chain, bottom first; done by the destructor.
    void remove();
};

#endif
