// The row of a file as the table's sink finishes it: what the scan found
// and what the search found, with the record's values counted.
#include "csv/csv_sink.h"
#include "support/finish_file.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace midi;

struct row_case {
    const char *what;
    std::string name;
    bytes file;
    std::string row;
};

TEST(CsvSink, FinishesTheRow)
{
    const bytes conductor = name(0, "Song") + text(0, 5, "la") + text(0, 5, "li") +
                            text(0, 1, "x") + tempo(0, 400000) + end_of_track(960);
    const bytes band = program(0, 0xC0, 21) + program(0, 0xC9, 24) + note_on(0, 0x99, 36, 100) +
                       note_on(0, 0x99, 38, 90) + note_on(0, 0x99, 36, 90) +
                       note_on(0, 0x90, 60, 1) + end_of_track(480);
    const bytes lyrics = midi::smf(1, 480, {conductor, band});
    const bytes quiet = midi::smf(0, 500, {end_of_track(1000)});
    const bytes smpte = midi::smf(0, 0xE728, {end_of_track(2000)});
    const row_case cases[] = {
        {"a quiet file", "A.MID", quiet,
         "A.MID,,27," + md5_of(quiet) + ",,true,,0,1,500,,,0:01,1000000,,,,,,,,,0,,0,0,0,0\n"},
        {"a refused header", "BAD.MID", "RIFF....",
         "BAD.MID,,8," + md5_of("RIFF....") +
             ",,false,** unknown type,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n"},
        {"texts, lyrics, programs and drum notes counted", "L.MID", lyrics,
         "L.MID,," + std::to_string(lyrics.size()) + "," + md5_of(lyrics) + "," +
             notes_at_tick_zero({128 + 36, 128 + 38, 128 + 36, 60}) +
             ",true,,1,2,480,,,0:00,800000,,Song,400000,400000,400000,1,,,4,1 10,4,2,2,2\n"},
        {"an SMPTE time base", "S.MID", smpte,
         "S.MID,,27," + md5_of(smpte) + ",,true,,0,1,,25,40,0:02,2000000,,,,,,,,,0,,0,0,0,0\n"},
    };
    std::unique_ptr<csv_sink> sink(new csv_sink);
    for (const row_case &c : cases)
        EXPECT_EQ(finished_output(c.file, *sink, c.name), c.row) << c.what << "\n"
                                                                 << hex_dump(c.file);
}

TEST(CsvSink, ARowMissingAnEventIsNotKept)
{
    std::unique_ptr<csv_sink> sink(new csv_sink);
    const bytes file = midi::smf(0, 500, {tempo(0, 400000) + end_of_track(1000)});
    ASSERT_NE(finished_output(file, *sink), "(not kept)");
    // Storage that ran out during the scan leaves values that would say
    // something false about the file.
    file_output out;
    sink->start(out);
    sink->values.incomplete = true;
    smf::scan_result scan{};
    EXPECT_FALSE(sink->finish(scan, found_file{"T.MID", "T.MID", 0}, out));
}

} // namespace
