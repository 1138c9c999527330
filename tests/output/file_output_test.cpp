// A file's output: every byte comes out once and in order, in memory or
// through the temporary file, and a piece that cannot be stored is lost
// whole and alone.
#include "output/file_output.h"

#include "support/failing_allocation.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dirent.h>
#endif

namespace {

using sizes = std::vector<size_t>;

// Bytes without a short period, so that a piece written twice, left out or
// moved shows in the comparison.
std::string random_bytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Cuts bytes into consecutive pieces of the given sizes.
std::vector<std::string> cut(const std::string &bytes, const sizes &piece_sizes)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t n : piece_sizes) {
        pieces.push_back(bytes.substr(at, n));
        at += n;
    }
    return pieces;
}

size_t total_of(const sizes &piece_sizes)
{
    size_t total = 0;
    for (size_t n : piece_sizes) total += n;
    return total;
}

// Pieces of `size` bytes, then one shorter piece, that add up to total.
sizes pieces_summing(size_t total, size_t size)
{
    sizes s(total / size, size);
    if (total % size) s.push_back(total % size);
    return s;
}

sizes joined(sizes a, const sizes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void append_all(file_output &out, const std::vector<std::string> &pieces)
{
    for (const std::string &p : pieces) EXPECT_TRUE(append_body(out, p.data(), p.size()));
}

std::string concatenated(const std::vector<std::string> &pieces)
{
    std::string s;
    for (const std::string &p : pieces) s += p;
    return s;
}

// What write_out writes, and its result.
struct written {
    std::string bytes;
    int error;
};

written write_to_file(file_output &out)
{
    stream_ptr f = temporary_stream();
    if (!f) {
        ADD_FAILURE() << "no temporary file for the test";
        return {"", -1};
    }
    int error = write_out(out, f.get());
    return {stream_text(f.get()), error};
}

// The state of an emptied file_output: nothing held, no temporary file.
void expect_empty(const file_output &out, const char *what)
{
    EXPECT_EQ(output_size(out), 0u) << what;
    EXPECT_EQ(out.body.spill, nullptr) << what;
    EXPECT_FALSE(out.body.spill_failed) << what;
}

struct spill_case {
    const char *what;
    sizes pieces;
};

std::vector<spill_case> spill_cases()
{
    const size_t b = output_budget;
    return {
        {"no piece", {}},
        {"one byte", {1}},
        {"exactly the budget in lines", pieces_summing(b, 75)},
        {"exactly the budget in one piece", {b}},
        {"the budget and one byte", joined(pieces_summing(b, 75), {1})},
        {"one byte and the budget", {1, b}},
        {"many times the budget in lines", pieces_summing(3 * b + 17, 75)},
        {"many times the budget in odd pieces", pieces_summing(3 * b + 5, b / 3 + 1)},
        {"one piece larger than the budget", {10, b + 5, 10}},
        {"one piece larger than the budget first", {2 * b + 1, 3}},
        {"one piece larger than the budget last", joined(pieces_summing(b - 1, 75), {b + 1})},
    };
}

// Memory holds the budget; what comes after it goes to the temporary
// file, or, for an output that may be written while it is made, is
// written through, with no temporary file. Either way what went through
// and what write_out writes after it are every byte, once and in order.
TEST(FileOutput, EveryByteComesOutOnceAndInOrder)
{
    unsigned seed = 1;
    for (bool through : {false, true}) {
        for (const spill_case &c : spill_cases()) {
            SCOPED_TRACE(std::string(c.what) + (through ? ", written through" : ", spilled"));
            size_t total = total_of(c.pieces);
            std::vector<std::string> pieces = cut(random_bytes(total, seed++), c.pieces);
            file_output out;
            stream_ptr direct = temporary_stream();
            ASSERT_NE(direct, nullptr);
            if (through) out.body.through = direct.get();
            append_all(out, pieces);
            EXPECT_EQ(out.body.through_size + output_size(out), total);
            EXPECT_LE(out.body.block_capacity, output_budget);
            EXPECT_LE(out.body.block_size, out.body.block_capacity);
            EXPECT_EQ(out.body.spill != nullptr, !through && total > output_budget);
            EXPECT_EQ(out.body.through_size > 0, through && total > output_budget);
            written w = write_to_file(out);
            EXPECT_EQ(w.error, 0);
            const std::string went = stream_text(direct.get());
            EXPECT_TRUE(went + w.bytes == concatenated(pieces))
                << went.size() + w.bytes.size() << " bytes written of " << total;
            expect_empty(out, c.what);
            EXPECT_EQ(out.body.through_size, 0u);
        }
    }
}

// A failed write through: the pieces after it are refused, write_out
// reports it and writes nothing more, and the output serves the next file.
TEST(FileOutput, AFailedWriteThroughIsReportedByWriteOut)
{
    const size_t b = output_budget;
    stream_ptr full(std::fopen("/dev/full", "w"), std::fclose);
    ASSERT_NE(full, nullptr);
    std::setvbuf(full.get(), nullptr, _IONBF, 0);
    file_output out;
    out.body.through = full.get();
    EXPECT_TRUE(append_body(out, std::string(b, 'a').data(), b));
    EXPECT_FALSE(append_body(out, "b", 1));
    EXPECT_EQ(out.body.through_error, ENOSPC);
    EXPECT_FALSE(append_body(out, "c", 1));
    written w = write_to_file(out);
    EXPECT_EQ(w.error, ENOSPC);
    EXPECT_EQ(w.bytes, "");
    EXPECT_EQ(out.body.through_error, 0);
    stream_ptr fine = temporary_stream();
    ASSERT_NE(fine, nullptr);
    out.body.through = fine.get();
    EXPECT_TRUE(append_body(out, "next\n", 5));
    EXPECT_EQ(write_to_file(out).bytes, "next\n");
}

TEST(FileOutput, HeadIsWrittenBeforeTheBody)
{
    struct head_case {
        const char *what;
        sizes head;
        size_t body;
    };
    const head_case cases[] = {
        {"no head, no body", {}, 0},
        {"a head alone", {60}, 0},
        {"a heading and a listing line", {12, 60}, 300},
        {"a head that fills its own storage", {head_inline_size}, 300},
        {"a head one byte too long for its own storage", {head_inline_size - 1, 2}, 300},
        {"a long head and a spilled body", {head_inline_size, 3 * head_inline_size},
         output_budget + 1},
    };
    unsigned seed = 100;
    for (const head_case &c : cases) {
        std::vector<std::string> head = cut(random_bytes(total_of(c.head), seed++), c.head);
        std::vector<std::string> body =
            cut(random_bytes(c.body, seed++), pieces_summing(c.body, 75));
        file_output out;
        // The listing line is known last: the body is appended first.
        append_all(out, body);
        for (const std::string &p : head) EXPECT_TRUE(append_head(out, p.data(), p.size()));
        written w = write_to_file(out);
        EXPECT_EQ(w.error, 0) << c.what;
        EXPECT_TRUE(w.bytes == concatenated(head) + concatenated(body)) << c.what;
        expect_empty(out, c.what);
    }
}

#if defined(__linux__)
int open_descriptors()
{
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    int n = 0;
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}
#endif

TEST(FileOutput, OneOutputServesFileAfterFile)
{
    const size_t b = output_budget;
    const size_t files[] = {3 * b + 1, 10, 0, b, b + 1, 75, 2 * b, 1};
    file_output out;
#if defined(__linux__)
    int descriptors = open_descriptors();
#endif
    unsigned seed = 200;
    for (int round = 0; round < 3; ++round) {
        for (size_t size : files) {
            std::string what = "a file of " + std::to_string(size) + " bytes";
            std::vector<std::string> head = {random_bytes(40, seed++)};
            std::vector<std::string> body = cut(random_bytes(size, seed++), pieces_summing(size, 75));
            append_all(out, body);
            EXPECT_TRUE(append_head(out, head[0].data(), head[0].size()));
            written w = write_to_file(out);
            EXPECT_EQ(w.error, 0) << what;
            EXPECT_TRUE(w.bytes == head[0] + concatenated(body)) << what;
            expect_empty(out, what.c_str());
            // The block is kept for the next file, never above the budget.
            EXPECT_LE(out.body.block_capacity, b) << what;
        }
    }
#if defined(__linux__)
    // Each temporary file was closed with its file.
    EXPECT_EQ(open_descriptors(), descriptors);
#endif
}

TEST(FileOutput, ClearForgetsAFileAndKeepsTheBlock)
{
    const size_t b = output_budget;
    file_output out;
    std::string big = random_bytes(2 * b + 3, 300);
    append_all(out, cut(big, pieces_summing(big.size(), 75)));
    EXPECT_TRUE(append_head(out, "heading\n", 8));
    const char *block = out.body.block;
    size_t capacity = out.body.block_capacity;
    clear_output(out);
    expect_empty(out, "after clear");
    EXPECT_EQ(out.body.block, block);
    EXPECT_EQ(out.body.block_capacity, capacity);
    EXPECT_TRUE(append_body(out, "next\n", 5));
    EXPECT_TRUE(append_head(out, "head\n", 5));
    written w = write_to_file(out);
    EXPECT_EQ(w.error, 0);
    EXPECT_EQ(w.bytes, "head\nnext\n");
}

// Where the temporary files of a test go, and how often one was opened.
struct test_disk {
    std::vector<char> room;   // for a memory stream
    int opened = 0;
#if defined(__GLIBC__)
    std::string data;         // for a flaky stream
    size_t pos = 0;
    int writes = 0;
    int failing_write = 0;    // this write stores half its bytes, the next fails
    bool read_through = false;   // read to its end once
    size_t failing_from = 0;     // once read through, reads from here on fail (0: none)
#endif
};

test_disk &disk_of(void *context) { return *static_cast<test_disk *>(context); }

FILE *no_temporary_file(void *context)
{
    ++disk_of(context).opened;
    return nullptr;
}

FILE *full_temporary_file(void *context)
{
    ++disk_of(context).opened;
    return std::fopen("/dev/full", "w+");
}

// A temporary file that takes one byte less than its buffer: a disk that
// fills up. (A memory stream keeps the last byte for a terminator.)
FILE *small_temporary_file(void *context)
{
    test_disk &disk = disk_of(context);
    ++disk.opened;
    return fmemopen(disk.room.data(), disk.room.size(), "w+");
}

#if defined(__GLIBC__)
ssize_t flaky_write(void *cookie, const char *buf, size_t size)
{
    test_disk &disk = disk_of(cookie);
    int n = ++disk.writes;
    if (n == disk.failing_write + 1) {
        errno = ENOSPC;
        return -1;
    }
    if (n == disk.failing_write) size /= 2;
    disk.data.replace(disk.pos, size, buf, size);
    disk.pos += size;
    return static_cast<ssize_t>(size);
}

ssize_t flaky_read(void *cookie, char *buf, size_t size)
{
    test_disk &disk = disk_of(cookie);
    if (disk.read_through && disk.failing_from != 0 && disk.pos >= disk.failing_from) {
        errno = EIO;
        return -1;
    }
    size_t n = std::min(size, disk.data.size() - disk.pos);
    disk.data.copy(buf, n, disk.pos);
    disk.pos += n;
    if (disk.pos == disk.data.size()) disk.read_through = true;
    return static_cast<ssize_t>(n);
}

int flaky_seek(void *cookie, off64_t *offset, int whence)
{
    if (whence != SEEK_SET) return -1;
    disk_of(cookie).pos = static_cast<size_t>(*offset);
    return 0;
}

// A temporary file whose failing_write-th write stores half its bytes and
// fails, and whose later writes succeed again: a disk that was full for a
// moment.
FILE *flaky_temporary_file(void *context)
{
    ++disk_of(context).opened;
    return fopencookie(context, "w+", {flaky_read, flaky_write, flaky_seek, nullptr});
}
#endif

struct kept_case {
    const char *what;
    FILE *(*open)(void *);
    size_t room;              // bytes a small temporary file takes
    int failing_write;        // for a flaky temporary file
    int opens;                // temporary files asked for
    size_t count;             // pieces appended, each of the same size
};

// Pieces that fit into the block together.
size_t pieces_per_block(size_t piece) { return output_budget / piece; }

// Where the temporary file cannot be had, or fails when written, the rest
// stays in memory past the budget: nothing is lost. A temporary file that
// could not be made is asked for again once the block has doubled, not
// for every piece; one that failed when written is not written again.
TEST(FileOutput, WithoutATemporaryFileTheLinesPastTheBudgetStayInMemory)
{
    const size_t p = output_budget >= 60 ? 20 : 1;
    const size_t block_bytes = pieces_per_block(p) * p;
    const size_t per_block = pieces_per_block(p);
    const kept_case cases[] = {
        // Asked for when the block is full at the budget, and at twice it.
        {"no temporary file", no_temporary_file, 0, 0, 2, 3 * per_block + 2},
        {"a temporary file on a full disk", full_temporary_file, 0, 0, 1, 3 * per_block + 2},
        {"a disk that fills up after two blocks", small_temporary_file, 2 * block_bytes + 7, 0,
         1, 5 * per_block},
        {"a disk that fills up after one block, with the last block", small_temporary_file,
         block_bytes, 0, 1, 2 * per_block + 1},
        {"room for everything", small_temporary_file, 3 * block_bytes, 0, 1, 3 * per_block},
#if defined(__GLIBC__)
        {"a disk full for a moment at the first block", flaky_temporary_file, 0, 1, 1,
         4 * per_block},
        {"a disk full for a moment at the third block", flaky_temporary_file, 0, 3, 1,
         6 * per_block + 1},
#endif
    };
    unsigned seed = 400;
    for (const kept_case &c : cases) {
        std::vector<std::string> pieces =
            cut(random_bytes(p * c.count, seed++), sizes(c.count, p));
        test_disk disk;
        disk.room.resize(c.room + 1);
#if defined(__GLIBC__)
        disk.failing_write = c.failing_write;
#endif
        file_output out;
        out.body.open_spill = c.open;
        out.body.open_spill_context = &disk;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_TRUE(append_body(out, pieces[i].data(), p)) << c.what << ", piece " << i;
        EXPECT_EQ(out.body.lost, 0) << c.what;
        EXPECT_TRUE(append_head(out, "listing\n", 8)) << c.what;
        int lost = -1;
        std::string bytes;
        {
            stream_ptr f = temporary_stream();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(write_out(out, f.get(), lost), 0) << c.what;
            bytes = stream_text(f.get());
        }
        EXPECT_EQ(lost, 0) << c.what;
        EXPECT_TRUE(bytes == "listing\n" + concatenated(pieces))
            << c.what << ": " << bytes.size() << " bytes";
        EXPECT_EQ(disk.opened, c.opens) << c.what;
        expect_empty(out, c.what);
        // The next file gets a new chance at a temporary file, and a block
        // within the budget again.
        EXPECT_LE(out.body.block_capacity, output_budget) << c.what;
        out.body.open_spill = open_temporary_file;
        std::string next = random_bytes(output_budget + 1, seed++);
        append_all(out, cut(next, {next.size()}));
        EXPECT_TRUE(write_to_file(out).bytes == next) << c.what;
    }
}

struct allocation_case {
    const char *what;
    std::initializer_list<int> failing;
    bool temporary_file;
    std::vector<bool> kept;   // of "one", "two", "three"
};

TEST(FileOutput, AllocationFailureCostsOnlyWhatCannotBeStoredElsewhere)
{
    // The pieces are short enough that all three share the first block; a
    // file asks for its block at most twice (before and after the block
    // went to the temporary file). Without a temporary file, a piece lost
    // loses the rest: none of them asks for memory again.
    const allocation_case cases[] = {
        {"memory for all", {}, false, {true, true, true}},
        {"no first block, then one", {1}, false, {true, true, true}},
        {"no block for the first piece, nor for the rest", {1, 2}, false, {false, false, false}},
        {"no memory at all", {1, 2, 3, 4, 5, 6, 7, 8}, false, {false, false, false}},
        {"no memory, but a temporary file", {1, 2, 3, 4, 5, 6, 7, 8}, true, {true, true, true}},
        {"no first block, and a temporary file", {1, 2}, true, {true, true, true}},
    };
    const char *const words[] = {"one\n", "two\n", "three\n"};
    for (const allocation_case &c : cases) {
        file_output out;
        test_disk disk;
        if (!c.temporary_file) {
            out.body.open_spill = no_temporary_file;
            out.body.open_spill_context = &disk;
        }
        std::string expected = "listing\n";
        {
            failing_allocations fail(c.failing);
            for (int i = 0; i < 3; ++i) {
                size_t len = std::char_traits<char>::length(words[i]);
                EXPECT_EQ(append_body(out, words[i], len), c.kept[size_t(i)]) << c.what << ", " << i;
                if (c.kept[size_t(i)]) expected += words[i];
            }
            EXPECT_LE(fail.count(), most_refusals) << c.what;
            EXPECT_EQ(out.body.lost, c.kept[0] ? 0 : ENOMEM) << c.what;
            // The head of a listing line needs no allocation.
            EXPECT_TRUE(append_head(out, "listing\n", 8)) << c.what;
        }
        written w = write_to_file(out);
        EXPECT_EQ(w.error, 0) << c.what;
        EXPECT_EQ(w.bytes, expected) << c.what;
    }
}

TEST(FileOutput, AHeadThatCannotGrowLosesOnlyThePieceThatDidNotFit)
{
    file_output out;
    std::string first(head_inline_size - 8, 'a');
    std::string too_long(9, 'b');
    {
        failing_allocations fail({1});
        EXPECT_TRUE(append_head(out, first.data(), first.size()));
        EXPECT_FALSE(append_head(out, too_long.data(), too_long.size()));
        EXPECT_TRUE(append_head(out, "12345678", 8));   // still fits
        EXPECT_EQ(fail.count(), 1);
    }
    EXPECT_TRUE(append_head(out, too_long.data(), too_long.size()));   // memory again
    EXPECT_TRUE(append_body(out, "body\n", 5));
    written w = write_to_file(out);
    EXPECT_EQ(w.error, 0);
    EXPECT_EQ(w.bytes, first + "12345678" + too_long + "body\n");
}

TEST(FileOutput, AFailedWriteIsReportedAndTheOutputEmptied)
{
    struct write_case {
        const char *what;
        size_t head;
        size_t body;
        bool buffered;
    };
    const size_t b = output_budget;
    const write_case cases[] = {
        {"a head", 10, 0, false},
        {"a body in memory", 0, 10, false},
        {"a body partly in the temporary file", 0, 3 * b + 1, false},
        {"head and body", 60, b + 1, false},
        {"more than the stream's buffer", 60, 3 * b + 70000, true},
    };
    unsigned seed = 500;
    for (const write_case &c : cases) {
        file_output out;
        std::string head = random_bytes(c.head, seed++);
        std::string body = random_bytes(c.body, seed++);
        EXPECT_TRUE(append_head(out, head.data(), head.size()));
        append_all(out, cut(body, pieces_summing(body.size(), 75)));
        FILE *full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        if (!c.buffered) std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_EQ(write_out(out, full), ENOSPC) << c.what;
        std::fclose(full);
        expect_empty(out, c.what);
        // The output serves the next file as before.
        EXPECT_TRUE(append_body(out, "next\n", 5));
        EXPECT_EQ(write_to_file(out).bytes, "next\n") << c.what;
    }
}

#if defined(__GLIBC__)
// A temporary file that reads back whole once and then fails from its
// second piece on (a disk going bad between the check of what it holds and
// the copy): what was written of the body is lost with the rest, told;
// what went out ends with a whole line: short lines end where they did,
// and a line too long to hold back (a record), cut, is ended where it
// stopped, so that the next file's output begins a line of its own.
TEST(FileOutput, AReadBackThatFailsDuringTheCopyEndsWithAWholeLine)
{
    const size_t c = spool_chunk_size;
    const size_t size = output_budget + 3 * c;
    std::string lines;
    while (lines.size() < size) lines += std::string(74, char('a' + lines.size() % 26)) + "\n";
    const std::string record = std::string(size, 'r') + "\n";
    const struct {
        const char *what;
        std::string body;
        bool one_line;
    } cases[] = {
        {"lines", lines, false},
        {"one long line", record, true},
    };
    for (const auto &k : cases) {
        test_disk disk;
        disk.failing_write = 1 << 30;   // every write succeeds
        file_output out;
        out.body.open_spill = flaky_temporary_file;
        out.body.open_spill_context = &disk;
        append_all(out, cut(k.body, pieces_summing(k.body.size(), c / 3)));
        ASSERT_NE(out.body.spill, nullptr) << k.what;
        // The check reads the whole file; the copy fails at its second
        // piece.
        const size_t piece = read_back_size(out);
        ASSERT_GT(out.body.spill_size, piece) << k.what;
        disk.failing_from = piece;
        const std::string kept = k.one_line ? k.body.substr(0, piece) + "\n"
                                            : k.body.substr(0, k.body.rfind('\n', piece - 1) + 1);
        int lost = 0;
        stream_ptr f = temporary_stream();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(write_out(out, f.get(), lost), 0) << k.what;
        EXPECT_EQ(lost, EIO) << k.what;
        const std::string text = stream_text(f.get());
        EXPECT_EQ(text.size(), kept.size()) << k.what;
        EXPECT_TRUE(text == kept) << k.what;
    }
}
#endif

} // namespace
