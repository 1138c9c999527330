// The digest the byte reader feeds: every byte of the file once, in order,
// whatever the scan read of it, when the rest is read after the scan; and
// whether the file was read whole to the size the search reported.
#include "platform/digest.h"
#include "support/midi_builder.h"
#include "support/scan_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace midi;

std::string hex_of(const unsigned char digest[md5_size])
{
    char text[md5_text_size];
    md5_text(digest, text);
    return text;
}

std::string md5_of(const std::string &data)
{
    md5_digest d;
    unsigned char out[md5_size];
    if (!md5_begin(d)) return "no digest";
    md5_update(d, reinterpret_cast<const unsigned char *>(data.data()), data.size());
    return md5_end(d, out) ? hex_of(out) : "failed";
}

struct digest_outcome {
    std::string md5;
    bool whole;
};

// Scans data held by a file whose size the search reported as size, with
// the digest attached, then reads the rest.
digest_outcome digest_scan(const std::string &data, uint64_t size)
{
    temp_dir dir;
    std::string path = dir.write("T.MID", data);
    std::unique_ptr<smf::scan_state> state(new smf::scan_state);
    md5_digest digest;
    EXPECT_TRUE(md5_begin(digest));
    state->reader.digest = &digest;
    quiet_sink sink;
    input_handle file = open_input(path.c_str());
    smf::scan_smf(*state, sink, file, size);
    bool whole = smf::read_to_end(state->reader);
    close_input(file);
    unsigned char out[md5_size];
    return {md5_end(digest, out) ? hex_of(out) : "failed", whole};
}

TEST(ReaderDigest, EveryByteOnceWhateverTheScanRead)
{
    bytes long_texts;
    for (int i = 0; i < 900; ++i) long_texts += text(1, 1, bytes(37, char('a' + i % 26)));
    bytes noise;
    for (int i = 0; i < 40000; ++i) noise += static_cast<char>(i * 37 % 251);
    const std::pair<const char *, bytes> cases[] = {
        {"nothing", ""},
        {"less than a header", "MThd"},
        {"a whole file", midi::smf(0, 96, {note_on(0, 0x90, 60, 100) + end_of_track()})},
        {"bytes after the last track", midi::smf(0, 96, {end_of_track()}) + noise},
        {"a scan that stops at the first byte", "RIFF" + noise},
        {"a scan that stops at a missing track",
         header(1, 3, 96) + track(end_of_track()) + "MTrx" + noise},
        {"a track larger than any window", midi::smf(0, 96, {long_texts + end_of_track()}) + "tail"},
        {"a system exclusive event that runs past the end",
         header(0, 1, 96) + track(raw({0, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F}) + noise)},
    };
    for (const auto &c : cases) {
        digest_outcome got = digest_scan(c.second, c.second.size());
        EXPECT_EQ(got.md5, md5_of(c.second)) << c.first;
        EXPECT_TRUE(got.whole) << c.first;
    }
}

TEST(ReaderDigest, ToTheSizeTheSearchReported)
{
    const bytes file = midi::smf(0, 96, {note_on(0, 0x90, 60, 100) + end_of_track()}) + bytes(20000, 'z');
    // A file that grew after the search is read to the size it had.
    digest_outcome grew = digest_scan(file, 1000);
    EXPECT_EQ(grew.md5, md5_of(file.substr(0, 1000)));
    EXPECT_TRUE(grew.whole);
    // One that shrank is not read whole: its digest is of what it held.
    digest_outcome shrank = digest_scan(file, file.size() + 1);
    EXPECT_EQ(shrank.md5, md5_of(file));
    EXPECT_FALSE(shrank.whole);
}

} // namespace
