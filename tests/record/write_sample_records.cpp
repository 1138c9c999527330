// Writes the records of a varied set of files, fed to the record's sink as
// the decoder would report them, to the file named by its argument, one
// per line: the input of the schema test.
#include "record/feed_events.h"
#include "record/record_sink.h"
#include "record/record_writer.h"

#include <cstdio>
#include <string>

namespace {

// One sink and one scratch serve every record in turn, so the sink must be reset before each
// sample. The formed records gather in records and reach the disk only through write_out at the
// end of main.
struct sample_writer {
    record_sink sink;
    record_scratch scratch;
    file_output records;
    int failures = 0;
};

// Each sample fills the sink as a scan would.
typedef void (*sample_fill)(record_sink &);

// The summary fields are handed to the writer as given, not worked out from the events fill feeds.
// message is null when there is none, and it is independent of valid: cut.mid has a message and is
// still valid.
struct sample {
    const char *path;
    uint64_t size;
    bool valid;
    const char *message;
    const char *time;
    sample_fill fill;
};

void nothing(record_sink &) {}

void empty_header(record_sink &s) { feed::header(s, 1, 0, 480); }

void negative_tracks(record_sink &s) { feed::header(s, 1, -3, 96); }

void rich(record_sink &s)
{
    feed::header(s, 1, 3, 480);
    feed::name(s, 0, 0, "Jig in D");
    feed::text(s, 0, 0, 2, "(c) 1994");
    feed::tempo(s, 0, 0, 500000);
    // 6 over 2 to the power 3, so 6/8, with 0x24 = 36 MIDI clocks to a metronome click.
    feed::signature(s, 0, 0, smf::meta_time_signature, feed::bytes("\x06\x03\x24\x08", 4));
    // Two sharps, major. The second byte is a NUL, so the length has to be given.
    feed::signature(s, 0, 0, smf::meta_key_signature, feed::bytes("\x02\x00", 2));
    feed::tempo(s, 0, 1920, 450000);
    feed::track_end(s, 0, 1920);
    feed::text(s, 1, 0, 4, "Fiddle");
    feed::program(s, 1, 0, 1, 110);
    for (int i = 0; i < 16; ++i) feed::note(s, 1, uint8_t(62 + i % 5));
    feed::track_end(s, 1, 7680);
    feed::program(s, 2, 0, 10, 0);
    for (int n : {35, 38, 42, 46, 49}) feed::note(s, 10, uint8_t(n));
    // A second program on the drum channel halfway through the track, so the notes that follow
    // fall under another program than the first five.
    feed::program(s, 2, 3840, 10, 24);
    for (int n : {36, 38, 56}) feed::note(s, 10, uint8_t(n));
    feed::text(s, 2, 7680, 6, "Fine");
    feed::track_end(s, 2, 7680);
}

void awkward_text(record_sink &s)
{
    feed::header(s, 0, 1, 96);
    // The length is explicit because the text holds a NUL as its 11th byte, where a plain C string
    // would stop.
    feed::name(s, 0, 0, feed::bytes("ctl\x01\x1b[31m\x7f\0zero\r\n\t\"q\"\\/", 23));
    // In order: a lead byte without its continuation, a three-byte sequence cut after two, the
    // surrogate U+D800, and U+110000, just past the last code point.
    feed::text(s, 0, 1, 1, "bad utf-8: \xc3\x28 \xe2\x82 \xed\xa0\x80 \xf4\x90\x80\x80");
    // The first three bytes are curly quotes around an ellipsis in Windows-1252; the last five
    // have no character assigned there.
    feed::text(s, 0, 2, 5, "Windows-1252: \x93\x85\x94 \x81\x8d\x8f\x90\x9d");
    feed::text(s, 0, 3, 15, feed::bytes(255, '\xff'));
    feed::text(s, 0, 4, 8, feed::bytes(255, '\x80'));
    feed::text(s, 0, 5, 1, "");
    feed::track_end(s, 0, 96);
}

void long_name(record_sink &s)
{
    feed::header(s, 1, 1, 96);
    feed::name(s, 0, 0, feed::bytes(255, '\x9d'));
    feed::track_end(s, 0, 0);
}

void smpte_zero_ticks(record_sink &s)
{
    // The high byte 0xE7 is -25, so 25 frames a second, and the low byte gives 0 ticks a frame:
    // ticks have no length in time.
    feed::header(s, 1, 1, 0xE700);
    feed::text(s, 0, 100, 1, "no clock");
    feed::program(s, 0, 100, 3, 19);
    // Fed after events at tick 100, so the sink sees a tick lower than the one before.
    feed::tempo(s, 0, 0, 600000);
    feed::track_end(s, 0, 200);
}

void zero_division(record_sink &s)
{
    // With 0 ticks to the quarter, a time found by dividing by the division would divide by zero.
    feed::header(s, 0, 1, 0);
    feed::text(s, 0, 10, 6, "at tick 10");
    feed::track_end(s, 0, 20);
}

void smpte_29(record_sink &s)
{
    // 0xE3 is -29, the 30 drop-frame rate, and 0x50 is 80 ticks a frame, about 2400 ticks a
    // second. The tracks thus end near 1 and 10 seconds.
    feed::header(s, 1, 2, 0xE350);
    feed::text(s, 0, 2400, 6, "about a second");
    feed::track_end(s, 0, 2400);
    feed::track_end(s, 1, 24000);
}

void smpte_128(record_sink &s)
{
    // The extreme of both bytes: -128 frames and 255 ticks, 32640 ticks a second, so 12345 ticks
    // last about 0.38 seconds.
    feed::header(s, 2, 1, 0x80FF);
    feed::track_end(s, 0, 12345);
}

void format_2(record_sink &s)
{
    feed::header(s, 2, 3, 192);
    for (int32_t t = 0; t < 3; ++t) {
        // Each track has its own tempo, 300000, 400000 and 500000, as format 2 tracks are separate
        // patterns.
        feed::tempo(s, t, 0, uint32_t(300000 + 100000 * t));
        feed::name(s, t, 0, "pattern " + std::to_string(t));
        feed::text(s, t, 192, 6, "bar 2");
        feed::track_end(s, t, 768);
    }
}

void cut_short(record_sink &s)
{
    // Two tracks are announced but only one ends, and channel 3 plays a note without any program
    // change.
    feed::header(s, 1, 2, 480);
    feed::name(s, 0, 0, "cut");
    feed::note(s, 3, 60);
    feed::track_end(s, 0, 100);
}

void missing_track(record_sink &s)
{
    feed::header(s, 1, 4, 480);
    feed::track_end(s, 0, 960);
}

void every_program(record_sink &s)
{
    feed::header(s, 0, 1, 96);
    // Channels go round from 1 to 16, so channel 10 gets programs 9, 25, 41 and so on up to 121.
    // The next loop adds the multiples of 8 there, all at one tick.
    for (int p = 0; p < 128; ++p) feed::program(s, 0, uint64_t(p), uint8_t(1 + p % 16), uint8_t(p));
    for (int p = 0; p < 128; p += 8) feed::program(s, 0, 200, 10, uint8_t(p));
    feed::track_end(s, 0, 300);
}

void every_drum_note(record_sink &s)
{
    feed::header(s, 0, 1, 96);
    // All 128 notes are fed again after each program, all programs at tick 0, and 25 comes before
    // 24, so the programs do not arrive in rising order.
    for (int program : {0, 16, 25, 24, 40, 48}) {
        feed::program(s, 0, 0, 10, uint8_t(program));
        for (int n = 0; n < 128; ++n) feed::note(s, 10, uint8_t(n));
    }
    for (uint8_t c = 1; c <= 16; ++c) s.on_channel(c);
    feed::track_end(s, 0, 1);
}

void extremes(record_sink &s)
{
    feed::header(s, 0, 32767, 1);
    // The largest tempo three bytes can hold, 2^24 - 1. Multiplied by the tick 2^64 - 1 below, it
    // is far beyond 64 bits.
    feed::tempo(s, 0, 0, 16777215);
    feed::text(s, 0, 18446744073709551615u, 1, "far");
    feed::track_end(s, 0, 18446744073709551615u);
}

// One path spells the same word first with the single byte 0xE9, which is not UTF-8 there, then
// with the UTF-8 pair. The last row has the largest 64-bit size and a time wider than the usual
// five columns.
const sample samples[] = {
    {"missing/gone.mid", 0, false, "** can't open file", " 0:00", nothing},
    {"notes.txt", 11, false, "** unknown type", " 0:00", nothing},
    {"format3.mid", 22, false, "** unknown MIDI format", " 0:00", nothing},
    {"empty-header.mid", 14, true, nullptr, " 0:00", empty_header},
    {"negative.mid", 14, true, nullptr, " 0:00", negative_tracks},
    {"songs/jig.mid", 12345, true, nullptr, " 0:08", rich},
    {"songs/\xe9t\xe9 \xc3\xa9t\xc3\xa9/text.mid", 400, true,
     "** unknown MIDI status 000123:3c", " 0:00", awkward_text},
    {"long-name.mid", 300, true, nullptr, " 0:00", long_name},
    {"smpte-zero.mid", 60, true, nullptr, " 0:00", smpte_zero_ticks},
    {"zero-division.mid", 40, true, nullptr, " 0:00", zero_division},
    {"smpte-29.mid", 50, true, nullptr, " 0:10", smpte_29},
    {"smpte-128.mid", 30, true, nullptr, " 0:00", smpte_128},
    {"format-2.mid", 500, true, nullptr, " 0:03", format_2},
    {"cut.mid", 40, true, "** unexpected end of file", " 0:00", cut_short},
    {"short.mid", 80, false, "** MTrk not found.  Bad file?", " 0:01", missing_track},
    {"programs.mid", 900, true, nullptr, " 0:01", every_program},
    {"drums.mid", 9000, true, nullptr, " 0:00", every_drum_note},
    {"extremes.mid", 18446744073709551615u, true, nullptr, "1234:05", extremes},
};

// One record for every key signature, major and minor.
void write_keys(sample_writer &w)
{
    for (int mode = 0; mode < 2; ++mode) {
        for (int k = -7; k <= 7; ++k) {
            reset_record_sink(w.sink);
            feed::header(w.sink, 0, 1, 96);
            // The count of sharps is a signed byte, flats being negative: -7 is stored as 0xF9.
            // The braced list keeps zero bytes, so C major is still two bytes long.
            feed::signature(w.sink, 0, 0, smf::meta_key_signature,
                            feed::bytes{char(k & 0xFF), char(mode)});
            feed::track_end(w.sink, 0, 96);
            if (!write_record(feed::summary("key.mid", 30, true, nullptr, " 0:00"), w.sink, w.scratch,
                              w.records))
                ++w.failures;
        }
    }
}

} // namespace

// Exit status 2 means wrong usage, 1 a failed record or output file, 0 success. A record that
// fails is counted and the run goes on.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sample_records FILE\n");
        return 2;
    }
    sample_writer w;
    for (const sample &s : samples) {
        reset_record_sink(w.sink);
        s.fill(w.sink);
        // A file that could not be opened has no digest; the others any.
        const bool opened = std::string(s.message ? s.message : "") != "** can't open file";
        record_summary sum{s.path, s.size, opened ? "9e107d9d372bb6826bd81d3542a419d6" : nullptr,
                           s.valid, s.message, s.time};
        if (!write_record(sum, w.sink, w.scratch, w.records)) ++w.failures;
    }
    write_keys(w);
    // Opened only once every record is formed; binary mode keeps line ends as they were written.
    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = write_out(w.records, f) == 0;
    // fclose comes first in the condition so that it runs even after a failed write, and because
    // buffered data may fail to reach the disk only then.
    if (std::fclose(f) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return w.failures == 0 ? 0 : 1;
}
