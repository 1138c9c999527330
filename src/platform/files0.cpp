/*
 * Cuts a stream of NUL-ended names through one 64 KiB block, in which at and filled bound the
 * bytes not yet taken; a new read is made only when the two meet. Opening reads the first block,
 * then taking and skipping names move the same position, so either goes on where the other
 * stopped. A read that gives no bytes sets ended, and the stream is not read again until the list
 * is reopened.
 */
#include "platform/files0.h"

#include <cstring>

namespace {

const size_t block_size = 65536;

// Reads the next block; false at the end of the list or at an error.
bool refill(files0_list &list)
{
    // Zeroed before the check of ended, so that after the end at still equals filled and a further
    // call returns false without a read.
    list.at = list.filled = 0;
    if (list.ended) return false;
    long n = read_stream(list.handle, list.block.data(), list.block.size(), list.error);
    if (n <= 0) {
        list.ended = true;
        return false;
    }
    list.filled = static_cast<size_t>(n);
    return true;
}

// Appends the bytes up to the next NUL to name; true when the NUL came.
bool take_until_nul(files0_list &list, std::string &name)
{
    const unsigned char *start = list.block.data() + list.at;
    size_t left = list.filled - list.at;
    const void *nul = std::memchr(start, 0, left);
    size_t len = nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - start) : left;
    // at moves only after the append: if that throws, the bytes are still there for
    // skip_files0_name to pass over.
    name.append(reinterpret_cast<const char *>(start), len);
    list.at += nul ? len + 1 : len;
    return nul != nullptr;
}

} // namespace

files0_list::~files0_list() { close_files0(*this); }

bool open_files0(files0_list &list, const char *file, int &error)
{
    close_files0(list);
    list.error = 0;
    list.ended = false;
    list.at = list.filled = 0;
    bool from_stdin = std::strcmp(file, "-") == 0;
    list.handle = from_stdin ? standard_input() : open_stream(file, error);
    if (list.handle < 0) return false;
    // Set only once the handle is good; after a failed open there is nothing to close.
    list.owned = !from_stdin;
    list.block.resize(block_size);
    // The result is not used, since an empty list also gives false; only error tells a failed
    // read.
    refill(list);
    if (list.error != 0) {
        error = list.error;
        close_files0(list);
        return false;
    }
    return true;
}

bool next_files0_name(files0_list &list, std::string &name)
{
    name.clear();
    if (list.handle < 0) return false;
    for (;;) {
        if (list.at == list.filled && !refill(list)) {
            // A name cut short by a read error is no name.
            return list.error == 0 && !name.empty();
        }
        // Without a NUL the block ran out inside the name, and the next round appends the rest to
        // it.
        if (take_until_nul(list, name) && !name.empty()) return true;
    }
}

void skip_files0_name(files0_list &list)
{
    if (list.handle < 0) return;
    for (;;) {
        if (list.at == list.filled && !refill(list)) return;
        const unsigned char *start = list.block.data() + list.at;
        const void *nul = std::memchr(start, 0, list.filled - list.at);
        if (nul) {
            list.at += static_cast<size_t>(static_cast<const unsigned char *>(nul) - start) + 1;
            return;
        }
        list.at = list.filled;
    }
}

int files0_error(const files0_list &list) { return list.error; }

void close_files0(files0_list &list)
{
    if (list.owned) close_input(list.handle);
    list.handle = -1;
    list.owned = false;
}
