// A store of events alone: entries of any size come back whole and in
// order, from the start or from entry N, wherever the budget and the
// temporary file's chunks cut them; an entry that cannot be kept is
// dropped whole.
#include "record/event_store.h"

#include "support/failing_allocation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entry i: its number in its first bytes, then a letter, so that an entry
// out of order, cut or joined wrongly shows.
std::string entry_of(int i, size_t size)
{
    std::string e = std::to_string(i) + ":";
    e.resize(size, char('a' + i % 26));
    return e.substr(0, size);
}

// Sizes from 1 to the largest entry, in a cycle that does not divide the
// temporary file's chunk.
size_t size_of(int i) { return 1 + size_t(i) * 37 % most_entry_size; }

// Stores entry i by store_entry (even i), or made in the block where it
// has room (odd i), as the record stores a text event.
bool store(event_store &s, const std::string &e, int i)
{
    char *in_block = i % 2 == 0 ? nullptr : entry_room(s, e.size());
    if (!in_block) return store_entry(s, e.data(), e.size());
    std::memcpy(in_block, e.data(), e.size());
    commit_entry(s, e.size());
    return true;
}

// The entries of the given sizes taken back, from the reader as started.
std::vector<std::string> take_all(entry_reader &r, const std::vector<size_t> &sizes)
{
    std::vector<std::string> got;
    for (size_t size : sizes) {
        const unsigned char *e = take_entry(r, size);
        if (!e) break;
        got.emplace_back(reinterpret_cast<const char *>(e), size);
    }
    return got;
}

// The temporary file is needed once the entries pass the budget.
struct budget_case {
    const char *what;
    size_t budget;
    int entries;
} const budget_cases[] = {
    {"all in memory", 1 << 20, 2000},
    {"past a budget that cuts entries", 1000, 2000},
    {"a budget smaller than an entry", 1, 300},
    {"past several chunks of the temporary file", 4096, 5000},
};

TEST(EventStore, EntriesOfAnySizeComeBackWholeAndInOrder)
{
    for (const budget_case &c : budget_cases) {
        event_store s;
        set_store_budget(s, c.budget);
        std::vector<std::string> expected;
        std::vector<size_t> sizes;
        uint64_t bytes = 0;
        for (int i = 0; i < c.entries; ++i) {
            expected.push_back(entry_of(i, size_of(i)));
            sizes.push_back(size_of(i));
            bytes += size_of(i);
            ASSERT_TRUE(store(s, expected.back(), i)) << c.what << ": entry " << i;
        }
        EXPECT_EQ(store_size(s), bytes) << c.what;
        EXPECT_EQ(store_spilled(s), bytes > c.budget) << c.what;
        std::unique_ptr<entry_reader> r(new entry_reader);
        for (int pass = 0; pass < 2; ++pass) {   // reading leaves the store as it was
            start_entries(*r, s);
            EXPECT_EQ(take_all(*r, sizes), expected) << c.what << ", pass " << pass;
            EXPECT_EQ(take_entry(*r, 1), nullptr) << c.what << ": nothing after the last";
            EXPECT_EQ(read_error(*r), 0) << c.what;
        }
        clear_store(s);
        EXPECT_EQ(store_size(s), 0u) << c.what;
        EXPECT_FALSE(store_spilled(s)) << c.what;
    }
}

// Entries of one size read from entry N on, wherever N falls: the first,
// in the temporary file, at the block's first, in the block, the last,
// and past it.
TEST(EventStore, FromEntryN)
{
    const size_t size = 16;
    for (const budget_case &c : budget_cases) {
        event_store s;
        set_store_budget(s, c.budget);
        for (int i = 0; i < c.entries; ++i)
            ASSERT_TRUE(store(s, entry_of(i, size), i)) << c.what << ": entry " << i;
        const uint64_t in_file = s.entries.spill_size / size;
        const uint64_t n = uint64_t(c.entries);
        std::unique_ptr<entry_reader> r(new entry_reader);
        for (uint64_t first : {uint64_t(0), in_file / 2, in_file, in_file + 1, n - 1, n}) {
            if (first > n) continue;
            start_entries_at(*r, s, first, size);
            std::vector<std::string> expected;
            for (uint64_t i = first; i < n; ++i) expected.push_back(entry_of(int(i), size));
            EXPECT_EQ(take_all(*r, std::vector<size_t>(n - first, size)), expected)
                << c.what << ": from entry " << first;
            EXPECT_EQ(take_entry(*r, size), nullptr) << c.what << ": from entry " << first;
        }
    }
}

FILE *no_temporary_file(void *) { return nullptr; }

// With no temporary file the block grows past the budget; with no memory
// either, the entry that does not fit is dropped whole, and every later
// one is refused without asking for memory: what comes back is the
// entries kept, each whole.
TEST(EventStore, AnEntryThatCannotBeKeptIsDroppedWhole)
{
    for (bool made : {false, true}) {
        SCOPED_TRACE(made ? "made in place" : "appended");
        event_store s;
        set_store_budget(s, 100);
        set_store_opener(s, no_temporary_file, nullptr);
        std::vector<std::string> kept;
        std::vector<size_t> sizes;
        {
            // The block's first allocation and its first growth past the
            // budget are given, the rest refused.
            failing_allocations fail({3, 4, 5, 6, 7, 8, 9, 10});
            int i = 0;
            for (; i < 40; ++i) {
                const std::string e = entry_of(i, 30);
                if (!store(s, e, made ? 1 : 0)) break;
                kept.push_back(e);
                sizes.push_back(e.size());
            }
            ASSERT_LT(i, 40) << "an entry past a block that cannot grow";
            EXPECT_GT(kept.size(), 100u / 30) << "more than the budget, in memory";
            EXPECT_EQ(store_lost(s), ENOMEM);
            EXPECT_EQ(store_size(s), 30 * kept.size());
            const int asked = fail.count();
            EXPECT_FALSE(store(s, "x", 0)) << "nothing kept after an entry was dropped";
            EXPECT_FALSE(store(s, std::string(30, 'x'), 1));
            EXPECT_EQ(fail.count(), asked);
        }
        std::unique_ptr<entry_reader> r(new entry_reader);
        start_entries(*r, s);
        EXPECT_EQ(take_all(*r, sizes), kept);
        EXPECT_EQ(take_entry(*r, 1), nullptr);
        clear_store(s);
        EXPECT_EQ(store_lost(s), 0) << "the next file starts afresh";
        EXPECT_TRUE(store(s, "y", 0));
        EXPECT_EQ(store_size(s), 1u);
    }
}

} // namespace
