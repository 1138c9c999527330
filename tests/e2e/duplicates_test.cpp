// Which files are the same: the record's md5 and note fingerprint, and
// the sets that --duplicates writes.
//
// The fingerprints are checked against a slow reference of their
// definition (onsets reduced by Euclid's gcd), computed from the notes a
// test file is made of, never from its bytes; the MD5s against the digest
// of the bytes written, whatever the scan read of them.
#include "fingerprint/fingerprint.h"
#include "platform/digest.h"
#include "record/json_document.h"
#include "support/e2e.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

using namespace midi;
using u128 = fingerprint_u128;

// A note-on as a test file holds it.
struct note {
    // Counted from 0. A number that is not below the song's tracks would never be written to the
    // file, yet the reference would still count the note.
    int track;
    uint64_t tick;      // from the start of its track
    int channel;        // 1 to 16
    int pitch;
    int velocity;
};

// How a file is dressed around its notes; none of it may change the
// fingerprint.
enum dress : unsigned {
    plain = 0,
    texts = 1u << 0,          // a sequence name, a copyright line, a lyric before each note
    tempos = 1u << 1,         // Set Tempo at the start and between notes
    running = 1u << 2,        // running status wherever the status repeats
    note_offs = 1u << 3,      // a note-off after each note (0x80), and a note-on of velocity 0
    controllers = 1u << 4,    // a controller and a program change before each note
};

// One description feeds both sides of a check: song_bytes turns it into a file for the program,
// and reference_fingerprint computes the expected value from the notes. The dressing reaches only
// the file.
struct song {
    int format;
    // The 16-bit division word of the header: ticks per quarter, or, with bit 15 set, an SMPTE
    // rate. 0xE728 has the high byte 256 - 25 for 25 frames and the low byte 40 for ticks per
    // frame.
    int division;
    int tracks;
    std::vector<note> notes;
    unsigned dressed = plain;
};

// The delta times as variable-length quantities of any size: a delta of
// 2^32 - 1 takes five bytes, which the decoder reads whole.
bytes long_varlen(uint64_t v)
{
    // The lowest seven bits go last, without the high bit; each higher group is put in front with
    // it set. 200 gives 81 48, and 0 gives the single byte 00, since the first byte is made before
    // the loop tests anything.
    bytes out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
}

// The delta time from now to tick: deltas of at most 2^32 - 1 each, a
// longer wait broken by empty sequencer events, after which the status is
// given again.
bytes wait_to(uint64_t &now, uint64_t tick, int &status)
{
    bytes out;
    // tick must not be below now, or the unsigned difference wraps to a huge wait. track_bytes
    // ensures this by sorting the notes first.
    uint64_t delta = tick - now;
    // A delta of exactly 2^32 - 1 still fits in one piece, hence the strict comparison. Three
    // times that wait gives two empty events and leaves the last 2^32 - 1 for the event itself.
    while (delta > 0xFFFFFFFFu) {
        out += long_varlen(0xFFFFFFFFu) + raw({0xFF, 0x7F, 0x00});
        delta -= 0xFFFFFFFFu;
        status = -1;
    }
    now = tick;
    return out + long_varlen(delta);
}

// One event at tick: its status byte unless running status may stand for
// it. A meta event ends the run of a status.
bytes at(uint64_t &now, uint64_t tick, int &status, bool running_status,
         std::initializer_list<int> event)
{
    // The wait comes first because it may insert meta events and reset status to -1; comparing
    // before it could drop a status byte that the reader then needs.
    bytes out = wait_to(now, tick, status);
    bytes e = raw(event);
    int first = static_cast<unsigned char>(e[0]);
    // Only the status byte goes; the delta time and the data bytes stay. A second note-on on the
    // same channel would shrink from 90 3C 64 to 3C 64 after its delta.
    if (running_status && first == status && first < 0xF0) e.erase(0, 1);
    status = first < 0xF0 ? first : -1;
    return out + e;
}

