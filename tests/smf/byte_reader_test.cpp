/*
 * Checks the reader that hands out a file's bytes one at a time, as big-endian numbers, as
 * variable-length quantities or in blocks, through a window it refills. Most tests write bytes to
 * a temporary file, open it and reset a reader on it with a size that may differ from the real
 * one. The rule they share is that reading past the end yields 0 and sets eof, while reading the
 * last byte does not. A failing read ends the file the same way but leaves its error number in
 * read_error until the next reset.
 */
#include "smf/byte_reader.h"

#include "support/midi_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <string>

namespace {

using namespace smf;

// Opens a file holding data for the reader; the reader is told size bytes.
class reader_fixture {
public:
    // Members are initialized in the order they are declared, so reader exists by the time r is
    // bound to it. Declaring r above reader would dereference a pointer not yet set.
    reader_fixture(const std::string &data, uint64_t size) : r(*reader)
    {
        std::string path = dir.write("R.MID", data);
        file = open_input(path.c_str());
        reset_reader(r, file, size);
    }
    explicit reader_fixture(const std::string &data) : reader_fixture(data, data.size()) {}
    // The body runs before the members are destroyed, so the file is closed before dir goes.
    ~reader_fixture() { close_input(file); }

private:
    temp_dir dir;
    input_handle file;
    std::unique_ptr<byte_reader> reader{new byte_reader};

public:
    byte_reader &r;
};

std::string pattern_bytes(size_t n)
{
    std::string s(n, '\0');
    // i * 7 alone repeats every 256 bytes; i / 251 shifts each repeat, so a window read from the
    // wrong place shows. Offset 0 holds 0, while offset 16384 holds 65.
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

TEST(ByteReader, EmptyFileSetsEofOnFirstRead)
{
    reader_fixture f("");
    EXPECT_FALSE(f.r.eof);
    EXPECT_EQ(read_byte(f.r), 0);
    EXPECT_TRUE(f.r.eof);
}

TEST(ByteReader, EveryByteInOrderAcrossWindowBoundaries)
{
    const size_t window = smf::window_size;
    // Sizes one below, at and one above a boundary catch a refill that comes a byte early or late;
    // the last needs a third window for a single byte.
    for (size_t n : {size_t(16383), size_t(16384), size_t(16385), size_t(40000), window - 1, window,
                     window + 1, 2 * window + 1}) {
        std::string data = pattern_bytes(n);
        reader_fixture f(data);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(read_byte(f.r), uint8_t(data[i])) << "offset " << i << " of " << n;
            ASSERT_EQ(last_byte_offset(f.r), uint64_t(i));
        }
        EXPECT_FALSE(f.r.eof) << "the last byte itself does not set the flag";
        EXPECT_EQ(read_byte(f.r), 0);
        EXPECT_TRUE(f.r.eof);
        EXPECT_EQ(read_byte(f.r), 0);
        EXPECT_TRUE(f.r.eof);
    }
}

TEST(ByteReader, BigEndianNumbers)
{
    reader_fixture f(midi::raw({0x01, 0xE0, 0x00, 0x00, 0x00, 0x06, 0xFF, 0xFE, 0xFD, 0xFC}));
    EXPECT_EQ(read_be16(f.r), 480);
    EXPECT_EQ(read_be32(f.r), 6u);
    EXPECT_EQ(read_be32(f.r), 0xFFFEFDFCu);
}

struct varlen_case {
    std::string bytes;
    uint32_t value;
};

TEST(ByteReader, VariableLengthQuantities)
{
    using midi::raw;
    // Each byte adds 7 bits and its high bit says another follows: 0x81 0x00 is 1 * 128 + 0 = 128.
    // Bits above the 32nd are lost, so 0x90 and four more bytes, 16 << 28, gives 0, and the
    // six-byte case keeps only its final 1.
    const varlen_case cases[] = {
        {raw({0x00}), 0},
        {raw({0x7F}), 127},
        {raw({0x81, 0x00}), 128},
        {raw({0xFF, 0x7F}), 16383},
        {raw({0x81, 0x80, 0x00}), 16384},
        {raw({0xFF, 0xFF, 0xFF, 0x7F}), 268435455},
        {raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), 0xFFFFFFFFu},
        {raw({0x90, 0x80, 0x80, 0x80, 0x00}), 0},
        {raw({0x81, 0x80, 0x80, 0x80, 0x80, 0x01}), 1},
    };
    for (const varlen_case &c : cases) {
        reader_fixture f(c.bytes + "X");
        EXPECT_EQ(read_varlen(f.r), c.value);
        EXPECT_EQ(read_byte(f.r), 'X') << "every byte of the quantity is read";
    }
}

