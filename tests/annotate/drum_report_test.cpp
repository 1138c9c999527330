// The drum marks and the drum report, fed directly and through the scanner.
#include "annotate/drum_report.h"

#include "support/midi_builder.h"
#include "support/scan_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace midi;

// Checks which drum notes get marked and how the marks are printed. Marks come about in two ways:
// strike_all sets them directly, and the scanner tests decode MIDI bytes built in memory. Both
// give a drum_usage_record, which drum_report turns into one string, so a case compares the whole
// report with its spaces and line ends. The last test reuses one sink over several scans to show
// that nothing carries over.
const std::string heading = " Drums Used (General Midi):\n  ";
// The heading ends with the two spaces that indent the first row, so an expected text adds its
// first row without them, while later rows bring their own. With nothing struck, those two spaces
// stand alone on their line.
const std::string none_report = heading + "\n   <None>\n\n";

// What the drum report of usage prints.
std::string drum_report(const drum_usage_record &usage)
{
    file_output out;
    append_drum_report(usage, out);
    return output_text(out);
}

using strike = std::pair<int, int>;   // kit, note

drum_usage_record strike_all(const std::vector<strike> &strikes)
{
    drum_usage_record usage;
    clear_drum_usage(usage);
    for (const strike &s : strikes) {
        // A mark goes to the kit that is current when it is made, so the kit must be set before
        // mark_drum_note, for each strike anew.
        usage.kit = int16_t(s.first);
        mark_drum_note(usage, uint8_t(s.second));
    }
    return usage;
}

TEST(DrumReport, TheWorkedExample)
{
    drum_usage_record usage =
        strike_all({{0, 35}, {0, 36}, {0, 38}, {0, 42}, {0, 46}, {3, 36}, {3, 38}});
    // Seven entries at three to a row make rows of 3, 3 and 1. The kits share rows: T36 of kit 3
    // fills the place left after S46 of kit 0.
    const std::string rows[] = {
        "  S35:Ac. Bass [Kick 2]    S36:Bass Drum 1 [Kick 1] S38:Ac. Snare [Snare 1]  ",
        "  S42:Closed Hi-Hat        S46:Open Hi-Hat          T36:808 Bass Drum        ",
        "  T38:808 Snare Drum       ",
    };
    // An entry is padded to 25 characters and a row starts with two spaces: 2 + 3 * 25 = 77 for a
    // full row, 2 + 25 = 27 for a single entry. The padding stays at the end of the row.
    EXPECT_EQ(rows[0].size(), 77u);
    EXPECT_EQ(rows[1].size(), 77u);
    EXPECT_EQ(rows[2].size(), 27u);
    EXPECT_EQ(drum_report(usage), " Drums Used (General Midi):\n" + rows[0] + "\n" + rows[1] + "\n" +
                                 rows[2] + "\n");
}

