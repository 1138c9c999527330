// The row of a file as the table's sink finishes it: what the scan found
// and what the search found, with the record's values counted.
#include "csv/csv_sink.h"
#include "support/failing_allocation.h"
#include "support/finish_file.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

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

// Each file's row is lost for a reason of its own: one whose Set Tempo
// events cannot be read back from their temporary file (a fault of the
// disk), then one that finds no memory for its row, then one that ran out
// of storage during its scan.
TEST(CsvSink, EachLostRowSaysItsOwnReason)
{
    std::unique_ptr<csv_sink> sink(new csv_sink);
    size_stores(sink->values, 64, 64, 64);
    {
        file_output out;
        sink->start(out);
        sink->values.on_header({1, 1, 96});
        for (uint64_t tick = 0; tick < 100; ++tick) sink->values.on_tempo({500000, 0, tick});
        sink->values.on_track_end({0, 200});
        FILE *spill = sink->values.tempos.entries.spill;
        ASSERT_NE(spill, nullptr);
        // The temporary file now ends before what was stored in it.
        ASSERT_EQ(std::fflush(spill), 0);
        ASSERT_EQ(ftruncate(fileno(spill), 100), 0);
        smf::scan_result scan{};
        EXPECT_FALSE(sink->finish(scan, found_file{"T.MID", "T.MID", 0}, out));
        EXPECT_EQ(sink->values.lost, EIO);
    }
    {
        file_output out;
        sink->start(out);
        sink->values.on_header({0, 1, 96});
        // No temporary file either: the row has nowhere to go.
        out.body.open_spill = [](void *) -> FILE * { return nullptr; };
        smf::scan_result scan{};
        failing_allocations fail({1, 2, 3});
        EXPECT_FALSE(sink->finish(scan, found_file{"U.MID", "U.MID", 0}, out));
        EXPECT_GT(fail.count(), 0);
        EXPECT_EQ(sink->values.lost, ENOMEM) << "the reason of the file before";
    }
    const bytes quiet = midi::smf(0, 500, {end_of_track(1000)});
    EXPECT_NE(finished_output(quiet, *sink), "(not kept)") << "memory again";
    EXPECT_EQ(sink->values.lost, 0);
    {
        file_output out;
        sink->start(out);
        sink->values.incomplete = true;
        smf::scan_result scan{};
        EXPECT_FALSE(sink->finish(scan, found_file{"T.MID", "T.MID", 0}, out));
        EXPECT_EQ(sink->values.lost, ENOMEM);
    }
}

} // namespace
