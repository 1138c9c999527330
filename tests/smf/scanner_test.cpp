/*
 * Builds small MIDI files in memory, scans them and compares the message, the header fields and
 * the playing time with exact values. The first tests are tables of scan_case rows that check()
 * passes through scan_bytes; the last three call the scan directly, for a sum worked out in place,
 * a bad handle and two scans in a row. Many rows use a division of 500 with the default tempo of
 * 500000 microseconds a quarter note, so that one tick is 1000 microseconds and the expected time
 * is the tick total times 1000.
 */
#include "support/midi_builder.h"
#include "support/scan_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace midi;

// One row: the bytes of a file and what the scan must report for them. The result is 1 when the
// header is refused or a track chunk is not where it should be. It stays 0 when trouble is met
// inside a track, so a row may expect 0 together with a "**" message.
struct scan_case {
    const char *what;
    bytes file;
    int result;
    const char *midi_name;
    // The format as a digit, or '-' when the header was refused.
    char format_char;
    // The header's count read as a signed 16-bit number, not the number of chunks found: three
    // announced and two present still expects 3.
    int track_count;
    // Time counted before a failure is kept, so rows with a message may expect a value other than
    // 0.
    uint64_t time_usec;
};

// Uses EXPECT rather than ASSERT, so one wrong field hides neither the other fields nor the rows
// after it.
void check(const scan_case &c)
{
    // Adds the file's bytes to the message of each failure below, as the rows are built by helpers
    // and their bytes are not visible in the table.
    SCOPED_TRACE(hex_dump(c.file));
    scan_outcome o = scan_bytes(c.file);
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.midi_name, c.midi_name) << c.what;
    EXPECT_EQ(o.format_char, c.format_char) << c.what;
    EXPECT_EQ(o.track_count, c.track_count) << c.what;
    EXPECT_EQ(o.file_time_usec, c.time_usec) << c.what;
}

