// Writes the fuzzer's starting corpus with the test suite's fixture builder:
//   make_seeds DIR
// The rich files hold every kind of event; the small ones below each sit
// at an edge of the format that a mutation would rarely find by itself.
#include "support/midi_builder.h"
#include "support/rich_files.h"

#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace midi;

namespace {

// One note and an end: at a division of 96 the End of Track comes one quarter note after the note
// starts. It fills the seeds whose oddity lies outside this track or ahead of it.
const bytes plain_track = note_on(0, 0x90, 60, 1) + end_of_track(96);

// Each pair is a file name without its extension and the whole content of the file. The names must
// differ, as two equal ones would be written to the same path.
std::vector<std::pair<std::string, bytes>> edge_files()
{
    // 0x8000 tracks are -32768 to a reader that takes the count as a signed 16-bit number. In the
    // SMPTE divisions the high byte is a negative frame rate: 0xE7 is -25, here with 0 ticks per
    // frame, and 0x80 is -128, with 1 tick. The sysex announces 0x0FFFFFFF bytes, the largest
    // four-byte length, and has 3. The long delta takes six bytes where the format allows four;
    // its value, 2^35 + 1, comes out as 1 in 32 bits.
    return {
        {"empty", ""},
        {"mthd-only", "MThd"},
        {"header-cut", header(0, 1, 96).substr(0, 10)},
        {"no-tracks", header(1, 0, 96)},
        {"negative-track-count", header(1, 0x8000, 96) + track(plain_track)},
        {"header-length-8", "MThd" + be32(8) + be16(0) + be16(1) + be16(96) + be16(0)},
        {"format-3", header(3, 1, 96) + track(plain_track)},
        {"riff-wrapped", "RIFF" + be32(40) + "RMIDdata" + smf(0, 96, {plain_track})},
        {"division-zero", smf(0, 0, {plain_track})},
        {"smpte-zero-ticks", smf(0, 0xE700, {plain_track})},
        {"smpte-128-frames", smf(0, 0x8001, {plain_track})},
        {"fewer-tracks-than-announced", header(1, 3, 96) + track(plain_track)},
        {"stray-bytes-after-eot", header(1, 2, 96) + track(plain_track) + "junk" +
                                      track(plain_track)},
        {"other-chunk-between", header(1, 2, 96) + track(plain_track) + "XFIH" + be32(2) +
                                    "ab" + track(plain_track)},
        {"no-end-of-track", header(1, 2, 96) + track(note_on(0, 0x90, 60, 1)) +
                                track(plain_track)},
        {"sysex-past-end", header(0, 1, 96) + "MTrk" + be32(9) + raw({0x00, 0xF0}) +
                               varlen(0x0FFFFFFF) + "abc"},
        {"meta-past-end", header(0, 1, 96) + "MTrk" + be32(9) + raw({0x00, 0xFF, 0x01}) +
                              varlen(0x0FFFFFFF) + "abc"},
        {"long-varlen-delta", smf(0, 96, {raw({0x81, 0x80, 0x80, 0x80, 0x80, 0x01}) +
                                          raw({0x90, 60, 1}) + end_of_track()})},
        {"tempo-short", smf(0, 96, {meta(0, 0x51, raw({0x07})) + plain_track})},
        {"tempo-zero", smf(0, 96, {tempo(0, 0) + plain_track})},
        {"drum-at-end", header(0, 1, 96) + "MTrk" + be32(2) + raw({0x00, 0x99})},
        {"program-at-end", header(0, 1, 96) + "MTrk" + be32(2) + raw({0x00, 0xC9})},
        {"eot-at-end-of-file", smf(0, 96, {end_of_track()})},
        {"name-begins-with-star", smf(0, 96, {name(0, "*star") + event(0, {0xF4}) +
                                              end_of_track()})},
        // Texts in Shift-JIS (katakana, hiragana), one cut inside a pair, and
        // a copyright sign of Windows-1252.
        {"shift-jis-texts", smf(0, 96, {name(0, "\x83\x4a\x83\x89") +
                                        text(0, 5, "\x82\xb3\x82\xad") + plain_track})},
        {"shift-jis-cut-pair", smf(0, 96, {name(0, "\x83\x4a") + text(0, 5, "\x82\xb3\x82") +
                                           plain_track})},
        {"copyright-sign", smf(0, 96, {text(0, 2, "\xa9 1998") + plain_track})},
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    // The result is not looked at, so a directory that is already there is used as it is. mkdir
    // makes one level, so the parent must exist.
    mkdir(argv[1], 0755);
    try {
        // Every rich file needs a track here, as front() of an empty track_starts is undefined.
        for (const rich_file &f : all_rich_files()) {
            write_file(dir + f.name, f.data);
            // Cut inside the first and the last track.
            write_file(dir + "cut-first-" + f.name, f.data.substr(0, f.track_starts.front() + 12));
            // Where the file ends with FF 2F 00, this leaves the bare FF.
            write_file(dir + "cut-last-" + f.name, f.data.substr(0, f.data.size() - 2));
        }
        for (const auto &e : edge_files()) write_file(dir + e.first + ".mid", e.second);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
