// Writes the sample files under examples/ with the test suite's builder:
//   make_examples DIR
#include "support/midi_builder.h"

#include <cstdio>
#include <string>

using namespace midi;

namespace {

bytes jig_tempo_track()
{
    // Times are deltas in ticks: at 480 a quarter note, 1920 ticks at 500000 microseconds last 2
    // s, then 7680 at 400000 last 6.4 s.
    return name(0, "Jig in G") + text(0, 2, "(c) 2026 The Quivern Players") +
           tempo(0, 500000) + tempo(1920, 400000) + end_of_track(7680);
}

bytes jig_melody()
{
    bytes t = name(0, "Fiddle") + program(0, 0xC0, 110) + text(0, 5, "Hey");
    // The raw bytes carry no status and rely on running status 0x90, so they must directly follow
    // the note_on; velocity 0 ends the note.
    for (int i = 0; i < 16; ++i)
        t += note_on(i ? 240 : 0, 0x90, 62 + i % 8, 90) + raw({0x00, 62 + i % 8, 0});
    return t + end_of_track(0);
}

bytes jig_drums()
{
    bytes t = program(0, 0xC9, 24) + note_on(0, 0x99, 36, 100);
    // Running status 0x99 carries over from the note_on above; 0x60 is a delta of 96 ticks.
    for (int i = 0; i < 8; ++i) t += raw({0x60, i % 2 ? 38 : 42, 100});
    return t + end_of_track(0);
}

bytes reel()
{
    bytes t = name(0, "The Silver Reel") + text(0, 1, "Played twice through") +
              program(0, 0xC0, 21) + program(0, 0xC9, 0);
    for (int i = 0; i < 12; ++i)
        t += note_on(i ? 120 : 0, 0x99, 35 + i % 3, 100);
    return t + text(0, 6, "Fine") + end_of_track(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples DIR\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    write_file(dir + "JIG.MID", smf(1, 480, {jig_tempo_track(), jig_melody(), jig_drums()}));
    write_file(dir + "REEL.MID", smf(0, 96, {reel()}));
    write_file(dir + "README.TXT", "These are not MIDI bytes.\n");
    // Cutting the finished bytes leaves the track header promising more data than the 60 bytes
    // hold.
    write_file(dir + "CUT.MID", smf(0, 480, {reel()}).substr(0, 60));
    return 0;
}
