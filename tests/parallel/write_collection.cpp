// Writes a collection to catalogue over many hosts: COUNT files in nested
// folders, every one different, some that are no MIDI file, names with
// blanks and a line feed in them.
//   write_collection DIR COUNT
#include "support/midi_builder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace midi;

namespace {

bytes song(int i)
{
    bytes t = name(0, "Song " + std::to_string(i)) + tempo(0, 400000 + 1000 * uint32_t(i));
    for (int n = 0; n < i % 7 + 1; ++n) t += note_on(n ? 120 : 0, 0x90 + i % 16, 40 + n, 90);
    return smf(i % 2, 96 * (i % 5 + 1), {t + end_of_track(uint32_t(480 * i))});
}

std::string file_name(int i)
{
    if (i % 37 == 0) return "with blanks " + std::to_string(i) + ".mid";
    if (i == 50) return "line\nfeed.mid";
    return "song-" + std::to_string(i) + (i % 3 ? ".mid" : ".MID");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_collection DIR COUNT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    for (const char *sub : {"", "/a", "/a/deep", "/b", "/c d"}) mkdir((dir + sub).c_str(), 0755);
    const char *folders[] = {"", "/a", "/a/deep", "/b", "/c d"};
    for (int i = 0; i < count; ++i) {
        const std::string path = dir + folders[i % 5] + "/" + file_name(i);
        write_file(path, i % 11 == 5 ? bytes("RIFF not MIDI") : song(i));
    }
    return 0;
}
