// The whole listing of a file as its sink finishes it: the listing line at
// the head, the annotation lines made during the scan, and the drum report.
#include "annotate/listing_sink.h"
#include "support/finish_file.h"
#include "support/midi_builder.h"
#include "support/rich_files.h"
#include "support/scan_listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace midi;

listing_settings with(const char *letters)
{
    listing_settings s;
    for (const char *c = letters; *c; ++c) {
        if (*c >= '1' && *c <= '7') s.text[*c - '0'] = true;
        if (*c == 't') s.time = true;
        if (*c == 'i') s.instruments = true;
        if (*c == 'd') s.drums = true;
        if (*c == 'T') s.terminal = true;
    }
    return s;
}

struct listing_case {
    const char *what;
    std::string name;
    bytes file;
    const char *settings;   // as with(); "" for none
    std::string listing;
};

const std::string no_drums = " Drums Used (General Midi):\n  \n   <None>\n\n";

TEST(ListingSink, FinishesTheWholeListing)
{
    const bytes quiet = midi::smf(0, 500, {end_of_track(1000)});
    const bytes lyric = midi::smf(1, 500, {text(0, 5, "la") + end_of_track(2000)});
    const bytes format_2 = midi::smf(2, 500, {end_of_track(1000), end_of_track(2000)});
    const bytes kit = midi::smf(0, 96, {program(0, 0xC9, 24) + note_on(0, 0x99, 36, 1) +
                                  end_of_track()});
    const bytes control = midi::smf(0, 500, {name(0, "a\tb") + end_of_track()});
    // A lyric with a control byte and a zero byte, and one long enough for
    // a second line, a control byte at each end.
    const bytes controls = midi::smf(0, 500, {text(0, 5, bytes("a\tb\0c", 5)) + end_of_track()});
    // Two lyrics: the first line of a file is made before its output has
    // a block, the next in the block itself.
    const bytes two_controls =
        midi::smf(0, 500, {text(0, 5, "a\tb") + text(0, 5, "c\x01" "d") + end_of_track()});
    const std::string wrapped = "\x01" + std::string(68, 'y') + "\x7f";
    const bytes long_lyric = midi::smf(0, 500, {text(0, 5, wrapped) + end_of_track()});
    const listing_case cases[] = {
        {"a quiet file", "A.MID", quiet, "",
         "A        MID                   27 0  1  0:01 \n"},
        {"a refused header shows '-' for the format", "BAD.MID", "RIFF....", "",
         "BAD      MID                    8 -  0  0:00 ** unknown type\n"},
        {"an unknown format shows '-' too", "F3.MID", header(3, 1, 96) + track(end_of_track()),
         "", "F3       MID                   26 -  0  0:00 ** unknown MIDI format\n"},
        {"format 2 shows its digit and the sum of its tracks", "TWO.MID", format_2, "",
         "TWO      MID                   40 2  2  0:03 \n"},
        {"annotation lines follow the listing line", "L.MID", lyric, "5t",
         "L        MID                   33 1  1  0:02 \n   0:00  0 Lyri: la\n"},
        {"the drum report follows the lines", "K.MID", kit, "id",
         "K        MID                   33 0  1  0:00 \n"
         "   0 Midi    Channel 10 set TR-808 Drum Set\n"
         " Drums Used (General Midi):\n  T36:808 Bass Drum        \n"},
        {"no drums, still a report", "A.MID", quiet, "d",
         "A        MID                   27 0  1  0:01 \n" + no_drums},
        {"the terminal rule on the name column", "C.MID", control, "T",
         "C        MID                   33 0  1  0:00 a?b\n"},
        {"annotation lines as they are, zero bytes as '_'", "C.MID", controls, "5",
         "C        MID                   35 0  1  0:00 \n   0 Lyri: a\tb_c\n"},
        {"annotation lines by the terminal rule", "C.MID", controls, "5T",
         "C        MID                   35 0  1  0:00 \n   0 Lyri: a?b_c\n"},
        {"the lines after the first by the terminal rule", "C.MID", two_controls, "5T",
         "C        MID                   40 0  1  0:00 \n   0 Lyri: a?b\n   0 Lyri: c?d\n"},
        {"a second line by the terminal rule too", "W.MID", long_lyric, "5T",
         "W        MID                  100 0  1  0:00 \n   0 Lyri: ?" + std::string(65, 'y') +
             "\n       yyy?\n"},
        {"a long name is shown whole", "LONGER_NAME.MIDI", quiet, "",
         "LONGER_NAME.MIDI                 27 0  1  0:01 \n"},
    };
    std::unique_ptr<listing_sink> sink(new listing_sink);
    for (const listing_case &c : cases) {
        sink->settings = with(c.settings);
        EXPECT_EQ(finished_output(c.file, *sink, c.name), c.listing)
            << c.what << "\n" << hex_dump(c.file);
    }
}