TEST(ByteReader, QuantityCutByTheEndOfTheFileEnds)
{
    reader_fixture f(midi::raw({0x81, 0x81}));
    // The 0 returned past the end has no high bit, so it closes the quantity as a last byte would:
    // two groups of 1 and one of 0 make 16512.
    EXPECT_EQ(read_varlen(f.r), (1u << 14) | (1u << 7));
    EXPECT_TRUE(f.r.eof);
}

TEST(ByteReader, FileShorterThanItsReportedSize)
{
    // The file shrank after the search: only its own bytes are read, and the
    // end is found where they end, not at the reported size.
    std::string data = pattern_bytes(20000);
    reader_fixture f(data, 50000);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(read_byte(f.r), uint8_t(data[i]));
    EXPECT_FALSE(f.r.eof);
    EXPECT_EQ(read_byte(f.r), 0);
    EXPECT_TRUE(f.r.eof);
}

TEST(ByteReader, TheEndOfAFileIsNoReadError)
{
    // Ten bytes more than a window, so the end is met on a refill and not on the first read.
    std::string data = pattern_bytes(window_size + 10);
    reader_fixture f(data, data.size() + 100);   // it shrank since the search
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(read_byte(f.r), uint8_t(data[i]));
    EXPECT_EQ(read_byte(f.r), 0);
    EXPECT_TRUE(f.r.eof);
    EXPECT_EQ(f.r.read_error, 0);
}

// A read that fails ends the file for the scan, as its end would, and is
// kept for the caller to tell. Every read of a directory's descriptor
// fails (EISDIR), as a disk's failing read would.
TEST(ByteReader, AReadThatFailsEndsTheFileAndIsKept)
{
    temp_dir dir;
    dir.mkdir("folder");
    int fd = open((dir.path() + "/folder").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::unique_ptr<byte_reader> r(new byte_reader);
    // The size must not be 0, or the reader could find the end without trying the read that fails.
    reset_reader(*r, fd, 100);
    EXPECT_EQ(read_byte(*r), 0);
    EXPECT_TRUE(r->eof);
    EXPECT_EQ(r->read_error, EISDIR);
    // The next file starts with none.
    reset_reader(*r, fd, 0);
    EXPECT_EQ(r->read_error, 0);
    close(fd);
}

TEST(ByteReader, FileLongerThanItsReportedSizeStopsAtTheSize)
{
    reader_fixture f("abcdef", 3);
    EXPECT_EQ(read_byte(f.r), 'a');
    EXPECT_EQ(read_byte(f.r), 'b');
    EXPECT_EQ(read_byte(f.r), 'c');
    EXPECT_EQ(read_byte(f.r), 0);
    EXPECT_TRUE(f.r.eof);
}

TEST(ByteReader, SkipAndBlockReadsStopAtTheEnd)
{
    std::string data = pattern_bytes(30000);
    {
        reader_fixture f(data);
        skip_bytes(f.r, 20000);
        EXPECT_EQ(read_byte(f.r), uint8_t(data[20000]));
        EXPECT_EQ(last_byte_offset(f.r), 20000u);
        // A count far beyond the file has to stop at its end and set eof.
        skip_bytes(f.r, 0xFFFFFFFFu);
        EXPECT_TRUE(f.r.eof);
    }
    {
        reader_fixture f(data);
        unsigned char kept[300] = {};
        // The result counts the bytes consumed, not those stored: 20000 are passed over and the
        // first 255 kept.
        EXPECT_EQ(read_bytes(f.r, 20000, kept, 255), 20000u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(kept), 255), data.substr(0, 255));
        EXPECT_EQ(kept[255], 0) << "nothing beyond keep is written";
        EXPECT_EQ(read_byte(f.r), uint8_t(data[20000]));
        // 20001 bytes are gone by now, so 9999 of the 30000 remain and the count falls short of
        // the request.
        EXPECT_EQ(read_bytes(f.r, 20000, kept, 3), 9999u);
        EXPECT_TRUE(f.r.eof);
    }
}

} // namespace