bytes track_bytes(const song &s, int t)
{
    std::vector<note> notes;
    for (const note &n : s.notes)
        if (n.track == t) notes.push_back(n);
    // The sort is stable so that notes at one tick keep the order of the list. The case that swaps
    // two notes at tick 0 relies on this to get two different files.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const note &a, const note &b) { return a.tick < b.tick; });
    bytes out;
    // The opening texts and the tempo have delta 0, so now can start at 0 after them.
    if (s.dressed & texts) out += name(0, "Dressed song " + std::to_string(t)) + text(0, 2, "(c) nobody");
    if (s.dressed & tempos) out += tempo(0, 600000 + 1000 * unsigned(t));
    uint64_t now = 0;
    int status = -1;
    const bool rs = (s.dressed & running) != 0;
    for (const note &n : notes) {
        const int ch = n.channel - 1, on = 0x90 | ch;
        // Everything written around a note uses the note's own tick. The first event takes up the
        // wait and the others get delta 0, so the dressing never moves an onset.
        if (s.dressed & texts) out += at(now, n.tick, status, rs, {0xFF, 0x05, 0x02, 'l', 'a'});
        if (s.dressed & controllers) {
            out += at(now, n.tick, status, rs, {0xB0 | ch, 7, 100});
            out += at(now, n.tick, status, rs, {0xC0 | ch, 5});
        }
        // The data bytes 07 A1 20 are 500000 us per quarter, which differs from the opening tempo
        // of 600000 or more, so the tempo really changes at the first note.
        if (s.dressed & tempos)
            out += at(now, n.tick, status, rs, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        out += at(now, n.tick, status, rs, {on, n.pitch, n.velocity});
        if (s.dressed & note_offs) {
            out += at(now, n.tick, status, rs, {0x80 | ch, n.pitch, 64});
            out += at(now, n.tick, status, rs, {on, n.pitch, 0});   // velocity 0: no note
        }
    }
    return out + end_of_track(0);
}

bytes song_bytes(const song &s)
{
    bytes out = header(s.format, s.tracks, s.division);
    // A track without notes is still written, holding its End of Track and whatever opening events
    // the dressing adds. In band(1, 2, 3) with four tracks, track 0 is such a track.
    for (int t = 0; t < s.tracks; ++t) out += track(track_bytes(s, t));
    return out;
}

// --- the reference ---------------------------------------------------------

u128 gcd(u128 a, u128 b)
{
    // For an onset of 0 the result is the other argument, so 0/96 reduces to 0/1 and tick 0 is the
    // same onset in every time base. Both arguments must not be 0, as the caller divides by the
    // result.
    while (b) {
        u128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The splitmix64 step: add a constant, then shift, xor and multiply, with the products wrapping
// modulo 2^64. The expected values depend on each constant and shift, so a change here makes the
// reference disagree with the program.
uint64_t mix(uint64_t x)
{
    uint64_t z = x + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The fingerprint by its definition, as 16 hex digits, or "null".
std::string reference_fingerprint(int format, int division, const std::vector<note> &notes)
{
    // An onset is the fraction tick * scale / per: quarters for a plain division, seconds for
    // SMPTE. At 96 ticks per quarter tick 48 is 48/96, which reduces to 1/2, just as tick 240 does
    // at 480.
    u128 per = static_cast<unsigned>(division), scale = 1;
    if (division & 0x8000) {
        unsigned frames = 256u - (unsigned(division) >> 8), ticks = unsigned(division) & 0xFF;
        // 29 frames stand for the drop-frame rate of 30000/1001 a second. The 1001 moves to the
        // numerator, so the fraction stays exact with whole numbers: 40 ticks a frame give tick *
        // 1001 / 1200000.
        per = frames == 29 ? u128(30000) * ticks : u128(frames) * ticks;
        scale = frames == 29 ? 1001 : 1;
    }
    uint64_t sum = 0;
    bool any = false;
    for (const note &n : notes) {
        // A note-on of velocity 0 is a note-off, and a time base of 0 gives no onset at all.
        // Skipping both here also keeps gcd and the divisions below from meeting a zero divisor.
        if (n.velocity == 0 || per == 0) continue;
        u128 num = u128(n.tick) * scale;
        u128 g = gcd(num, per);
        uint64_t N = static_cast<uint64_t>(num / g), D = static_cast<uint64_t>(per / g);
        // Channel 10 lifts the pitch to 128 and above, so drums stay apart from pitched notes,
        // while the other channels all give the same key: pitch 36 is 36 on channel 3 and 164 on
        // channel 10.
        uint64_t K = uint64_t(n.pitch) + (n.channel == 10 ? 128 : 0);
        // Tracks count from 1 here, so even the first track of a format 2 file has keys from 256
        // up and shares none with formats 0 and 1. Pitch 36 on channel 10 in track 1 gives 36 +
        // 128 + 512 = 676.
        if (format == 2) K += uint64_t(n.track + 1) * 256;
        // The sum wraps modulo 2^64 and does not depend on the order of the notes, which is why
        // tracks may be merged or reordered. Unlike an xor it does not cancel equal notes, so a
        // doubled note changes the result.
        sum += mix(mix(mix(D) ^ N) ^ K);
        any = true;
    }
    // The flag is needed because a sum of 0 is a possible value of real notes and must not be
    // taken for a file without any.
    if (!any) return "null";
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
    return text;
}

std::string reference_fingerprint(const song &s)
{
    return reference_fingerprint(s.format, s.division, s.notes);
}

// --- reading records -------------------------------------------------------

std::vector<std::string> lines_of(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A member of each record of a --json run, as its JSON text would be
// read: the string's value, or "null".
std::vector<std::string> members(const std::string &out, const char *member)
{
    std::vector<std::string> values;
    for (const std::string &line : lines_of(out)) {
        rapidjson::Document d;
        d.Parse(line.data(), line.size());
        // A line that cannot be used fails the test but still adds a placeholder, so the later
        // values stay at the index of their own file.
        if (d.HasParseError() || !d.IsObject() || !d.HasMember(member)) {
            ADD_FAILURE() << "no " << member << " in " << visible(line);
            values.push_back("(missing)");
            continue;
        }
        const rapidjson::Value &v = d[member];
        // The length is passed along so that a string holding a NUL is not cut at it.
        values.push_back(v.IsString() ? std::string(v.GetString(), v.GetStringLength())
                         : v.IsNull() ? "null"
                                      : "(not a string)");
    }
    return values;
}

std::string names_of(const std::vector<std::string> &args)
{
    std::string s;
    for (const std::string &a : args) s += " " + a;
    return s;
}

// Runs --json over the files, written in order, and returns the member
// of each record.
std::vector<std::string> record_members(const std::vector<e2e_file> &files, const char *member)
{
    temp_dir dir;
    write_files(dir, files);
    std::vector<std::string> args = {"--json"};
    for (const e2e_file &f : files) args.push_back(f.name);
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern(args, opts);
    EXPECT_EQ(r.err, banner) << names_of(args);
    // Files whose scan fails must leave the status at 0 and standard error with just the banner as
    // well; the tables below pass broken files through here.
    EXPECT_EQ(r.status, 0) << names_of(args);
    std::vector<std::string> values = members(r.out, member);
    EXPECT_EQ(values.size(), files.size()) << names_of(args);
    // The result gets exactly one entry per file even if the run printed too few or too many
    // records, so callers can index it without a check of their own.
    values.resize(files.size(), "(no record)");
    return values;
}

// --- the fingerprint -------------------------------------------------------

const std::vector<note> tune = {
    {0, 0, 1, 60, 100},  {0, 0, 1, 64, 90},  {0, 48, 1, 67, 80},  {0, 96, 1, 72, 100},
    {0, 120, 1, 71, 70}, {0, 144, 1, 69, 60}, {0, 200, 1, 67, 100}, {0, 384, 1, 60, 100},
};

std::vector<note> with(std::vector<note> notes, void (*change)(note &))
{
    // The list is a copy, so the shared tune stays as it is. The change is a plain function
    // pointer, which accepts only lambdas that capture nothing.
    for (note &n : notes) change(n);
    return notes;
}

std::vector<note> on_track(std::vector<note> notes, int track)
{
    for (note &n : notes) n.track = track;
    return notes;
}

std::vector<note> times(std::vector<note> notes, uint64_t factor)
{
    // Used together with a division grown by the same factor, this keeps each onset: tick 48 at 96
    // and tick 240 at 480 are both half a quarter.
    for (note &n : notes) n.tick *= factor;
    return notes;
}

std::vector<note> joined(std::vector<note> a, const std::vector<note> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tune on channel 2 and a bass line on channel 3 and drums on 10.
std::vector<note> band(int melody_track, int bass_track, int drum_track)
{
    // The tune has 8 notes and the loop adds 12. The first bass note and the first drum share
    // pitch 36 and tick 0 on purpose or not, yet their keys differ by 128, so both count
    // separately.
    std::vector<note> notes = on_track(with(tune, [](note &n) { n.channel = 2; }), melody_track);
    for (uint64_t t = 0; t < 384; t += 96) {
        notes.push_back({bass_track, t, 3, 36 + int(t / 96), 100});
        notes.push_back({drum_track, t, 10, 36, 110});
        notes.push_back({drum_track, t + 48, 10, 42, 90});
    }
    return notes;
}

struct pair_case {
    const char *what;
    song a;
    song b;
    bool same;
};

TEST(NoteFingerprint, PairsOfFilesThatMustAgreeOrDiffer)
{
    // The changes here have to keep the meaning of a note. The other velocities, for example, are
    // 1 + pitch % 127, which is never 0, because a 0 would remove the note and with it the
    // agreement.
    const pair_case cases[] = {
        // What the fingerprint does not see.
        {"96 against 480 ticks per quarter", {0, 96, 1, tune}, {0, 480, 1, times(tune, 5)}, true},
        {"96 against 384 and 1 tick per quarter", {0, 96, 1, times(tune, 1)},
         {0, 384, 1, times(tune, 4)}, true},
        {"format 0 against the same notes in format 1 tracks", {0, 96, 1, band(0, 0, 0)},
         {1, 96, 4, band(1, 2, 3)}, true},
        {"format 1 tracks in another order", {1, 96, 4, band(1, 2, 3)},
         {1, 96, 4, band(3, 1, 2)}, true},
        {"other velocities", {0, 96, 1, tune},
         {0, 96, 1, with(tune, [](note &n) { n.velocity = 1 + n.pitch % 127; })}, true},
        {"tempo changes", {0, 96, 1, tune}, {0, 96, 1, tune, tempos}, true},
        {"texts, a sequence name and lyrics", {1, 96, 1, tune}, {1, 96, 1, tune, texts}, true},
        {"channel 3 against channel 5", {0, 96, 1, with(tune, [](note &n) { n.channel = 3; })},
         {0, 96, 1, with(tune, [](note &n) { n.channel = 5; })}, true},
        {"the order of the notes at one tick", {0, 96, 1, tune},
         {0, 96, 1, {tune[1], tune[0], tune[2], tune[3], tune[4], tune[5], tune[6], tune[7]}},
         true},
        {"running status, note-offs, velocity 0, controllers and programs", {0, 96, 1, tune},
         {0, 96, 1, tune, running | note_offs | controllers}, true},
        {"everything at once", {0, 96, 1, band(0, 0, 0)},
         {1, 480, 4,
          with(band(2, 3, 1), [](note &n) { n.tick *= 5; n.velocity = 64; }),
          texts | tempos | running | note_offs | controllers},
         true},
        {"SMPTE: 25 frames of 40 against 80 ticks", {0, 0xE728, 1, tune},
         {0, 0xE750, 1, times(tune, 2)}, true},
        {"SMPTE: 29 frames of 40 against 80 ticks", {0, 0xE328, 1, tune},
         {0, 0xE350, 1, times(tune, 2)}, true},
        {"SMPTE: 24 frames of 5 ticks against 30 of 4: 120 ticks a second",
         {0, 0xE805, 1, tune}, {0, 0xE204, 1, tune}, true},
        // What it does.
        {"one pitch changed", {0, 96, 1, tune},
         {0, 96, 1, with(tune, [](note &n) { if (n.tick == 96) ++n.pitch; })}, false},
        {"one onset moved by a tick", {0, 96, 1, tune},
         {0, 96, 1, with(tune, [](note &n) { if (n.tick == 200) ++n.tick; })}, false},
        {"a note on channel 10 against channel 1", {0, 96, 1, tune},
         {0, 96, 1, with(tune, [](note &n) { if (n.tick == 48) n.channel = 10; })}, false},
        {"a doubled note", {0, 96, 1, tune}, {0, 96, 1, joined(tune, {tune[3]})}, false},
        {"format 2 tracks swapped", {2, 96, 2, joined(on_track(tune, 0), on_track(times(tune, 2), 1))},
         {2, 96, 2, joined(on_track(tune, 1), on_track(times(tune, 2), 0))}, false},
        {"format 1 against format 2 of the same tracks",
         {1, 96, 2, joined(on_track(tune, 0), on_track(times(tune, 2), 1))},
         {2, 96, 2, joined(on_track(tune, 0), on_track(times(tune, 2), 1))}, false},
        // An onset is a number: a fraction of quarters and the same
        // fraction of seconds are one onset.
        {"96 ticks a quarter against 96 a second", {0, 96, 1, tune}, {0, 0xE804, 1, tune}, true},
        {"96 ticks a quarter against 100 a second", {0, 96, 1, tune}, {0, 0xE704, 1, tune},
         false},
        {"29 frames against 30", {0, 0xE328, 1, tune}, {0, 0xE228, 1, tune}, false},
        {"the tune an octave up", {0, 96, 1, tune},
         {0, 96, 1, with(tune, [](note &n) { n.pitch += 12; })}, false},
    };
    for (const pair_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values come from the notes alone. Checking them against the same column
        // first separates a wrong table row from a wrong program: a bad row stops the test before
        // the program runs.
        const std::string fa = reference_fingerprint(c.a), fb = reference_fingerprint(c.b);
        // The table itself: the reference agrees with what the case says.
        ASSERT_EQ(fa == fb, c.same) << fa << " " << fb;
        const bytes a = song_bytes(c.a), b = song_bytes(c.b);
        EXPECT_EQ(record_members({{"a.mid", a}, {"b.mid", b}}, "fingerprint"),
                  (std::vector<std::string>{fa, fb}))
            << hex_dump(a) << "\n"
            << hex_dump(b);
        // --duplicates finds them, or says nothing.
        expect_case({c.what, {{"a.mid", a}, {"b.mid", b}}, {"--duplicates", "a.mid", "b.mid"},
                     c.same ? "fingerprint " + fa + ", 2 files:\na.mid\nb.mid\n" : ""});
    }
}

std::vector<note> many_at_one_tick(size_t count)
{
    std::vector<note> notes;
    // Pitch and channel repeat every 128 notes, so only 128 different keys occur, each 781 or 782
    // times. Velocity runs from 1 to 127 and never reaches 0, so all the notes count.
    for (size_t i = 0; i < count; ++i)
        notes.push_back({0, 77, 1 + int(i % 16), int(i % 128), 1 + int(i % 127)});
    return notes;
}

std::vector<note> far_apart()
{
    // Onsets far beyond 32 bits of ticks.
    std::vector<note> notes;
    uint64_t tick = 0;
    // The first step is 3 * (2^32 - 1) + 12345 ticks, which wait_to writes as three empty events
    // and a last delta of 12345. The sixth note lands beyond tick 107 billion.
    for (int i = 0; i < 6; ++i) {
        notes.push_back({0, tick, 1, 60 + i, 100});
        tick += 0xFFFFFFFFu * uint64_t(3 + i) + 12345;
    }
    return notes;
}

struct file_case {
    const char *what;
    bytes data;
    std::string fingerprint;   // by the reference, or "null"
};

// The first count note-ons of a song's one track, the file cut right after
// the last of them.
bytes cut_after_note(const song &s, size_t count)
{
    // The bytes come from the whole song, so the track header still announces the full length and
    // the data just stops. The shorter song only measures where to cut: for five notes of the
    // tune, 22 bytes of headers and 5 * 4 of notes give 42. The song needs one track and notes in
    // tick order, or the first notes of the list would not be the first in the file.
    bytes whole = song_bytes(s);
    song first = s;
    first.notes.resize(count);
    bytes part = song_bytes(first);
    // The part ends with its End of Track: 4 bytes of it.
    return whole.substr(0, part.size() - 4);
}

TEST(NoteFingerprint, FilesByTheDefinition)
{
    const song drums = {0, 480, 1, band(0, 0, 0)};
    // The low byte E7 is 231 ticks per frame, so the denominator before reducing is 30000 * 231 =
    // 6930000. Such a rate leaves fractions that do not come out even.
    const song twenty_nine = {1, 0xE3E7, 2, joined(on_track(tune, 0), on_track(times(tune, 7), 1))};
    const song format2 = {2, 120, 3,
                          joined(on_track(tune, 0), joined(on_track(tune, 1), on_track(tune, 2)))};
    const song huge = {0, 96, 1, many_at_one_tick(100000), running};
    const song far = {0, 96, 1, far_apart()};
    const song far29 = {0, 0xE3FF, 1, far_apart()};
    const song cut = {0, 96, 1, tune};
    const song silent = {0, 96, 1, with(tune, [](note &n) { n.velocity = 0; })};
    // A file that breaks off keeps the fingerprint of the notes read until then. Losing just the
    // velocity byte of the fifth note leaves four, as that note was never complete.
    const file_case cases[] = {
        {"drums and pitched notes", song_bytes(drums), reference_fingerprint(drums)},
        {"29 frames of 231 ticks", song_bytes(twenty_nine), reference_fingerprint(twenty_nine)},
        {"format 2: the track is in each key", song_bytes(format2), reference_fingerprint(format2)},
        {"100,000 notes at one tick", song_bytes(huge), reference_fingerprint(huge)},
        {"ticks beyond 32 bits", song_bytes(far), reference_fingerprint(far)},
        {"ticks beyond 32 bits at 29 frames", song_bytes(far29), reference_fingerprint(far29)},
        {"a file cut short after its fifth note", cut_after_note(cut, 5),
         reference_fingerprint(0, 96, {tune.begin(), tune.begin() + 5})},
        {"a file cut in the velocity of its fifth note",
         cut_after_note(cut, 5).substr(0, cut_after_note(cut, 5).size() - 1),
         reference_fingerprint(0, 96, {tune.begin(), tune.begin() + 4})},
        {"a header and no notes", smf(1, 96, {name(0, "nothing") + end_of_track()}), "null"},
        {"note-ons of velocity 0 only", song_bytes(silent), "null"},
        {"a time base of zero", smf(0, 0, {note_on(0, 0x90, 60, 100) + end_of_track()}), "null"},
        {"SMPTE with 0 ticks a frame", smf(0, 0xE700, {note_on(0, 0x90, 60, 100) + end_of_track()}),
         "null"},
        {"no MIDI file", "RIFF" + bytes(60, 'x'), "null"},
        {"a header cut short", header(0, 1, 96).substr(0, 10), "null"},
        {"an empty file", "", "null"},
        {"a missing second track keeps the notes of the first",
         header(1, 2, 96) + track(note_on(0, 0x90, 60, 100) + end_of_track()) + "MTrx",
         reference_fingerprint(1, 96, {{0, 0, 1, 60, 100}})},
    };
    std::vector<e2e_file> files;
    std::vector<std::string> want;
    for (const file_case &c : cases) {
        files.push_back({"f" + std::to_string(files.size()) + ".mid", c.data});
        want.push_back(c.fingerprint);
    }
    // All the files go through a single run, so a note or a sum left over from one file would show
    // up as a wrong value in the next.
    std::vector<std::string> got = record_members(files, "fingerprint");
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << cases[i].what << "\n" << hex_dump(cases[i].data.substr(0, 256));
}

// --- md5 -------------------------------------------------------------------

TEST(FileMd5, TheWholeFileWhateverTheScanRead)
{
    const song plain_song = {1, 96, 1, tune};
    bytes texts_track;
    // Each text event takes 44 bytes, a delta, the type, a length and 40 letters, so the track
    // comes to about 88000 bytes. The case cut at 50000 therefore ends well inside it.
    for (int i = 0; i < 2000; ++i) texts_track += text(1, 1, bytes(40, char('a' + i % 26)));
    bytes noise;
    for (int i = 0; i < 70000; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
    // The scan leaves these files at different points, but the digest must cover every byte. In
    // the last case the length 8F FF FF 7F claims 33554431 bytes of text where only 70000 bytes of
    // noise follow.
    const std::vector<std::pair<const char *, bytes>> cases = {
        {"an empty file", ""},
        {"a file too short for a header", "MTh"},
        {"a header cut short", header(0, 1, 96).substr(0, 12)},
        {"a whole file", song_bytes(plain_song)},
        {"bytes after the last track", song_bytes(plain_song) + bytes(5000, '\x5a')},
        {"a file the scan stops early in: its second track is missing",
         header(1, 2, 96) + track(end_of_track()) + "XXXX" + noise},
        {"no MIDI file, larger than the window", "RIFF" + noise},
        {"a track larger than the window", smf(0, 96, {texts_track + end_of_track()})},
        {"a track that runs past the end of the file",
         smf(0, 96, {texts_track}).substr(0, 50000)},
        {"a meta event whose length runs past the end",
         header(0, 1, 96) + track(raw({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}) + noise)},
    };
    std::vector<e2e_file> files;
    for (const auto &c : cases) files.push_back({"m" + std::to_string(files.size()) + ".mid", c.second});
    std::vector<std::string> got = record_members(files, "md5");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], md5_of(cases[i].second)) << cases[i].first;
    // The digest of nothing, as every MD5 implementation gives it.
    EXPECT_EQ(got[0], "d41d8cd98f00b204e9800998ecf8427e");
}

// --- the duplicates report -------------------------------------------------

TEST(Duplicates, SetsByNotesAndByBytes)
{
    // first and first_again hold the same notes in different bytes, and so do second and
    // second_again. That way a set by notes and a set by bytes have different members.
    const song first = {0, 96, 1, tune};
    const song first_again = {1, 480, 2, on_track(times(tune, 5), 1), texts | tempos};
    const song second = {0, 96, 1, band(0, 0, 0)};
    const song second_again = {1, 96, 4, band(1, 2, 3)};
    const bytes a = song_bytes(first), b = song_bytes(first_again), c = song_bytes(second),
                d = song_bytes(second_again), bad = "RIFF" + bytes(30, 'r');
    const std::string fa = reference_fingerprint(first), fc = reference_fingerprint(second);
    // Met in this order: a, c, b, bad, d, copies of a and bad, one more c.
    const std::vector<e2e_file> files = {
        {"1-a.mid", a},   {"2-c.mid", c},   {"3-b.mid", b},   {"4-bad.mid", bad},
        {"5-d.mid", d},   {"6-a.mid", a},   {"7-bad.mid", bad}, {"8-c.mid", c},
        {"sub/", ""},     {"sub/9-b.mid", b},
    };
    std::vector<e2e_file> with_list = files;
    // The literal is split after each \0 because a digit right behind it, as in 3-b.mid, would be
    // read as part of an octal escape. The length 27 = 12 + 8 + 7 keeps the NULs and shows that
    // the last name needs none after it.
    with_list.push_back({"list", std::string("sub/9-b.mid\0" "3-b.mid\0" "1-a.mid", 27)});
    // Sets are parted by one blank line, with none after the last. The bad files have no
    // fingerprint and so never form a set by notes, but their equal bytes make one under =bytes
    // unless -v drops them. *.mid does not reach into sub, so 9-b.mid appears only through the
    // list.
    const e2e_case cases[] = {
        {"by notes, the sets in the order of their first files", files,
         {"--duplicates", "*.mid"},
         "fingerprint " + fa + ", 3 files:\n1-a.mid\n3-b.mid\n6-a.mid\n\n"
         "fingerprint " + fc + ", 3 files:\n2-c.mid\n5-d.mid\n8-c.mid\n"},
        {"=notes is the default", files, {"--duplicates=notes", "*.mid"},
         "fingerprint " + fa + ", 3 files:\n1-a.mid\n3-b.mid\n6-a.mid\n\n"
         "fingerprint " + fc + ", 3 files:\n2-c.mid\n5-d.mid\n8-c.mid\n"},
        {"by bytes: failed scans too", files, {"--duplicates=bytes", "*.mid"},
         "md5 " + md5_of(a) + ", 2 files:\n1-a.mid\n6-a.mid\n\n"
         "md5 " + md5_of(c) + ", 2 files:\n2-c.mid\n8-c.mid\n\n"
         "md5 " + md5_of(bad) + ", 2 files:\n4-bad.mid\n7-bad.mid\n"},
        {"-v leaves out failed scans", files, {"-v", "--duplicates=bytes", "*.mid"},
         "md5 " + md5_of(a) + ", 2 files:\n1-a.mid\n6-a.mid\n\n"
         "md5 " + md5_of(c) + ", 2 files:\n2-c.mid\n8-c.mid\n"},
        {"paths as opened, no headings, the last option holds", with_list,
         {"--duplicates=bytes", "-h", "--duplicates", "--files0-from=list"},
         "fingerprint " + fa + ", 3 files:\nsub/9-b.mid\n3-b.mid\n1-a.mid\n"},
        {"no set: nothing", files, {"--duplicates", "1-a.mid", "2-c.mid", "4-bad.mid"}, ""},
        {"no set by bytes: nothing", files, {"--duplicates=bytes", "1-a.mid", "3-b.mid"}, ""},
        {"a file listed twice is a set of its own", files,
         {"--duplicates=bytes", "2-c.mid", "2-c.mid"},
         "md5 " + md5_of(c) + ", 2 files:\n2-c.mid\n2-c.mid\n"},
        {"a missing argument is told as in the listing", files,
         {"--duplicates", "1-a.mid", "nothing.mid", "6-a.mid"},
         "fingerprint " + fa + ", 2 files:\n1-a.mid\n6-a.mid\n",
         std::string(banner) + "quivern: nothing.mid: No such file or directory\n", 1},
    };
    for (const e2e_case &one : cases) expect_case(one);
}

TEST(Duplicates, OptionValuesAndConflicts)
{
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"--duplicates=names", "a.mid"}, "quivern: invalid value in '--duplicates=names'\n"},
        {{"--duplicates=", "a.mid"}, "quivern: invalid value in '--duplicates='\n"},
        {{"--duplicates=Bytes", "a.mid"}, "quivern: invalid value in '--duplicates=Bytes'\n"},
        {{"--duplicates", "--json", "a.mid"},
         "quivern: --duplicates cannot be used with --json or --csv\n"},
        {{"--json", "--duplicates=bytes", "a.mid"},
         "quivern: --duplicates cannot be used with --json or --csv\n"},
    };
    for (const auto &c : cases) {
        temp_dir dir;
        // The file exists and is valid, so the empty output below can only come from the options
        // being refused before anything is scanned.
        dir.write("a.mid", song_bytes({0, 96, 1, tune}));
        run_options opts;
        opts.cwd = dir.path();
        run_result r = run_quivern(c.first, opts);
        // The usage text follows the message line; the line is this
        // test's business.
        EXPECT_EQ(r.out, "") << names_of(c.first);
        const std::string head = std::string(banner) + c.second;
        EXPECT_EQ(r.err.substr(0, head.size()), head) << names_of(c.first);
        EXPECT_EQ(r.status, 1) << names_of(c.first);
    }
}

TEST(Duplicates, PathsOnATerminalFollowTheTerminalRule)
{
    const bytes a = song_bytes({0, 96, 1, tune});
    temp_dir dir;
    dir.write("x\x1b[2J.mid", a);
    dir.write("y\x07.mid", a);
    run_options opts;
    opts.cwd = dir.path();
    opts.out = stdout_kind::terminal;
    // Both files hold the same bytes, so their names are printed as one set. On a terminal the
    // escape and bell bytes become question marks, one for each byte, and the printable rest, such
    // as [2J, stays.
    run_result r = run_program(quivern_binary(), {"--duplicates=bytes", "x\x1b[2J.mid", "y\x07.mid"},
                               opts);
    EXPECT_EQ(visible(r.out),
              visible("md5 " + md5_of(a) + ", 2 files:\nx?[2J.mid\ny?.mid\n"));
    EXPECT_EQ(r.status, 0);
}

} // namespace
