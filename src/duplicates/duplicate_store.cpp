/*
 * Keeps a key and a copied path for each file, then groups the files by sorting one deque twice.
 * sort_duplicates brings equal keys together, marks each entry with its set and sorts again by
 * set; next_duplicate_set then reads the sets off as runs. Keeping another file clears the sorted
 * flag, and no set is given until the store is sorted again.
 */
#include "duplicates/duplicate_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Paths are copied into blocks of this size; a longer one gets a block of
// its own.
constexpr size_t path_block = 65536;
// The greatest value, so that set_order puts files without a partner last. keep_duplicate lets no
// arrival reach it.
constexpr uint32_t no_set = UINT32_MAX;

char *new_block(size_t size)
{
    return new (std::nothrow) char[size];
}

// Room for len bytes of path, or nullptr.
char *path_room(duplicate_store &store, size_t len)
{
    if (len <= store.block_left) {
        char *room = store.block_next;
        store.block_next += len;
        store.block_left -= len;
        return room;
    }
    // A path over 16384 bytes gets a block of just its size; a shorter one that does not fit
    // starts a new shared block and leaves less than that unused in the old.
    size_t size = len > path_block / 4 ? len : path_block;
    char *block = new_block(size);
    if (!block) return nullptr;
    try {
        store.blocks.emplace_back(block);
    } catch (const std::bad_alloc &) {
        // The vector does not own the block when its growth fails, so it is freed by hand.
        delete[] block;
        return nullptr;
    }
    if (size == path_block) {
        store.block_next = block + len;
        store.block_left = size - len;
    }
    return block;
}

bool same_key(const duplicate_key &a, const duplicate_key &b)
{
    return a.high == b.high && a.low == b.low;
}

// Arrival settles equal keys, as std::sort is not stable; the first file met then leads its run
// and can name the set.
bool key_order(const duplicate_entry &a, const duplicate_entry &b)
{
    if (a.key.high != b.key.high) return a.key.high < b.key.high;
    if (a.key.low != b.key.low) return a.key.low < b.key.low;
    return a.arrival < b.arrival;
}

bool set_order(const duplicate_entry &a, const duplicate_entry &b)
{
    if (a.set != b.set) return a.set < b.set;
    return a.arrival < b.arrival;
}

bool make_entries(duplicate_store &store)
{
    if (store.entries) return true;
    try {
        store.entries.emplace();
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace

bool keep_duplicate(duplicate_store &store, duplicate_key key, const char *path, size_t len)
{
    if (!make_entries(store)) return false;
    auto &entries = *store.entries;
    if (entries.size() >= no_set || len > UINT32_MAX) return false;
    // The path's room is taken first: should the entry then fail, the room
    // stays unused, which costs no more than the path would have.
    char *room = len ? path_room(store, len) : store.block_next;
    if (len && !room) return false;
    if (len) std::memcpy(room, path, len);
    try {
        entries.push_back({key, room, static_cast<uint32_t>(len),
                           static_cast<uint32_t>(entries.size()), no_set});
    } catch (const std::bad_alloc &) {
        return false;
    }
    store.sorted = false;
    return true;
}

void sort_duplicates(duplicate_store &store)
{
    store.sorted = true;
    if (!store.entries) return;
    auto &e = *store.entries;
    std::sort(e.begin(), e.end(), key_order);
    for (size_t i = 0; i < e.size();) {
        size_t end = i + 1;
        while (end < e.size() && same_key(e[end].key, e[i].key)) ++end;
        // Keys B A B A met as 0 to 3 give A's files set 1 and B's set 0, so the second sort yields
        // 0, 2, 1, 3.
        uint32_t set = end - i >= 2 ? e[i].arrival : no_set;
        for (size_t j = i; j < end; ++j) e[j].set = set;
        i = end;
    }
    std::sort(e.begin(), e.end(), set_order);
}

bool next_duplicate_set(const duplicate_store &store, size_t from, duplicate_set &set)
{
    if (!store.sorted || !store.entries) return false;
    const auto &e = *store.entries;
    // Files without a set come last, so the first of them ends the search.
    if (from >= e.size() || e[from].set == no_set) return false;
    size_t end = from + 1;
    while (end < e.size() && e[end].set == e[from].set) ++end;
    set = {from, end - from};
    return true;
}
