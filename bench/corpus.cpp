#include "corpus.h"

#include <cstdio>

using namespace midi;

namespace corpus {

namespace {

// splitmix64: small, fast and the same on every system.
struct rng {
    uint64_t state;
};

uint32_t next(rng &r)
{
    uint64_t z = (r.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

uint32_t below(rng &r, uint32_t n) { return next(r) % n; }

// How a song is written: its time base, its usual step between events, and
// how often its tracks break their notes with text events and sweeps.
struct song_shape {
    int division;
    uint32_t step;          // ticks between most events
    uint32_t text_every;    // one text event in so many notes; 0: none
    uint32_t sweep_every;   // a controller or pitch bend sweep in so many notes
};

// A track being written. Channel events leave out their status byte when it
// repeats, as sequencers write them; a meta or system event ends the run.
struct track_writer {
    bytes events;
    int status = -1;
};

void channel2(track_writer &t, uint32_t delta, int status, int a, int b)
{
    t.events += varlen(delta);
    if (status != t.status) t.events += raw({status});
    t.events += raw({a, b});
    t.status = status;
}

void channel1(track_writer &t, uint32_t delta, int status, int a)
{
    t.events += varlen(delta);
    if (status != t.status) t.events += raw({status});
    t.events += raw({a});
    t.status = status;
}

void add_meta(track_writer &t, const bytes &event)
{
    t.events += event;
    t.status = -1;
}

const char *const syllables[] = {"la ", "da ", "doo ", "oh ", "yeah ", "love ",
                                 "night ", "shine ", "a-", "way\r", "\n", "mor-"};
const char *const part_names[] = {"Piano", "Bass", "Strings", "Lead Guitar",
                                  "Rhythm Guitar", "Organ", "Brass", "Flute",
                                  "Pad", "Choir", "Harp", "Synth Lead"};
const int drum_notes[] = {35, 36, 38, 40, 42, 44, 46, 49, 51, 39, 54, 56};
const int drum_kits[] = {0, 8, 16, 24, 25, 32, 40, 48};

bytes time_signature(uint32_t delta)
{
    return meta(delta, 0x58, raw({4, 2, 24, 8}));
}

bytes key_signature(uint32_t delta, int sharps)
{
    return meta(delta, 0x59, raw({sharps & 0xFF, 0}));
}

// Track 0: the song's name, copyright, metre and key, then tempo changes,
// markers and cue points bar by bar up to the budget.
bytes conductor(rng &r, const song_shape &s, const bytes &title, size_t budget)
{
    track_writer t;
    add_meta(t, name(0, title));
    add_meta(t, text(0, 2, "(c) 2026 Quivern Bench Players"));
    add_meta(t, time_signature(0));
    add_meta(t, key_signature(0, static_cast<int>(below(r, 7)) - 3));
    add_meta(t, tempo(0, 400000 + below(r, 400000)));
    uint32_t bar = static_cast<uint32_t>(s.division) * 4;
    for (uint32_t n = 0; t.events.size() < budget; ++n) {
        if (n % 3 == 0)
            add_meta(t, tempo(bar * 4, 300000 + below(r, 600000)));
        else if (n % 3 == 1)
            add_meta(t, text(bar * 4, 6, n % 2 ? "Verse" : "Chorus"));
        else
            add_meta(t, text(bar * 4, 7, "Cue"));
    }
    add_meta(t, end_of_track(bar));
    return t.events;
}

// A run of controller or pitch bend values, each by running status.
void sweep(track_writer &t, rng &r, int channel)
{
    uint32_t count = 4 + below(r, 13);
    int kind = static_cast<int>(below(r, 3));
    for (uint32_t i = 0; i < count; ++i) {
        int v = static_cast<int>((i * 127) / count);
        if (kind == 0)
            channel2(t, 1 + below(r, 3), 0xB0 | channel, 1, v);
        else if (kind == 1)
            channel2(t, 1 + below(r, 3), 0xE0 | channel, v, 0x40);
        else
            channel1(t, 1 + below(r, 3), 0xD0 | channel, v);
    }
}

void setup_channel(track_writer &t, rng &r, int channel, int part)
{
    add_meta(t, name(0, part_names[part % 12]));
    if (below(r, 2)) add_meta(t, text(0, 4, part_names[(part + 5) % 12]));
    channel1(t, 0, 0xC0 | channel, static_cast<int>(below(r, 128)));
    channel2(t, 0, 0xB0 | channel, 7, 90 + static_cast<int>(below(r, 30)));
    channel2(t, 0, 0xB0 | channel, 10, static_cast<int>(below(r, 128)));
    channel2(t, 0, 0xB0 | channel, 91, 40);
}

// One note: a note-on and its end, mostly a note-on of velocity 0 by
// running status, sometimes a note-off of its own.
void play_note(track_writer &t, rng &r, const song_shape &s, int status, int note)
{
    channel2(t, s.step * below(r, 3), status, note, 60 + static_cast<int>(below(r, 60)));
    if (below(r, 8) == 0)
        channel2(t, s.step, 0x80 | (status & 0x0F), note, 64);
    else
        channel2(t, s.step, status, note, 0);
}

// A melodic track; with lyrics, every note of it is sung to a syllable.
bytes instrument(rng &r, const song_shape &s, int channel, int part, bool lyrics,
                 size_t budget)
{
    track_writer t;
    setup_channel(t, r, channel, part);
    int base = 36 + static_cast<int>(below(r, 36));
    for (uint32_t n = 1; t.events.size() < budget; ++n) {
        if (lyrics) add_meta(t, text(0, 5, syllables[below(r, 12)]));
        else if (s.text_every && n % s.text_every == 0)
            add_meta(t, text(0, 1 + static_cast<int>(below(r, 7)), "Ad lib"));
        if (s.sweep_every && n % s.sweep_every == 0) sweep(t, r, channel);
        if (below(r, 32) == 0)
            channel2(t, 0, 0xA0 | channel, base, static_cast<int>(below(r, 128)));
        play_note(t, r, s, 0x90 | channel, base + static_cast<int>(below(r, 24)));
    }
    add_meta(t, end_of_track(0));
    return t.events;
}

// Channel 10: a drum kit chosen by program change, then a groove of
// percussion notes, all by running status.
bytes drums(rng &r, const song_shape &s, size_t budget)
{
    track_writer t;
    add_meta(t, name(0, "Drums"));
    channel1(t, 0, 0xC9, drum_kits[below(r, 8)]);
    for (uint32_t n = 1; t.events.size() < budget; ++n) {
        if (n % 64 == 0) channel1(t, 0, 0xC9, drum_kits[below(r, 8)]);
        play_note(t, r, s, 0x99, drum_notes[below(r, 12)]);
    }
    add_meta(t, end_of_track(0));
    return t.events;
}

// The tracks after the conductor: drums, a vocal part, the rest melodic.
bytes part_track(rng &r, const song_shape &s, int index, size_t budget)
{
    if (index == 1) return drums(r, s, budget);
    int channel = index % 15 < 9 ? index % 15 : index % 15 + 1;   // not 10
    bool vocal = index == 2 || (s.text_every && index % 7 == 0);
    return instrument(r, s, channel, index, vocal, budget);
}

bytes song(rng &r, const song_shape &s, const bytes &title, int tracks, size_t size)
{
    size_t header_bytes = 14 + 8 * static_cast<size_t>(tracks);
    size_t events = size > header_bytes ? size - header_bytes : 0;
    size_t conductor_budget = events / 32 + 64;
    size_t part_budget = (events - conductor_budget) / static_cast<size_t>(tracks - 1);
    bytes out = header(1, tracks, s.division);
    out.reserve(size + 4096);
    out += track(conductor(r, s, title, conductor_budget));
    for (int i = 1; i < tracks; ++i) out += track(part_track(r, s, i, part_budget));
    return out;
}

// A format 0 file: everything on one track, as a simple sequencer writes.
bytes single_track_song(rng &r, const song_shape &s, const bytes &title, size_t size)
{
    track_writer t;
    add_meta(t, name(0, title));
    add_meta(t, time_signature(0));
    add_meta(t, tempo(0, 500000));
    int channel = static_cast<int>(below(r, 9));
    bytes notes = instrument(r, s, channel, channel, false, size > 64 ? size - 64 : 0);
    return header(0, 1, s.division) + track(t.events + notes);
}

bytes song_title(const char *kind, uint64_t number)
{
    char title[40];
    std::snprintf(title, sizeof title, "%s %05u", kind, static_cast<unsigned>(number % 100000));
    return title;
}

const int divisions[] = {96, 120, 192, 240, 384, 480, 960};

} // namespace

bytes small_song(uint64_t number)
{
    rng r{number * 0x2545F4914F6CDD1Dull + 1};
    song_shape s;
    s.division = divisions[below(r, 7)];
    s.step = static_cast<uint32_t>(s.division) / 4;
    s.text_every = below(r, 4) == 0 ? 16 : 0;
    s.sweep_every = 8 + below(r, 24);
    size_t size = 2200 + below(r, 17300);   // 2 KB up to about 19 KB
    bytes title = song_title("Song", number);
    if (below(r, 8) == 0) return single_track_song(r, s, title, size);
    return song(r, s, title, 2 + static_cast<int>(below(r, 7)), size);
}

bytes dense_song(uint64_t number, size_t size)
{
    rng r{number * 0x2545F4914F6CDD1Dull + 7};
    song_shape s;
    s.division = 480;
    s.step = 1 + below(r, 30);   // one-byte delta times
    s.text_every = 6;
    s.sweep_every = 4;
    return song(r, s, song_title("Dense", number), 16 + static_cast<int>(below(r, 49)), size);
}

bytes large_song(uint64_t number)
{
    rng r{number * 0x2545F4914F6CDD1Dull + 3};
    size_t mb = 1024 * 1024;
    return dense_song(number, mb + below(r, static_cast<uint32_t>(7 * mb)));
}

// The start of a format 0 file up to the first delta time of its track.
static bytes track_start(size_t size)
{
    return header(0, 1, 96) + track_with_length(static_cast<uint32_t>(size - 22), "") +
           varlen(0);
}

bytes no_status_file(size_t size)
{
    // Data bytes and the system bytes that have no meaning in a file.
    static const int no_status[] = {0x00, 0x3C, 0x40, 0x7F, 0xF1, 0xF4,
                                    0xF5, 0xF8, 0xF9, 0xFA, 0xFD, 0xFE};
    rng r{size};
    bytes out = track_start(size);
    bytes end = raw({0xFF, 0x2F, 0});   // read as a status: no delta time
    out.reserve(size);
    while (out.size() < size - end.size()) out += static_cast<char>(no_status[below(r, 12)]);
    return out + end;
}

bytes runaway_sysex_file(size_t size)
{
    bytes out = track_start(size) + raw({0xF0}) + varlen(0x0FFFFFFF);
    out.resize(size, 0x55);
    return out;
}

bytes long_meta_file(size_t meta_len)
{
    bytes lyric = "A very long text that runs on and on. ";
    bytes data;
    data.reserve(meta_len + lyric.size());
    while (data.size() < meta_len) data += lyric;
    data.resize(meta_len);
    return smf(0, 96, {name(0, "Long Meta") + text(0, 1, data) + end_of_track(96)});
}

bytes text_events_file(size_t size)
{
    const size_t start = 22, event = 5, end = 4;   // header and track head
    size_t count = (size - start - end) / event;
    bytes events;
    events.reserve(count * event + end);
    for (size_t i = 0; i < count; ++i) {
        char letter = static_cast<char>('a' + i % 26);
        events += varlen(0) + raw({0xFF, 0x01, 1});
        events += letter;
    }
    events += end_of_track(0);
    return header(0, 1, 96) + track(events);
}

bytes tempo_events_file(size_t size)
{
    const size_t start = 22, event = 7, end = 4;
    size_t count = (size - start - end) / event;
    bytes events;
    events.reserve(count * event + end);
    for (size_t i = 0; i < count; ++i) events += tempo(1, uint32_t(400000 + i % 200000));
    events += end_of_track(0);
    return header(0, 1, 96) + track(events);
}

} // namespace corpus
