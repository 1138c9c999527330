/*
 * Builds MIDI files in memory by joining event bytes into track bodies, then wrapping each body in
 * a chunk behind one header. Most files go through assemble; many_tracks runs the same steps
 * itself, because its number of tracks is known only at run time. The expected sequence name is
 * passed in by hand and not read from the events, so a changed name event needs the matching
 * argument changed too. No state is shared between the builders.
 */
#include "support/rich_files.h"

#include <initializer_list>

namespace midi {

namespace {

// A header and the tracks, with the offset of each track chunk noted.
rich_file assemble(const std::string &file_name, int format, int division,
                   std::initializer_list<bytes> tracks, const std::string &sequence_name)
{
    rich_file f;
    f.name = file_name;
    f.sequence_name = sequence_name;
    f.data = header(format, int(tracks.size()), division);
    for (const bytes &t : tracks) {
        // Taken before the chunk is appended, so the offset is that of its first byte; the first
        // one equals the header's size.
        f.track_starts.push_back(f.data.size());
        f.data += track(t);
    }
    return f;
}

// Text events of every type; types 8 to 15 have no name of their own.
bytes every_text_type()
{
    // Type 3 is left out because it is the track name and would compete with the names the tracks
    // set. The first text has delta 0 and the other thirteen 10 each, so the run lasts 130 ticks.
    bytes t;
    for (int type = 1; type <= 15; ++type)
        if (type != 3) t += text(type == 1 ? 0 : 10, type, "type " + std::to_string(type));
    return t;
}

// Meta events that carry no text and change nothing the listing shows.
bytes other_meta_events()
{
    return meta(0, 0x00, raw({0x00, 0x01})) + meta(0, 0x20, raw({0x09})) +
           meta(0, 0x54, raw({0x60, 0, 0, 0, 0})) + meta(0, 0x58, raw({4, 2, 24, 8})) +
           meta(0, 0x59, raw({0xFD, 0})) + meta(0, 0x7F, raw({0x00, 0x00, 0x41}));
}

bytes conductor_track()
{
    // The second 0x51 event carries four data bytes where a tempo has three; its first three,
    // 0x07A120, make 500000, unlike the 400000 set at the same tick.
    return name(0, "Rich Format One") + text(0, 2, "(c) 2026 The Quivern Players") +
           tempo(0, 500000) + every_text_type() + other_meta_events() +
           tempo(960, 400000) + meta(0, 0x51, raw({0x07, 0xA1, 0x20, 0x99})) +
           end_of_track(480);
}

// Every channel event once by its status and again by running status.
bytes channel_events()
{
    // Each raw group starts with a delta and leaves out the status, so it must directly follow an
    // event of its own kind. After the first note-on, 0x60, 62, 100 is note 62 played 96 ticks
    // later, and 0x60, 64, 0 has velocity 0, which means note-off.
    return program(0, 0xC0, 10) + raw({0x10, 20}) +
           note_on(0, 0x90, 60, 100) + raw({0x60, 62, 100, 0x60, 64, 0}) +
           event(120, {0x80, 60, 64}) + raw({0x10, 62, 64}) +
           event(0, {0xA0, 60, 30}) + raw({0x00, 61, 31}) +
           event(0, {0xB0, 7, 100}) + raw({0x00, 10, 64, 0x00, 121, 0}) +
           event(0, {0xD0, 90}) + raw({0x20, 80, 0x20, 70}) +
           event(0, {0xE0, 0x00, 0x40}) + raw({0x08, 0x7F, 0x7F});
}

// System exclusive in both forms and the three system common messages
// that carry a known number of bytes.
bytes system_events()
{
    // The 0xF7 form gives its length, 2, before its data, while 0xF2, 0xF3 and 0xF6 have no length
    // field and take two, one and no data bytes.
    return sysex(0, raw({0x7E, 0x7F, 0x09, 0x01, 0xF7})) + sysex(0, "") +
           event(0, {0xF7}) + varlen(2) + raw({0x43, 0x12}) +
           event(0, {0xF2, 0x10, 0x20}) + event(0, {0xF3, 0x05}) + event(0, {0xF6});
}

bytes melody_track()
{
    return name(0, "Melody") + channel_events() + system_events() +
           text(0, 5, "la la") + end_of_track(240);
}

// Program changes on channel 10 choose the kit; notes outside 27 to 88,
// note-offs and aftertouch on channel 10 mark nothing.
bytes drum_track()
{
    // Notes 27 and 88 are the last ones inside the range, 26 and 89 the first outside. The pair
    // 0x00, 48 is a program change by running status, so kit 40 is replaced before a note sounds.
    return program(0, 0xC9, 24) + note_on(0, 0x99, 36, 100) +
           raw({0x30, 38, 100, 0x30, 42, 90, 0x00, 27, 1, 0x00, 88, 1, 0x00, 26, 1,
                0x00, 89, 1}) +
           program(0, 0xC9, 40) + raw({0x00, 48}) + note_on(0, 0x99, 46, 0) +
           event(0, {0x89, 36, 0}) + event(0, {0xA9, 40, 1}) + end_of_track(0);
}

bytes smpte_track()
{
    bytes long_text;
    for (int i = 0; i < 200; ++i) long_text += char('a' + i % 26);
    // The explicit length 6 keeps the zero byte, at which a plain literal would end. The later
    // name event is the one the file is expected to show.
    return name(0, bytes("Sm\0pte", 6)) + text(0, 1, long_text) +
           text(0, 2, bytes(100, 'C')) + meta(0, 0x7F, bytes(300, 0x55)) +
           text(0, 7, bytes(300, 'q')) + tempo(100, 250000) +
           program(0, 0xC9, 0) + note_on(0, 0x99, 35, 1) +
           program(0, 0xC9, 16) + note_on(0, 0x99, 35, 1) +
           program(0, 0xC9, 25) + note_on(0, 0x99, 40, 1) +
           program(0, 0xC9, 56) + note_on(0, 0x99, 81, 1) +
           name(0, "SMPTE Song") + end_of_track(900);
}

bytes channel_sweep(int first_program)
{
    bytes t;
    // Programs step by 9 and wrap at 128: from 100, channel index 3 gets 127 and index 4 gets 136
    // % 128 = 8. The caller adds the end of track.
    for (int ch = 0; ch < 16; ++ch)
        t += program(ch ? 48 : 0, 0xC0 + ch, (first_program + ch * 9) % 128);
    return t;
}

} // namespace

rich_file rich_format1()
{
    return assemble("RICH1.MID", 1, 480, {conductor_track(), melody_track(), drum_track()},
                    "Rich Format One");
}

rich_file rich_smpte()
{
    // The high byte 0xE7 is -25 as a signed byte and the low byte 0x28 is 40, so 1000 ticks make a
    // second. The track's deltas, 100 and 900, add up to one second.
    return assemble("SMPTE.MID", 0, 0xE728, {smpte_track()}, "SMPTE Song");
}

rich_file rich_format2()
{
    return assemble("FMT2.MID", 2, 96,
                    {name(0, "Part One") + channel_sweep(0) + end_of_track(96),
                     name(0, "Part Two") + channel_sweep(5) + tempo(0, 1000000) + end_of_track(96),
                     channel_sweep(100) + text(0, 6, "Coda") + end_of_track(192)},
                    "Part One");
}

rich_file many_tracks(int count)
{
    rich_file f;
    f.name = "MANY.MID";
    f.sequence_name = "Many";
    f.data = header(1, count, 480);
    for (int i = 0; i < count; ++i) {
        // Notes run through 27 to 88 and start over at track index 62, so they stay in the range
        // that marks drums. The last delta equals the index, which gives each track its own
        // length.
        bytes t = (i == 0 ? name(0, "Many") : text(0, 1, "t" + std::to_string(i))) +
                  program(0, 0xC0 + i % 16, i % 128) +
                  note_on(0, 0x99, 27 + i % 62, 1) + end_of_track(uint32_t(i));
        f.track_starts.push_back(f.data.size());
        f.data += track(t);
    }
    return f;
}

rich_file odd_statuses()
{
    // The name follows the odd bytes, so a scan must get past them to find it.
    bytes first = text(0, 1, "before") + raw({0x40}) +              // data after a meta event
                  raw({0xF4, 0xF5, 0xF1, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0x00}) +
                  note_on(0, 0x90, 60, 1) + name(0, "Odd Statuses") + end_of_track(10);
    bytes second = note_on(0, 0x99, 36, 1) + raw({0x00, 0xF9}) + event(0, {0xF6}) +
                   end_of_track(0);
    return assemble("ODD.MID", 1, 0, {first, second}, "Odd Statuses");
}

std::vector<rich_file> all_rich_files()
{
    std::vector<rich_file> files = {rich_format1(), rich_smpte(), rich_format2(),
                                    many_tracks(110), odd_statuses()};
    // Larger than the window: running status and texts across its edges.
    bytes notes = note_on(0, 0x90, 60, 1);
    // 10000 notes of 3 bytes make 30000, and 40 texts of 200 bytes add at least 8000, which passes
    // 32768.
    for (int i = 0; i < 10000; ++i) notes += raw({0x01, 60 + i % 12, 1});
    for (int i = 0; i < 40; ++i) notes += text(1, 5, bytes(200, char('A' + i % 26)));
    // The notes have no end of track of their own; drum_track supplies it.
    files.push_back(assemble("LARGE.MID", 1, 480,
                             {name(0, "Large") + tempo(0, 600000) + end_of_track(0),
                              notes + drum_track()},
                             "Large"));
    return files;
}

} // namespace midi
