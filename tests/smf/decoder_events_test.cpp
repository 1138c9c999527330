// The decoder alone: bytes in, the events its sink is handed out, in order.
#include "support/midi_builder.h"
#include "support/scan_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace midi;

// Writes down every event as a line of text.
struct recording_sink {
    static constexpr unsigned events =
        smf::want_header | smf::want_text | smf::want_programs | smf::want_drum_notes |
        smf::want_tempo | smf::want_signatures | smf::want_channels | smf::want_note_count |
        smf::want_track_ends | smf::want_track_time;
    std::vector<std::string> seen;

    void add(const std::string &s) { seen.push_back(s); }
    static std::string n(uint64_t v) { return std::to_string(v); }
    static std::string at(int32_t track, uint64_t tick)
    {
        return " track " + n(uint64_t(track)) + " tick " + n(tick);
    }

    void on_header(const smf::header_event &e)
    {
        add("header " + n(e.format) + " " + std::to_string(e.tracks) + " " + n(e.division));
    }
    void on_text(const smf::text_event &e)
    {
        add("text " + n(e.type) + " '" + std::string(reinterpret_cast<const char *>(e.data), e.len) +
            "'" + at(e.track, e.tick) + " us " + n(e.time_usec) + (e.names_file ? " names" : ""));
    }
    void on_program(const smf::program_event &e)
    {
        add("program " + n(e.channel) + " " + n(e.program) + at(e.track, e.tick) + " us " +
            n(e.time_usec));
    }
    void on_drum_note(uint8_t note) { add("drum " + n(note)); }
    void on_tempo(const smf::tempo_event &e)
    {
        add("tempo " + n(e.usec_per_quarter) + at(e.track, e.tick));
    }
    void on_signature(const smf::signature_event &e)
    {
        std::string data;
        for (uint32_t i = 0; i < e.len; ++i) data += " " + n(e.data[i]);
        add("meta " + n(e.type) + data + at(e.track, e.tick));
    }
    void on_channel(uint8_t channel) { add("channel " + n(channel)); }
    void on_note_on() { add("note"); }
    void on_track_end(const smf::track_end_event &e) { add("end" + at(e.track, e.ticks)); }
};

struct events_case {
    const char *what;
    bytes file;
    std::vector<std::string> seen;
};

void check(const events_case &c)
{
    SCOPED_TRACE(hex_dump(c.file));
    recording_sink sink;
    scan_bytes(c.file, sink);
    EXPECT_EQ(sink.seen, c.seen) << c.what;
}

TEST(DecoderEvents, EachKindWithItsTrackAndTick)
{
    // 500 ticks per quarter at 500,000 us: 1,000 us a tick.
    const events_case cases[] = {
        {"header and an empty track", midi::smf(0, 500, {end_of_track(7)}),
         {"header 0 1 500", "end track 0 tick 7"}},
        {"text with its tick and time, the name column's own flagged",
         midi::smf(0, 500, {text(10, 1, "hi") + name(5, "Jig") + end_of_track()}),
         {"header 0 1 500", "text 1 'hi' track 0 tick 10 us 10000",
          "text 3 'Jig' track 0 tick 15 us 15000 names", "end track 0 tick 15"}},
        {"a track name of a later track of format 1 names nothing",
         midi::smf(1, 500, {end_of_track(), name(0, "A") + end_of_track()}),
         {"header 1 2 500", "end track 0 tick 0", "text 3 'A' track 1 tick 0 us 0",
          "end track 1 tick 0"}},
        {"program changes, their repeats, and the channel once per status",
         midi::smf(0, 500, {program(0, 0xC9, 25) + raw({4, 26}) + program(1, 0xC0, 7) + end_of_track()}),
         {"header 0 1 500", "channel 10", "program 10 25 track 0 tick 0 us 0",
          "program 10 26 track 0 tick 4 us 4000", "channel 1",
          "program 1 7 track 0 tick 5 us 5000", "end track 0 tick 5"}},
        {"notes: every note-on with a velocity, drums only on channel 10",
         midi::smf(0, 500, {note_on(0, 0x99, 36, 100) + raw({2, 38, 0}) + note_on(0, 0x90, 60, 1) +
                      note_on(0, 0x80, 60, 1) + end_of_track()}),
         {"header 0 1 500", "channel 10", "drum 36", "note", "drum 38", "channel 1", "note",
          "channel 1", "end track 0 tick 2"}},
        {"tempo and signatures, whole as the file holds them",
         midi::smf(0, 500, {tempo(3, 250000) + meta(1, 0x58, raw({6, 3, 24, 8})) +
                      meta(0, 0x59, raw({0xFD, 1})) + end_of_track()}),
         {"header 0 1 500", "tempo 250000 track 0 tick 3", "meta 88 6 3 24 8 track 0 tick 4",
          "meta 89 253 1 track 0 tick 4", "end track 0 tick 4"}},
        {"a Set Tempo of one byte counts the missing ones as 0",
         midi::smf(0, 500, {meta(0, 0x51, raw({7})) + end_of_track()}),
         {"header 0 1 500", "tempo 458752 track 0 tick 0", "end track 0 tick 0"}},
        {"a track cut short still ends, with the ticks it read",
         header(0, 1, 500) + track_with_length(99, note_on(6, 0x90, 1, 1) + raw({3})),
         {"header 0 1 500", "channel 1", "note", "end track 0 tick 9"}},
        {"a refused header reports nothing", "RIFF....", {}},
        {"a program number read past the end is none",
         header(0, 1, 500) + track_with_length(9, raw({0, 0xC3})),
         {"header 0 1 500", "channel 4", "end track 0 tick 0"}},
    };
    for (const events_case &c : cases) check(c);
}