TEST(ScanMidiFile, RefusedHeaders)
{
    // The id is judged first: "MThx" with format 7 is an unknown type, not an unknown format.
    // Three bytes are too few to match the id and give the same message, while a full "MThd" with
    // nothing after it is an unexpected end of file. A header length other than 6 is reported as
    // an unknown format.
    const scan_case cases[] = {
        {"empty file", "", 1, "** unknown type", '-', 0, 0},
        {"text file", "These are not MIDI bytes.\n", 1, "** unknown type", '-', 0, 0},
        {"too short for the id", "MTh", 1, "** unknown type", '-', 0, 0},
        {"wrapped in another container",
         "RIFF" + be32(100) + header(0, 1, 480), 1, "** unknown type", '-', 0, 0},
        {"id checked before format", "MThx" + be32(8) + be16(7) + be16(1) + be16(96),
         1, "** unknown type", '-', 0, 0},
        {"header length 8", "MThd" + be32(8) + be16(0) + be16(1) + be16(96) + be16(0),
         1, "** unknown MIDI format", '-', 0, 0},
        {"format 3", header(3, 1, 96) + track(end_of_track()),
         1, "** unknown MIDI format", '-', 0, 0},
        {"cut inside the header", "MThd" + be32(6) + be16(1), 1,
         "** unexpected end of file", '-', 0, 0},
        {"cut after the id", "MThd", 1, "** unexpected end of file", '-', 0, 0},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, TrackCounts)
{
    // 0x8000 becomes -32768, so no track is read and the 500 ticks present count for nothing. A
    // missing "MTrk" ends the scan without a search for the next one: with "XX" after the first
    // track, only that track's 1000 ticks are in the time.
    const scan_case cases[] = {
        {"no tracks", header(1, 0, 480), 0, "", '1', 0, 0},
        {"negative track count", header(1, 0x8000, 480) + track(end_of_track(500)),
         0, "", '1', -32768, 0},
        {"fewer track chunks than announced",
         header(1, 3, 500) + track(end_of_track(1000)) + track(end_of_track(2000)),
         1, "** MTrk not found.  Bad file?", '1', 3, 2000000},
        {"stray bytes between tracks",
         header(1, 2, 500) + track(end_of_track(1000)) + "XX" + track(end_of_track(0)),
         1, "** MTrk not found.  Bad file?", '1', 2, 1000000},
        {"a chunk of another type between tracks",
         header(1, 2, 500) + track(end_of_track(0)) + "XFIL" + be32(0) +
             track(end_of_track(0)),
         1, "** MTrk not found.  Bad file?", '1', 2, 0},
        {"bytes after the last track are never read",
         header(0, 1, 500) + track(end_of_track(1000)) + "garbage", 0, "", '0', 1, 1000000},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, TimeBaseAndTempo)
{
    // Microseconds per tick are divided out first and truncated: 500000 / 480 gives 1041, and 1041
    // * 1920 is 1998720, not 2000000. A division with its top bit set is SMPTE: 0xE728 is -25
    // frames and 40 ticks, 1000 ticks a second. A Set Tempo of one byte fills the high byte, so
    // 0x07 means 0x070000, and a fourth byte is ignored. A division that would divide by zero
    // gives time 0.
    const scan_case cases[] = {
        {"1920 ticks at 480 truncate per tick", midi::smf(0, 480, {end_of_track(1920)}),
         0, "", '0', 1, 1998720},
        {"default tempo", midi::smf(0, 500, {end_of_track(1000)}), 0, "", '0', 1, 1000000},
        {"tempo change mid-track",
         midi::smf(0, 500, {note_on(1000, 0x90, 60, 1) + tempo(0, 1000000) + end_of_track(1000)}),
         0, "", '0', 1, 3000000},
        {"tempo carried into the next track",
         midi::smf(1, 500, {tempo(0, 1000000) + end_of_track(1000), end_of_track(3000)}),
         0, "", '1', 2, 6000000},
        {"format 1 is the longest track",
         midi::smf(1, 500, {end_of_track(10000), end_of_track(30000), end_of_track(20000)}),
         0, "", '1', 3, 30000000},
        {"format 2 is the sum of the tracks",
         midi::smf(2, 500, {end_of_track(10000), end_of_track(30000), end_of_track(20000)}),
         0, "", '2', 3, 60000000},
        {"SMPTE 25 frames of 40 ticks", midi::smf(0, 0xE728, {end_of_track(1000)}),
         0, "", '0', 1, 1000000},
        {"SMPTE ignores Set Tempo",
         midi::smf(0, 0xE728, {tempo(0, 250000) + end_of_track(1000)}), 0, "", '0', 1, 1000000},
        {"SMPTE 29 frames are 29", midi::smf(0, 0xE302, {end_of_track(58)}),
         0, "", '0', 1, 58 * (1000000 / 58)},
        {"division 0", midi::smf(0, 0, {end_of_track(1000)}), 0, "", '0', 1, 0},
        {"SMPTE with 0 ticks per frame", midi::smf(0, 0xE700, {end_of_track(1000)}),
         0, "", '0', 1, 0},
        {"Set Tempo of one byte", midi::smf(0, 500, {meta(0, 0x51, raw({0x07})) + end_of_track(500)}),
         0, "", '0', 1, 500 * (0x070000 / 500)},
        {"Set Tempo of four bytes",
         midi::smf(0, 500, {meta(0, 0x51, raw({0x0F, 0x42, 0x40, 0x99})) + end_of_track(500)}),
         0, "", '0', 1, 1000000},
        // Times are 64-bit: a product past 2^32 is kept whole.
        {"a product past 2^32 does not wrap",
         midi::smf(0, 1, {tempo(0, 0xFFFFFF) + end_of_track(0x1000) + ""}),
         0, "", '0', 1, 68719472640u},   // 0xFFFFFF * 0x1000
        {"a two-hour file",
         midi::smf(0, 500, {end_of_track(7200000)}), 0, "", '0', 1, 7200000000u},
        {"format 2 sums past 2^32",
         midi::smf(2, 500, {end_of_track(3000000), end_of_track(3000000)}),
         0, "", '2', 2, 6000000000u},
        // 5,000 deltas of 2^28 - 1 ticks at 0xFFFFFF us a tick pass 2^64:
        // the time stays at the largest value.
        {"a time past 2^64 stays at its largest value",
         midi::smf(0, 1, {tempo(0, 0xFFFFFF) +
                          [] {
                              bytes b;
                              // Each delta adds just under 2^52 microseconds, so the total passes
                              // 2^64 after a little over 4096 events; 5000 leaves a margin.
                              for (int i = 0; i < 5000; ++i)
                                  b += note_on(0x0FFFFFFF, 0x80, 1, 1);
                              return b;
                          }() +
                          end_of_track()}),
         0, "", '0', 1, UINT64_MAX},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, EventsAndRunningStatus)
{
    bytes long_meta(300, 'x');
    // Expected times are sums of deltas. In the first row 0 + 100 + 100 + 300 is 500 ticks, or
    // 500000 microseconds. 0x81 0x80 0x00 is 16384 ticks, 0x80 0x80 0x80 0x00 is 0 and 0x81 0x00
    // is 128, together 16512. In the last row 0x90 is taken as the program number, then 0x00 0x3C
    // is a second program change, and 0x64 is the delta of 100 before End of Track.
    const scan_case cases[] = {
        {"notes under running status",
         midi::smf(0, 500, {note_on(0, 0x90, 60, 100) + raw({100, 62, 100, 100, 64, 0}) +
                      end_of_track(300)}),
         0, "", '0', 1, 500000},
        {"one-byte events under running status",
         midi::smf(0, 500, {program(0, 0xC0, 5) + raw({100, 6}) + event(100, {0xD0, 9}) +
                      raw({100, 10}) + end_of_track(200)}),
         0, "", '0', 1, 500000},
        // Delta times of two, three and four bytes between repeats.
        {"long delta times under running status",
         midi::smf(0, 500, {note_on(0, 0x90, 60, 100) + raw({0x81, 0x80, 0x00, 62, 100}) +
                      raw({0x80, 0x80, 0x80, 0x00, 64, 0}) + raw({0x81, 0x00, 65, 0}) +
                      end_of_track(0)}),
         0, "", '0', 1, 16512000},
        {"long delta times between one-byte repeats",
         midi::smf(0, 500, {program(0, 0xC0, 5) + raw({0x81, 0x80, 0x00, 6}) + raw({0x81, 0x00, 7}) +
                      end_of_track(1)}),
         0, "", '0', 1, 16513000},
        {"system common and empty system exclusive",
         midi::smf(0, 500, {event(0, {0xF2, 1, 2}) + event(0, {0xF3, 5}) + event(0, {0xF6}) +
                      sysex(100, "") + event(100, {0xF7, 0}) + end_of_track(300)}),
         0, "", '0', 1, 500000},
        {"system exclusive is skipped", midi::smf(0, 500, {sysex(0, bytes(20000, 0x11)) +
                                                     end_of_track(500)}),
         0, "", '0', 1, 500000},
        {"a meta event longer than its buffer",
         midi::smf(0, 500, {meta(0, 0x7F, long_meta) + text(0, 1, long_meta) + end_of_track(500)}),
         0, "", '0', 1, 500000},
        {"status byte consumed as program number",
         midi::smf(0, 500, {event(0, {0xC0, 0x90}) + raw({0x00, 0x3C, 0x64, 0xFF, 0x2F, 0x00})}),
         0, "", '0', 1, 100000},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, UnknownStatus)
{
    char at_window[40];
    // The 22 bytes of header and chunk start, 4 bytes before the system exclusive data and its
    // 16357 bytes put the next delta at 16383 and the stray 0x3C at 16384. The rows keep a pointer
    // to this buffer, so it must outlive the loop.
    std::snprintf(at_window, sizeof at_window, "** unknown MIDI status %06x:3c", 16384);
    // The message gives the byte's file offset and value in hex. The first event's delta is at
    // 0x16, so its status is at 0x17. After an unknown byte the scan skips to a status it knows
    // and reads that with no delta before it: 0x7F 0x7F after 0xF9 adds no ticks, and 0xFF
    // directly starts End of Track.
    const scan_case cases[] = {
        {"data byte after a meta event",
         midi::smf(0, 500, {text(0, 1, "") + raw({0x00, 0x3C, 0xFF, 0x2F, 0x00})}),
         0, "** unknown MIDI status 00001b:3c", '0', 1, 0},
        {"undefined system status",
         midi::smf(0, 500, {event(0, {0xF1}) + end_of_track(0)}),
         0, "** unknown MIDI status 000017:f1", '0', 1, 0},
        {"only the first is reported",
         midi::smf(0, 500, {event(0, {0xF4}) + raw({0xF5, 0xFD}) + end_of_track(0)}),
         0, "** unknown MIDI status 000017:f4", '0', 1, 0},
        {"skipped bytes add no ticks",
         midi::smf(0, 500, {note_on(1000, 0x90, 1, 1) +
                      raw({0x00, 0xF9, 0x7F, 0x7F, 0xFF, 0x2F, 0x00})}),
         0, "** unknown MIDI status 00001c:f9", '0', 1, 1000000},
        {"offset beyond the first window",
         midi::smf(0, 500, {sysex(0, bytes(16357, 0)) + raw({0x00, 0x3C}) + end_of_track(0)}),
         0, at_window, '0', 1, 0},
        {"a run longer than the window",
         midi::smf(0, 500, {event(0, {0xF4}) + bytes(40000, 0x3C) + raw({0xFE, 0xFF, 0x2F, 0x00})}),
         0, "** unknown MIDI status 000017:f4", '0', 1, 0},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, FilesCutShort)
{
    // Announces a 1000-byte track; the rows that use it supply far less, so the input ends inside
    // the chunk.
    bytes head = header(0, 1, 500) + "MTrk" + be32(1000);
    // A delta counts even when its event is missing: in the second row the final varlen(1000)
    // alone gives the 1000000. An end of file inside a track also stops the reading of later
    // tracks, yet the result stays 0, unlike a missing "MTrk". End of Track is complete once its
    // length is read, so a length of 100 with no data is no error.
    const scan_case cases[] = {
        {"inside a track", head + note_on(1000, 0x90, 60, 100), 0,
         "** unexpected end of file", '0', 1, 1000000},
        {"replaces an unknown status",
         head + event(0, {0xF1}) + raw({0x90, 60, 100}) + varlen(1000), 0,
         "** unexpected end of file", '0', 1, 1000000},
        {"inside a system exclusive", head + sysex(0, bytes(1000, 0)).substr(0, 100), 0,
         "** unexpected end of file", '0', 1, 0},
        {"inside a meta event", head + meta(0, 1, bytes(100, 'a')).substr(0, 50), 0,
         "** unexpected end of file", '0', 1, 0},
        {"End of Track whose length runs past the end", head + raw({0, 0xFF, 0x2F, 100}),
         0, "", '0', 1, 0},
        {"last byte ends the last track", midi::smf(0, 500, {end_of_track(500)}),
         0, "", '0', 1, 500000},
        {"no further track is read",
         header(1, 3, 500) + track(end_of_track(2000)) + "MTrk" + be32(10) +
             note_on(1000, 0x90, 1, 1),
         0, "** unexpected end of file", '1', 3, 2000000},
        {"at the largest track count",
         header(1, 32767, 500) + "MTrk" + be32(10) + note_on(1000, 0x90, 1, 1),
         0, "** unexpected end of file", '1', 32767, 1000000},
    };
    for (const scan_case &c : cases) check(c);
}

TEST(ScanMidiFile, TrackWithoutEndOfTrackRunsIntoTheNextChunk)
{
    // The next chunk's id and length are decoded as events of the same
    // track: "MTrk" gives a delta of 'M', the running-status notes 'T' 'r'
    // with delta 'k', then notes from the length bytes, and so on.
    bytes file = header(1, 2, 500) + track(note_on(0, 0x90, 60, 100)) +
                 track(end_of_track(0));
    scan_outcome o = scan_bytes(file);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.midi_name, "** unexpected end of file");
    EXPECT_EQ(o.track_count, 2);
    // The deltas are 'M' (77), 'k' (107), a 0 among the length bytes, and 0xFF 0x2F, the second
    // track's End of Track read as a delta of 16303. That makes 16487 ticks of 1000 microseconds,
    // after which one data byte is left and the file ends.
    EXPECT_EQ(o.file_time_usec, (0x4Du + 0x6Bu + (0x7Fu << 7 | 0x2Fu)) * 1000u);
}

TEST(ScanMidiFile, CantOpen)
{
    // A file that could not be opened reaches the scan as handle -1.
    std::unique_ptr<smf::scan_state> state(new smf::scan_state);
    quiet_sink sink;
    const smf::scan_result &r = smf::scan_smf(*state, sink, -1, 100);
    EXPECT_EQ(r.status, 1);
    EXPECT_STREQ(r.name_column, "** can't open file");
    EXPECT_STREQ(r.message, "** can't open file");
    EXPECT_FALSE(r.header_accepted);
    // The numeric format stays 0 here, so header_accepted is what tells this from a real format 0
    // file.
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.track_count, 0);
    EXPECT_EQ(r.file_time_usec, 0u);
}

TEST(ScanMidiFile, NothingCarriesOverBetweenFiles)
{
    // Leaves a slow tempo and an unknown status behind. Had the tempo carried over, the next
    // file's 1000 ticks would come to 4000000 microseconds.
    scan_bytes(midi::smf(1, 500, {tempo(0, 2000000) + event(0, {0xF1}) + end_of_track(1000)}));
    scan_outcome o = scan_bytes(midi::smf(0, 500, {end_of_track(1000)}));
    EXPECT_EQ(o.midi_name, "");
    EXPECT_EQ(o.file_time_usec, 1000000u) << "the tempo starts at 500000 again";
}

} // namespace