TEST(DrumReport, EntriesAndRows)
{
    struct report_case {
        const char *what;
        std::vector<strike> strikes;
        std::string out;
    };
    // The kit picks the letter, S, P, E, T, B and O for 0 to 5, and can change the name: note 36
    // is "Bass Drum 1 [Kick 1]" in kit 0 and "808 Bass Drum" in kit 3. Entries go by kit, then by
    // note. A note is marked, not counted, so a hundred strikes give one entry. Notes outside 27
    // to 88 are dropped, whatever the kit.
    const report_case cases[] = {
        {"nothing struck", {}, none_report},
        {"one entry", {{0, 42}}, heading + "S42:Closed Hi-Hat        \n"},
        {"three entries fill one row",
         {{0, 49}, {0, 51}, {0, 57}},
         heading + "S49:Crash Cymbal 1       S51:Ride Cymbal 1        S57:Crash Cymbal 2       \n"},
        {"a fourth entry opens a second row",
         {{0, 49}, {0, 51}, {0, 57}, {0, 59}},
         heading + "S49:Crash Cymbal 1       S51:Ride Cymbal 1        S57:Crash Cymbal 2       \n"
                   "  S59:Ride Cymbal 2        \n"},
        {"notes 27 and 88 count, 26 and 89 do not",
         {{0, 26}, {0, 27}, {0, 88}, {0, 89}, {0, 0}, {0, 127}, {0, 255}},
         heading + "S27:[High Q]             S88:[empty]              \n"},
        {"notes 26 and 89 under other kits", {{1, 26}, {1, 89}, {4, 26}, {5, 89}}, none_report},
        {"kits in order, notes rising within a kit, whatever the order struck",
         {{5, 88}, {5, 31}, {0, 88}, {2, 40}, {0, 27}},
         heading + "S27:[High Q]             S88:[empty]              E40:Gated SD             \n"
                   "  O31:[Sticks]             O88:Applause             \n"},
        {"one note under two kits is shown twice",
         {{3, 36}, {0, 36}},
         heading + "S36:Bass Drum 1 [Kick 1] T36:808 Bass Drum        \n"},
        {"every kit letter",
         {{0, 37}, {1, 37}, {2, 37}, {3, 37}, {4, 37}, {5, 37}},
         heading + "S37:Side Stick           P37:Side Stick           E37:Side Stick           \n"
                   "  T37:808 Rim Shot         B37:Side Stick           O37:Side Stick           \n"},
        {"a note struck a hundred times", std::vector<strike>(100, {1, 36}),
         heading + "P36:MONDO Kick           \n"},
    };
    for (const report_case &c : cases) {
        EXPECT_EQ(drum_report(strike_all(c.strikes)), c.out) << c.what;
    }
}

TEST(DrumUsage, ClearForgetsMarksAndKit)
{
    drum_usage_record usage = strike_all({{0, 36}, {4, 38}, {5, 88}});
    // The kit is not 0 when the clear begins, so the check for 0 passes only if the clear resets
    // it.
    usage.kit = 4;
    clear_drum_usage(usage);
    EXPECT_EQ(usage.kit, 0);
    EXPECT_EQ(drum_report(usage), none_report);
    // No kit is set after the clear, so the mark lands in kit 0 and prints as S. That it prints
    // alone shows that the three earlier marks are gone.
    mark_drum_note(usage, 38);
    EXPECT_EQ(drum_report(usage), heading + "S38:Ac. Snare [Snare 1]  \n");
}

