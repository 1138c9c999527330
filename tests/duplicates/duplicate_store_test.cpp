// The store of --duplicates: which files make sets, in which order, with
// the paths kept whole, and the MD5 key's byte order.
#include "duplicates/duplicate_report.h"
#include "duplicates/duplicate_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts keys and paths into a duplicate_store and checks which files come out together. Sets are
// read in two steps: sort_duplicates arranges the entries, then next_duplicate_set is called
// repeatedly, starting at the end of the set before. The order in which files were added decides
// the order of the sets and of the paths in them. The last test checks how digests and
// fingerprints become keys.
struct store_case {
    const char *what;
    std::vector<duplicate_key> keys;            // file i is "fi"
    std::vector<std::vector<std::string>> sets; // the paths of each set, in order
};

std::vector<std::vector<std::string>> sets_of(duplicate_store &store)
{
    sort_duplicates(store);
    std::vector<std::vector<std::string>> sets;
    duplicate_set set;
    // from moves to the entry after the set just found; entries whose key occurs once are passed
    // over by next_duplicate_set itself.
    for (size_t from = 0; next_duplicate_set(store, from, set); from = set.first + set.count) {
        sets.emplace_back();
        for (size_t i = set.first; i < set.first + set.count; ++i)
            sets.back().emplace_back((*store.entries)[i].path, (*store.entries)[i].path_len);
    }
    return sets;
}

TEST(DuplicateStore, SetsInTheOrderOfTheirFirstFiles)
{
    const store_case cases[] = {
        {"no file", {}, {}},
        {"one file", {{0, 7}}, {}},
        {"all keys differ", {{0, 1}, {0, 2}, {0, 3}}, {}},
        {"two of three", {{0, 5}, {0, 9}, {0, 5}}, {{"f0", "f2"}}},
        {"sets ordered by their first file, not by key",
         {{0, 9}, {0, 1}, {0, 9}, {0, 1}, {0, 4}}, {{"f0", "f2"}, {"f1", "f3"}}},
        {"a later set whose first file comes after an earlier set's last",
         {{0, 3}, {0, 3}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 1}},
         {{"f0", "f1"}, {"f2", "f4"}, {"f3", "f5", "f6"}}},
        {"the high half of the key counts", {{1, 5}, {0, 5}, {1, 5}, {2, 5}},
         {{"f0", "f2"}}},
        {"a key of 0 is a key like any other", {{0, 0}, {0, 0}}, {{"f0", "f1"}}},
    };
    for (const store_case &c : cases) {
        SCOPED_TRACE(c.what);
        duplicate_store store;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // path ends with each turn of the loop, before the sets are read, so the store has to
            // hold the bytes itself.
            std::string path = "f" + std::to_string(i);
            ASSERT_TRUE(keep_duplicate(store, c.keys[i], path.data(), path.size()));
        }
        EXPECT_EQ(sets_of(store), c.sets);
    }
}

TEST(DuplicateStore, PathsOfEveryLengthKeptWhole)
{
    // Paths across the block boundary, longer than a block, empty, and
    // holding zero bytes; interleaved so that blocks are shared and not.
    std::vector<std::string> paths;
    for (size_t len : {size_t(0), size_t(1), size_t(100), size_t(16383), size_t(16385),
                       size_t(65535), size_t(65536), size_t(200000), size_t(3)}) {
        std::string p(len, 'x');
        // The step of 7 runs through all 256 byte values in the longer paths, zero included, so a
        // store that stopped at a zero byte would cut them short.
        for (size_t i = 0; i < len; ++i) p[i] = static_cast<char>((i * 7 + len) % 256);
        paths.push_back(p);
    }
    duplicate_store store;
    // The length is the key, so each length forms a set of 40, one path from each round. The first
    // round fixes the order of the sets, which is why sets[i] goes with paths[i].
    for (int round = 0; round < 40; ++round)
        for (const std::string &p : paths)
            ASSERT_TRUE(keep_duplicate(store, {0, p.size()}, p.data(), p.size()));
    auto sets = sets_of(store);
    ASSERT_EQ(sets.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(sets[i].size(), 40u);
        for (const std::string &got : sets[i]) ASSERT_EQ(got, paths[i]) << "length " << paths[i].size();
    }
}

TEST(DuplicateStore, Md5KeysInTheDigestsByteOrder)
{
    unsigned char digest[md5_size];
    // The bytes run from 0x10 to 0x1F, all different, so a byte out of place shows in the key: the
    // first eight form high, the first of them on top.
    for (size_t i = 0; i < md5_size; ++i) digest[i] = static_cast<unsigned char>(0x10 + i);
    duplicate_key key = md5_key(digest);
    EXPECT_EQ(key.high, 0x1011121314151617u);
    EXPECT_EQ(key.low, 0x18191A1B1C1D1E1Fu);
    EXPECT_EQ(fingerprint_key(0xABCD).high, 0u);
    EXPECT_EQ(fingerprint_key(0xABCD).low, 0xABCDu);
}

} // namespace