TEST(DecoderEvents, RunsOfRepeatsAcrossTheWindow)
{
    // Many repeats, so that a run crosses the edge of any window: every
    // note is seen once, in order, and so is every velocity.
    // Delta times of one and of two bytes (0x81 0x00 is 128), so that the
    // fast walk and the byte-by-byte path both run.
    std::vector<std::string> seen = {"header 0 1 96", "channel 10", "drum 35", "note"};
    bytes events = note_on(0, 0x99, 35, 1);
    uint64_t ticks = 0;
    for (int i = 0; i < 3000; ++i) {
        int note = 35 + i % 40, velocity = i % 3 ? 64 : 0;
        if (i % 2) {
            events += raw({0x81, 0x00, note, velocity});
            ticks += 128;
        } else {
            events += raw({1, note, velocity});
            ticks += 1;
        }
        seen.push_back("drum " + std::to_string(note));
        if (velocity) seen.push_back("note");
    }
    seen.push_back("end track 0 tick " + std::to_string(ticks));
    recording_sink sink;
    scan_bytes(midi::smf(0, 96, {events + end_of_track()}), sink);
    EXPECT_EQ(sink.seen, seen);
}

// What a sink that does not want the channels is handed, and the same sink
// that wants them. Without channels, channel events of different statuses
// that the sink does not look at are walked in one loop, with no return to
// the event loop between them; with channels, each status is dispatched.
// Both must be handed the same events, in the same order.
template <unsigned wanted>
struct walk_sink {
    static constexpr unsigned events = wanted;
    std::vector<std::string> seen;

    static std::string n(uint64_t v) { return std::to_string(v); }
    void on_note(const smf::note_event &e)
    {
        seen.push_back("note " + n(e.tick) + " ch " + n(e.channel) + " key " + n(e.key) + " vel " +
                       n(e.velocity));
    }
    void on_drum_note(uint8_t note) { seen.push_back("drum " + n(note)); }
    void on_note_on() { seen.push_back("counted"); }
    void on_text(const smf::text_event &e)
    {
        seen.push_back("text tick " + n(e.tick) + " us " + n(e.time_usec));
    }
    void on_channel(uint8_t) {}
    void on_track_end(const smf::track_end_event &e) { seen.push_back("end " + n(e.ticks)); }
};

// Controllers, pitch bends and note-offs on several channels, each with its
// own status or under running status, between note-ons (the drum
// channel's too) and texts; delta times of one, two and three bytes.
bytes mixed_channel_events(int count)
{
    bytes events;
    for (int i = 0; i < count; ++i) {
        const uint32_t delta = i % 7 == 0 ? 16400u : i % 3 == 0 ? 200u : uint32_t(i % 4);
        events += event(delta, {0xB0 | (i % 3), 7, i % 128});
        events += event(i % 2, {0xE1, 0, 64}) + raw({1, 2, 64});
        events += event(1, {0x82, 60, 0}) + raw({0, 61, 0}) + raw({0x81, 0x00, 62, 0});
        if (i % 4 == 0) events += note_on(2, 0x99, 35 + i % 40, i % 5 ? 64 : 0) + raw({1, 36, 64});
        if (i % 4 == 1) events += note_on(0, 0x93, 60 + i % 10, i % 2 ? 64 : 0);
        events += event(3, {0xA4, 60, 10}) + event(0, {0xBF, 64, 127});
        if (i % 5 == 0) events += text(delta % 200, 1, "t");
        if (i % 6 == 0) events += program(1, 0xC2, i % 128) + event(0, {0xD2, 5}) + raw({1, 6});
    }
    return events;
}

template <unsigned wanted>
void check_walks_agree(const std::string &file, const std::string &what)
{
    walk_sink<wanted> walked;
    walk_sink<wanted | smf::want_channels> dispatched;
    const scan_outcome a = scan_bytes(file, walked);
    const scan_outcome b = scan_bytes(file, dispatched);
    EXPECT_EQ(walked.seen, dispatched.seen) << what << ", events " << wanted;
    EXPECT_EQ(a.midi_name, b.midi_name) << what << ", events " << wanted;
    EXPECT_EQ(a.file_time_usec, b.file_time_usec) << what << ", events " << wanted;
}

void check_walks_agree(const std::string &file, const std::string &what)
{
    using namespace smf;
    check_walks_agree<want_notes | want_drum_notes | want_text | want_track_ends>(file, what);
    check_walks_agree<want_drum_notes | want_text | want_track_ends | want_track_time>(file, what);
    check_walks_agree<want_note_count | want_track_ends>(file, what);
}

TEST(DecoderEvents, RunsOfStatusesWalkedInOneLoopMissNothing)
{
    // Long enough to cross the edge of the largest window; the system
    // exclusive in front moves the edge to every place in the pattern.
    // (A small window's edge is crossed everywhere in the cut files.)
    const bytes events = mixed_channel_events(smf::window_size > 4096 ? 1500 : 0);
    for (int pad = 0; pad < (smf::window_size > 4096 ? 24 : 0); ++pad)
        check_walks_agree(midi::smf(0, 96, {sysex(0, bytes(size_t(pad), 0x11)) + events +
                                             end_of_track()}),
                          "pad " + std::to_string(pad));
    // Cut anywhere: in a data byte, a delta time, at a status.
    const bytes file = midi::smf(1, 96, {mixed_channel_events(12) + end_of_track(), name(0, "n")});
    for (size_t cut = 22; cut <= file.size(); ++cut)
        check_walks_agree(file.substr(0, cut), "cut at " + std::to_string(cut));
}

} // namespace
