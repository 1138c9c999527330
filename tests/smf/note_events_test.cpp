// The note-ons the decoder hands a sink that asks for them: each with its
// track, its tick, its channel, its key and its velocity, running status
// and the runs that cross the window included, and none made of bytes
// read past the end of the file.
#include "support/midi_builder.h"
#include "support/scan_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace midi;

template <unsigned more>
struct note_sink {
    static constexpr unsigned events = smf::want_notes | more;
    std::vector<std::string> seen;

    static std::string n(uint64_t v) { return std::to_string(v); }
    void on_note(const smf::note_event &e)
    {
        seen.push_back("note " + n(uint64_t(e.track)) + " " + n(e.tick) + " ch " + n(e.channel) +
                       " key " + n(e.key) + " vel " + n(e.velocity));
    }
    void on_drum_note(uint8_t note) { seen.push_back("drum " + n(note)); }
    void on_note_on() { seen.push_back("counted"); }
};

struct note_case {
    const char *what;
    bytes file;
    std::vector<std::string> seen;
};

TEST(NoteEvents, EachNoteOnWithItsPlace)
{
    const note_case cases[] = {
        {"a note-on, its running-status repeats, velocity 0 too",
         midi::smf(0, 96, {note_on(0, 0x90, 60, 100) + raw({5, 62, 0, 0x81, 0x00, 64, 1}) +
                           end_of_track()}),
         {"note 0 0 ch 1 key 60 vel 100", "note 0 5 ch 1 key 62 vel 0",
          "note 0 133 ch 1 key 64 vel 1"}},
        {"no other channel event is a note", midi::smf(0, 96, {note_on(0, 0x80, 60, 100) +
                                                               note_on(1, 0xA0, 60, 100) +
                                                               event(1, {0xB0, 7, 100}) +
                                                               note_on(1, 0x9F, 1, 2) +
                                                               end_of_track()}),
         {"note 0 3 ch 16 key 1 vel 2"}},
        {"the tick counts from the start of each track, the track from 0",
         midi::smf(1, 96, {note_on(7, 0x91, 1, 1) + end_of_track(),
                           note_on(3, 0x92, 2, 2) + note_on(4, 0x92, 3, 3) + end_of_track()}),
         {"note 0 7 ch 2 key 1 vel 1", "note 1 3 ch 3 key 2 vel 2", "note 1 7 ch 3 key 3 vel 3"}},
        {"a delta time of five bytes",
         midi::smf(0, 96, {note_on(0, 0x90, 1, 1) + raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 2, 2}) +
                           raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 3, 3}) + end_of_track()}),
         {"note 0 0 ch 1 key 1 vel 1", "note 0 4294967295 ch 1 key 2 vel 2",
          "note 0 8589934590 ch 1 key 3 vel 3"}},
        {"a note cut after its velocity is a note",
         header(0, 1, 96) + track_with_length(9, note_on(2, 0x90, 60, 100)),
         {"note 0 2 ch 1 key 60 vel 100"}},
        {"a velocity read past the end is none",
         header(0, 1, 96) + track_with_length(9, note_on(0, 0x90, 1, 1) + raw({2, 60})),
         {"note 0 0 ch 1 key 1 vel 1"}},
        {"a key read past the end is none",
         header(0, 1, 96) + track_with_length(9, note_on(0, 0x90, 1, 1) + raw({2})),
         {"note 0 0 ch 1 key 1 vel 1"}},
        {"a refused header reports nothing", "MThd" + be32(6) + be16(3) + be16(1) + be16(96) +
                                                 track(note_on(0, 0x90, 1, 1) + end_of_track()),
         {}},
    };
    for (const note_case &c : cases) {
        SCOPED_TRACE(hex_dump(c.file));
        note_sink<0> sink;
        scan_bytes(c.file, sink);
        EXPECT_EQ(sink.seen, c.seen) << c.what;
    }
}

TEST(NoteEvents, WithDrumsAndCountsInFileOrder)
{
    // A sink that wants all three sees each note-on once of each kind, in
    // the order of the file: the drum note when its key is read, then the
    // count and the note event once its velocity is.
    note_sink<smf::want_drum_notes | smf::want_note_count> sink;
    scan_bytes(midi::smf(0, 96, {note_on(0, 0x99, 36, 100) + raw({1, 38, 0}) +
                                 note_on(0, 0x90, 60, 1) + end_of_track()}),
               sink);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"drum 36", "counted",
                                                   "note 0 0 ch 10 key 36 vel 100", "drum 38",
                                                   "note 0 1 ch 10 key 38 vel 0", "counted",
                                                   "note 0 1 ch 1 key 60 vel 1"}));
}

TEST(NoteEvents, RunsOfRepeatsAcrossTheWindow)
{
    // Runs long enough to cross the edge of any window, with delta times
    // of one and of two bytes, so that the walk in the window and the
    // byte-by-byte path both run; on channel 10 and on another.
    for (int status : {0x99, 0x93}) {
        std::vector<std::string> seen;
        bytes events = note_on(0, status, 35, 1);
        seen.push_back("note 0 0 ch " + std::to_string((status & 0x0F) + 1) + " key 35 vel 1");
        uint64_t tick = 0;
        for (int i = 0; i < 3000; ++i) {
            int key = 35 + i % 40, velocity = i % 3 ? 64 : 0;
            if (i % 2) {
                events += raw({0x81, 0x00, key, velocity});
                tick += 128;
            } else {
                events += raw({1, key, velocity});
                tick += 1;
            }
            seen.push_back("note 0 " + std::to_string(tick) + " ch " +
                           std::to_string((status & 0x0F) + 1) + " key " + std::to_string(key) +
                           " vel " + std::to_string(velocity));
        }
        note_sink<0> sink;
        scan_bytes(midi::smf(0, 96, {events + end_of_track()}), sink);
        EXPECT_EQ(sink.seen, seen) << "status " << status;
    }
}

} // namespace