// The notes the scanner hands over, and those it must not.
TEST(DrumUsage, MarkedByTheScanner)
{
    struct scan_case {
        const char *what;
        bytes file;
        std::string out;
    };
    // Channel 10 is the low nibble 9, so 0x99 is its note-on, and 0x98 and 0x9A belong to channels
    // 9 and 11. In a raw run each group is a delta time and two data bytes under the running
    // status: 10, 38, 100 strikes note 38 ten ticks later. After 0xF4 no End of Track follows, so
    // the scan runs into the end of the file. In the last case the bytes past the end read as 0,
    // and note 0 lies outside the marked range.
    const scan_case cases[] = {
        {"no channel-10 note-on", midi::smf(0, 96, {note_on(0, 0x90, 36, 100) + end_of_track()}),
         none_report},
        {"note-ons on channels 9 and 11 are not drums",
         midi::smf(0, 96, {note_on(0, 0x98, 36, 100) + note_on(0, 0x9A, 38, 100) + end_of_track()}),
         none_report},
        {"velocity 0 still counts",
         midi::smf(0, 96, {note_on(0, 0x99, 42, 0) + end_of_track()}),
         heading + "S42:Closed Hi-Hat        \n"},
        {"note-off and key pressure on channel 10 mark nothing",
         midi::smf(0, 96, {note_on(0, 0x89, 36, 64) + note_on(0, 0xA9, 38, 64) + end_of_track()}),
         none_report},
        {"running-status repeats are marked",
         midi::smf(0, 96, {event(0, {0x99, 35, 100}) + raw({10, 38, 100, 10, 42, 0, 10, 46, 90}) +
                     end_of_track()}),
         heading + "S35:Ac. Bass [Kick 2]    S38:Ac. Snare [Snare 1]  S42:Closed Hi-Hat        \n"
                   "  S46:Open Hi-Hat          \n"},
        {"running status of a note-off marks nothing",
         midi::smf(0, 96, {event(0, {0x89, 35, 0}) + raw({10, 38, 0}) + end_of_track()}),
         none_report},
        {"running status of key pressure marks nothing",
         midi::smf(0, 96, {event(0, {0xA9, 35, 1}) + raw({10, 38, 1}) + end_of_track()}),
         none_report},
        {"the data bytes of other events are not notes",
         midi::smf(0, 96, {event(0, {0xB9, 36, 38}) + event(0, {0xE9, 40, 42}) +
                     program(0, 0xC9, 44) + event(0, {0xD9, 46}) + end_of_track()}),
         none_report},
        {"notes of every track count",
         midi::smf(1, 96, {note_on(0, 0x99, 49, 1) + end_of_track(), note_on(0, 0x99, 51, 1) +
                                                                   end_of_track()}),
         heading + "S49:Crash Cymbal 1       S51:Ride Cymbal 1        \n"},
        {"notes before an early stop stay marked",
         midi::smf(0, 96, {note_on(0, 0x99, 56, 100) + event(0, {0xF4})}),
         heading + "S56:Cowbell              \n"},
        {"a file ending after the status byte marks nothing",
         header(0, 1, 96) + track_with_length(2, raw({0, 0x99})), none_report},
    };
    for (const scan_case &c : cases)
        EXPECT_EQ(drum_report(scan_listing(c.file).drums), c.out) << c.what << hex_dump(c.file);
}

TEST(DrumUsage, AHundredStrikesThroughTheScanner)
{
    bytes events = event(0, {0x99, 75, 100});
    // The status byte is given once, so these 99 strikes are all running-status repeats, one tick
    // apart. Odd ones have velocity 0 and even ones 100, and both kinds must fold into the one
    // entry.
    for (int i = 1; i < 100; ++i) events += raw({1, 75, i % 2 ? 0 : 100});
    EXPECT_EQ(drum_report(scan_listing(midi::smf(0, 96, {events + end_of_track()})).drums),
              heading + "S75:Claves               \n");
}

// A file's scan starts from nothing, even one that fails before a track.
TEST(DrumUsage, EveryScanStartsClear)
{
    struct scan_case {
        const char *what;
        bytes file;
    };
    // The second file fails on its chunk id and the third on its format, 3 being above 2. The
    // third does hold a channel 10 note, but read_header returns false before a track is read, so
    // the note must not be marked.
    const scan_case cases[] = {
        {"a file without drums", midi::smf(0, 96, {end_of_track()})},
        {"a refused header", "RIFF...."},
        {"an unknown format", header(3, 1, 96) + track(note_on(0, 0x99, 36, 1))},
    };
    // Leaves both a kit other than 0 and a mark in the sink, so that the next scan has something
    // of each kind to clear.
    const bytes drums = midi::smf(0, 96, {program(0, 0xC9, 25) + note_on(0, 0x99, 36, 1) +
                                    end_of_track()});
    listing_settings settings;
    settings.instruments = true;
    std::unique_ptr<listing_sink> sink(new listing_sink);
    file_output out;
    sink->settings = settings;
    for (const scan_case &c : cases) {
        sink->start(out);
        scan_bytes(drums, *sink);
        // Without this the check for kit 0 below would also pass if the program change had never
        // taken effect.
        ASSERT_EQ(sink->drums.kit, 2) << "the electric kit was chosen";
        sink->start(out);
        scan_bytes(c.file, *sink);
        EXPECT_EQ(sink->drums.kit, 0) << c.what;
        EXPECT_EQ(drum_report(sink->drums), none_report) << c.what;
        // The output outlives the loop body, so it is emptied before the next case starts the sink
        // on it.
        clear_output(out);
    }
}

} // namespace
