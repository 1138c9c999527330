// The spool alone: bytes in pieces, made in place or appended, come back
// once and in order through the chunk reader, from memory and the
// temporary file, or pass straight on to a stream.
#include "output/spool.h"

#include "support/streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything the reader gives back, and its error.
struct read_back {
    std::string bytes;
    int error;
    size_t chunks;
};

read_back read_all(const spool &s)
{
    std::unique_ptr<spool_reader> r(new spool_reader);
    start_reading(*r, s);
    read_back got{"", 0, 0};
    const char *data;
    size_t len;
    while (next_chunk(*r, &data, &len)) {
        got.bytes.append(data, len);
        ++got.chunks;
    }
    got.error = r->error;
    return got;
}

// Numbered pieces "0 1 2 ...", so that a piece out of order or twice shows.
std::string piece(int i) { return std::to_string(i) + (i % 7 == 0 ? "\n" : " "); }

// Stores piece i by reserve and commit (odd i) or by append (even i).
bool store(spool &s, int i)
{
    const std::string p = piece(i);
    if (i % 2 == 0) return spool_append(s, p.data(), p.size());
    size_t room = 0;
    char *at = spool_reserve(s, p.size(), &room);
    if (!at || room < p.size()) return false;
    std::memcpy(at, p.data(), p.size());
    spool_commit(s, p.size());
    return true;
}

struct budget_case {
    const char *what;
    size_t budget;
    int pieces;
    bool spilled;              // the temporary file was needed
};

TEST(Spool, EveryPieceComesBackOnceAndInOrder)
{
    const budget_case cases[] = {
        {"nothing stored", 64, 0, false},
        {"all in memory", 1 << 20, 500, false},
        {"past a small budget", 64, 500, true},
        // Each block that moves to the file goes in several writes.
        {"past a budget of several writes", 3 << 20, 1000000, true},
    };
    for (const budget_case &c : cases) {
        spool s;
        s.budget = c.budget;
        std::string expected;
        for (int i = 0; i < c.pieces; ++i) {
            ASSERT_TRUE(store(s, i)) << c.what << ": piece " << i;
            expected += piece(i);
        }
        EXPECT_EQ(spool_size(s), expected.size()) << c.what;
        EXPECT_LE(s.block_capacity, c.budget) << c.what;
        EXPECT_EQ(s.spill != nullptr, c.spilled) << c.what;
        read_back got = read_all(s);
        EXPECT_EQ(got.bytes, expected) << c.what;
        EXPECT_EQ(got.error, 0) << c.what;
        // Read twice, the same bytes: reading leaves the spool as it was.
        EXPECT_EQ(read_all(s).bytes, expected) << c.what;
        int error = 0;
        EXPECT_TRUE(spool_readable(s, error)) << c.what;
        EXPECT_EQ(error, 0) << c.what;
        spool_clear(s);
        EXPECT_EQ(spool_size(s), 0u) << c.what;
        EXPECT_EQ(s.spill, nullptr) << c.what;
        EXPECT_EQ(read_all(s).bytes, "") << c.what;
    }
}

TEST(Spool, ThroughAStreamNothingWaitsButTheBlock)
{
    stream_ptr through = temporary_stream();
    ASSERT_NE(through, nullptr);
    spool s;
    s.budget = 64;
    s.through = through.get();
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(store(s, i)) << i;
        expected += piece(i);
    }
    EXPECT_EQ(s.spill, nullptr);
    EXPECT_LE(spool_size(s), 64u);
    EXPECT_EQ(s.through_size + spool_size(s), expected.size());
    const std::string rest = read_all(s).bytes;
    ASSERT_EQ(write_bytes(through.get(), rest.data(), rest.size()), 0);
    EXPECT_EQ(stream_text(through.get()), expected);
    EXPECT_EQ(spool_end_through(s), 0);
    EXPECT_EQ(s.through_size, 0u);
}

// A temporary file of room for 1 MiB less a byte (a memory stream keeps
// one for a terminator): the first block of 3 MiB to move there fails in
// its second write, after the first went.
FILE *one_mib_file(void *buffer)
{
    return fmemopen(buffer, 1 << 20, "w+");
}

// A block that fails in a later write to the temporary file stays in memory
// whole: the bytes of its earlier writes, left in the file, are not read
// back as well.
TEST(Spool, ABlockThatFailsInALaterWriteIsKeptWhole)
{
    std::string file(1 << 20, '\0');
    spool s;
    s.budget = 3 << 20;
    s.open_spill = one_mib_file;
    s.open_spill_context = &file[0];
    std::string expected;
    for (int i = 0; expected.size() < (4u << 20); ++i) {
        ASSERT_TRUE(store(s, i)) << i;
        expected += piece(i);
    }
    ASSERT_NE(s.spill, nullptr);
    EXPECT_TRUE(s.spill_failed);
    EXPECT_EQ(s.spill_size, 0u);
    EXPECT_EQ(file.substr(0, 8), expected.substr(0, 8));   // the first writes went
    read_back got = read_all(s);
    EXPECT_TRUE(got.bytes == expected) << got.bytes.size() << " bytes of " << expected.size();
    EXPECT_EQ(got.error, 0);
}

// Bytes written to a stream in one call, many times the largest write.
TEST(Spool, WriteBytesWritesAllOrTellsWhy)
{
    std::string bytes;
    for (int i = 0; bytes.size() < (3u << 20); ++i) bytes += piece(i);
    stream_ptr to = temporary_stream();
    ASSERT_NE(to, nullptr);
    ASSERT_EQ(write_bytes(to.get(), bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(stream_text(to.get()) == bytes);
    // Room for a part of them only: the write that falls short is told.
    std::string room(1 << 20, '\0');
    stream_ptr small(fmemopen(&room[0], room.size(), "w"), std::fclose);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(write_bytes(small.get(), bytes.data(), bytes.size()), 0);
}

} // namespace
