// Program change lines under -i, and the drum kit they select for -d.
#include "support/e2e.h"
#include "support/midi_builder.h"

namespace {

using namespace midi;

// The same three-track file runs under three option sets, so only the options can account for the
// differing output. The low four bits of the status byte hold the channel counted from zero, so
// 0xC9 prints as channel 10 and 0xC0 as channel 1. On channel 10 the program number is looked up
// as a drum kit, elsewhere as an instrument.
TEST(ProgramChange, ExampleLines)
{
    // Track 0: program 56 on channel 10 at 0:00; track 1: program 0 on
    // channel 1; track 2: program 25 on channel 10 at 1:05.
    const bytes file = smf(1, 500, {program(0, 0xC9, 56) + end_of_track(),
                                    program(0, 0xC0, 0) + end_of_track(),
                                    program(65000, 0xC9, 25) + end_of_track()});
    // The size is 14 header bytes plus tracks of 15, 15 and 17, making 61; the last is longer
    // because a delta of 65000 takes three bytes. With 500 ticks to a quarter note and the default
    // tempo of half a second per quarter, 65000 ticks are 130 quarters, or 65 seconds: 1:05.
    const std::string line = "P        MID                   61 1  3  1:05 \n";
    // The number before "Midi" is the track, counted from 0; -t puts the event's time in front of
    // it and changes nothing else. The last case shows that -t alone brings out no program lines.
    const e2e_case cases[] = {
        {"without -t", {{"P.MID", file}}, {"-hi", "P.MID"},
         line + "   0 Midi    Channel 10 set Unknown Drum Set\n"
                "   1 Midi    Channel  1 set Acoustic Grand Piano\n"
                "   2 Midi    Channel 10 set Electric Drum Set\n"},
        {"with -t", {{"P.MID", file}}, {"-hit", "P.MID"},
         line + "   0:00  0 Midi    Channel 10 set Unknown Drum Set\n"
                "   0:00  1 Midi    Channel  1 set Acoustic Grand Piano\n"
                "   1:05  2 Midi    Channel 10 set Electric Drum Set\n"},
        {"nothing without -i", {{"P.MID", file}}, {"-ht", "P.MID"}, line},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(ProgramChange, ChannelsAndRunningStatus)
{
    // There is no End of Track here, so the listing line must report the unexpected end while the
    // four program lines still appear. The size is 14 + 8 + 4 * 3 = 34.
    const bytes channels = smf(0, 500, {program(0, 0xC0, 24) + program(0, 0xC8, 127) +
                                        program(0, 0xC9, 0) + program(0, 0xCF, 80)});
    // One status byte, then three pairs of delta time and program number.
    const bytes running = smf(0, 500, {program(0, 0xC5, 40) + raw({0x87, 0x68, 41}) +
                                       raw({0x8F, 0x50, 42}) + end_of_track()});
    // 0x90 stands where the program belongs: it is taken as data and makes
    // no line; the 0x3C after the next delta is a running-status program.
    const bytes high_bit = smf(0, 500, {event(0, {0xC0, 0x90}) +
                                        raw({0x00, 0x3C, 0x00, 0xFF, 0x2F, 0x00})});
    // 1000 ticks are two quarters, or one second. "after" has a delta of 0, so it shares the
    // program change's 0:01, and only event order places it below.
    const bytes mixed = smf(0, 500, {text(0, 1, "before") + program(1000, 0xC0, 0) +
                                     text(0, 1, "after") + end_of_track()});
    // In the running status case the deltas are 0x87 0x68 = 7 * 128 + 104 = 1000 ticks and 0x8F
    // 0x50 = 15 * 128 + 80 = 2000 ticks, so the times add up to 0:01 and 0:03. In the last case
    // 0x3C is program 60, the French Horn.
    const e2e_case cases[] = {
        {"text and program lines in event order", {{"M.MID", mixed}}, {"-h1it", "M.MID"},
         "M        MID                   49 0  1  0:01 \n"
         "   0:00  0 Text: before\n"
         "   0:01  0 Midi    Channel  1 set Acoustic Grand Piano\n"
         "   0:01  0 Text: after\n"},
        {"channels 1, 9, 10 and 16", {{"C.MID", channels}}, {"-hi", "C.MID"},
         "C        MID                   34 0  1  0:00 ** unexpected end of file\n"
         "   0 Midi    Channel  1 set Acoustic Nylon Guitar\n"
         "   0 Midi    Channel  9 set Gun Shot\n"
         "   0 Midi    Channel 10 set Standard Drum Set\n"
         "   0 Midi    Channel 16 set Lead 1 (square)\n"},
        {"running status, each with its own time", {{"R.MID", running}}, {"-hit", "R.MID"},
         "R        MID                   35 0  1  0:03 \n"
         "   0:00  0 Midi    Channel  6 set Violin\n"
         "   0:01  0 Midi    Channel  6 set Viola\n"
         "   0:03  0 Midi    Channel  6 set Cello\n"},
        {"a data byte with its top bit set", {{"H.MID", high_bit}}, {"-hi", "H.MID"},
         "H        MID                   31 0  1  0:00 \n"
         "   0 Midi    Channel  1 set French Horn\n"},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// These are plain arrays, so a case that joins one to a string literal must first wrap it in
// std::string; two arrays can't be added.
const char report_head[] = " Drums Used (General Midi):\n";
// Each entry is padded to 25 characters and a row holds up to three, so the trailing blanks count.
// The leading letter is the kit: S standard, T TR-808, B brush.
const char row_1[] = "  S35:Ac. Bass [Kick 2]    S36:Bass Drum 1 [Kick 1] S38:Ac. Snare [Snare 1]  \n";
// The second row when no TR-808 note follows; a short row gets no padding for its absent entries.
const char row_2_kit_0[] = "  S42:Closed Hi-Hat        S46:Open Hi-Hat          \n";
const char row_2[] = "  S42:Closed Hi-Hat        S46:Open Hi-Hat          T36:808 Bass Drum        \n";
const char row_3[] = "  T38:808 Snare Drum       \n";

// Each file plays drum notes around a program change, and the letter in the report shows which kit
// was in force when the note was read.
TEST(ProgramChange, DrumKitSelection)
{
    // Notes 35, 36, 38, 42 and 46 under the standard kit, then a program
    // change to 24 on channel 10 and notes 36 and 38 again.
    const bytes kits = smf(0, 500, {note_on(0, 0x99, 35, 100) + raw({0, 36, 100, 0, 38, 100,
                                                                      0, 42, 100, 0, 46, 0}) +
                                    program(0, 0xC9, 24) + note_on(0, 0x99, 36, 100) +
                                    raw({0, 38, 100}) + end_of_track()});
    // Note 46 has velocity 0 in this file, yet the report is still expected to list it.
    const std::string kits_line = "K        MID                   52 0  1  0:00 \n";
    // This file and the next hold the same events with the tracks swapped. All deltas are 0, so
    // time can't tell them apart: the order in which the tracks are read decides whether note 38
    // is reported as B38 or S38.
    const bytes first_track = smf(1, 500, {program(0, 0xC9, 40) + end_of_track(),
                                           note_on(0, 0x99, 38, 1) + end_of_track()});
    const bytes last_track = smf(1, 500, {note_on(0, 0x99, 38, 1) + end_of_track(),
                                          program(0, 0xC9, 40) + end_of_track()});
    // Kit 6 is a name only: the notes after it count under the standard kit.
    const bytes unknown = smf(0, 500, {program(0, 0xC9, 24) + program(0, 0xC9, 56) +
                                       note_on(0, 0x99, 36, 1) + end_of_track()});
    // Program 48 goes to channel 1 after the TR-808 kit is chosen on channel 10, so note 36 must
    // still come out as T36.
    const bytes other_channel = smf(0, 500, {program(0, 0xC9, 24) + program(0, 0xC0, 48) +
                                             note_on(0, 0x99, 36, 1) + end_of_track()});
    // With -i the second 36 and 38 of K.MID become T36 and T38, giving seven entries in rows of
    // three, three and one. Without -i they merge with the earlier S36 and S38, since a note is
    // listed once per kit, and five entries remain.
    const e2e_case cases[] = {
        {"the report example", {{"K.MID", kits}}, {"-hid", "K.MID"},
         kits_line + "   0 Midi    Channel 10 set TR-808 Drum Set\n" + report_head + row_1 +
             row_2 + row_3},
        {"without -i every note is the standard kit's", {{"K.MID", kits}}, {"-hd", "K.MID"},
         kits_line + report_head + row_1 + row_2_kit_0},
        {"a kit chosen in the first track governs later tracks",
         {{"F.MID", first_track}}, {"-hid", "F.MID"},
         "F        MID                   45 1  2  0:00 \n"
         "   0 Midi    Channel 10 set Brush Percussion Set\n" +
             std::string(report_head) + "  B38:Brush Swish          \n"},
        {"one in the last track changes nothing before it",
         {{"L.MID", last_track}}, {"-hid", "L.MID"},
         "L        MID                   45 1  2  0:00 \n"
         "   1 Midi    Channel 10 set Brush Percussion Set\n" +
             std::string(report_head) + "  S38:Ac. Snare [Snare 1]  \n"},
        {"the unknown kit counts as the standard kit", {{"U.MID", unknown}}, {"-hid", "U.MID"},
         "U        MID                   36 0  1  0:00 \n"
         "   0 Midi    Channel 10 set TR-808 Drum Set\n"
         "   0 Midi    Channel 10 set Unknown Drum Set\n" +
             std::string(report_head) + "  S36:Bass Drum 1 [Kick 1] \n"},
        {"other channels leave the kit alone", {{"O.MID", other_channel}}, {"-hid", "O.MID"},
         "O        MID                   36 0  1  0:00 \n"
         "   0 Midi    Channel 10 set TR-808 Drum Set\n"
         "   0 Midi    Channel  1 set String Ensemble 1\n" +
             std::string(report_head) + "  T36:808 Bass Drum        \n"},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

} // namespace