TEST(ListingSink, ThePlainListingIsTheListingWithoutLines)
{
    // A run that shows no lines scans with a sink that the decoder reports
    // nothing to; its listing line must be the one the full sink makes:
    // for every rich file, whole and cut short at each track and inside
    // it, and by the terminal rule.
    EXPECT_FALSE(shows_lines(with("tT")));
    for (const char *letters : {"1", "7", "i", "d"}) EXPECT_TRUE(shows_lines(with(letters))) << letters;
    std::unique_ptr<listing_sink> full(new listing_sink);
    plain_listing_sink plain;
    for (const midi::rich_file &f : midi::all_rich_files()) {
        std::vector<size_t> cuts = {f.data.size(), 0, 13, f.data.size() / 2, f.data.size() - 1};
        for (size_t start : f.track_starts) cuts.insert(cuts.end(), {start, start + 9, start + 20});
        for (bool terminal : {false, true}) {
            full->settings = with(terminal ? "tT" : "t");
            plain.terminal = terminal;
            for (size_t cut : cuts) {
                const std::string data = f.data.substr(0, cut);
                EXPECT_EQ(finished_output(data, plain, f.name), finished_output(data, *full, f.name))
                    << f.name << " cut at " << cut << (terminal ? ", terminal" : "");
            }
        }
    }
    const bytes control = midi::smf(0, 500, {name(0, "a\tb") + end_of_track()});
    full->settings = with("T");
    plain.terminal = true;
    EXPECT_EQ(finished_output(control, plain), finished_output(control, *full));
    EXPECT_EQ(finished_output(control, plain), "T        MID                   33 0  1  0:00 a?b\n");
}

// The lines of a lyric as the listing prints them in track 0 untimed: the
// first takes 66 bytes after its head and label, each line after it 70
// after an indent of five; every zero byte is shown as '_'.
std::string expected_lyric_lines(std::string text)
{
    for (char &c : text)
        if (c == 0) c = '_';
    std::string out = "   0 Lyri: " + text.substr(0, 66) + "\n";
    for (size_t at = 66; at < text.size(); at += 70) out += "       " + text.substr(at, 70) + "\n";
    return out;
}

TEST(ListingSink, TextsOfEveryLengthWithZeroBytesAnywhere)
{
    // Texts are copied a word at a time, in words that may overlap, so the
    // lengths around each word size and the zero bytes at their edges are
    // where a copy goes wrong; the other bytes have their high bit set, or
    // are 1, which a test for zero bytes could take for zero.
    std::mt19937 random(2026);
    for (size_t len = 1; len <= 150; ++len) {
        std::string text(len, 'x');
        for (char &c : text) c = "\x01\x7f\x80\xff" "ab"[random() % 6];
        const size_t zero_at[] = {len, 0, 3, 4, 7, 8, 15, 16, len / 2, len - 1};
        for (size_t at : zero_at) {
            std::string with_zero = text;
            if (at < len) with_zero[at] = 0;
            listing_settings settings;
            settings.text[5] = true;
            const bytes file = midi::smf(0, 96, {midi::text(0, 5, with_zero) + end_of_track()});
            EXPECT_EQ(scan_listing(file, settings).lines, expected_lyric_lines(with_zero))
                << "length " << len << ", zero byte at " << at;
        }
    }
    listing_settings settings;
    settings.text[5] = true;
    const std::string zeros(9, '\0');
    EXPECT_EQ(scan_listing(midi::smf(0, 96, {midi::text(0, 5, zeros) + end_of_track()}), settings)
                  .lines,
              "   0 Lyri: _________\n");
}

} // namespace
