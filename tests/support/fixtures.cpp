/*
 * Builds whole MIDI files and the listing text expected for them. A padded file is first measured
 * without its padding, then assembled again with the padding before the first track's events.
 * Listing lines are put together column by column.
 */
#include "support/fixtures.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace midi {

bytes sized_smf(size_t size, int format, int division, std::initializer_list<bytes> tracks)
{
    std::vector<bytes> t(tracks);
    bytes plain = header(format, int(t.size()), division);
    for (const bytes &e : t) plain += track(e);
    // A system exclusive event of n data bytes takes 2 + varlen(n) + n bytes.
    for (size_t k = 1; k <= 5; ++k) {
        // The smallest padding is 3 bytes (k 1, n 0), so a smaller gap ends in the throw. Stopping
        // here also keeps the unsigned subtraction below from wrapping.
        if (plain.size() + 2 + k > size) break;
        size_t n = size - plain.size() - 2 - k;
        // The length must really take k bytes: 130 bytes of padding work with n 127 and 132 with n
        // 128, but 131 fits no k and throws.
        if (varlen(uint32_t(n)).size() == k) {
            bytes out = header(format, int(t.size()), division);
            for (size_t i = 0; i < t.size(); ++i)
                out += track(i == 0 ? sysex(0, bytes(n, 0x7E)) + t[i] : t[i]);
            return out;
        }
    }
    throw std::runtime_error("size cannot be reached");
}

std::string listing_line(const std::string &shown, const bytes &file, char format, int tracks,
                         const char *time, const std::string &midi_name)
{
    unsigned n = unsigned(file.size());
    char size[32];
    // Both branches fill 7 columns: 27 gets five blanks, 12345 becomes " 12,345".
    if (n < 1000)
        std::snprintf(size, sizeof size, "%7u", n);
    else
        std::snprintf(size, sizeof size, "%3u,%03u", n / 1000, n % 1000);
    char head[128];
    std::snprintf(head, sizeof head, "%-14s            %s %c %2d %s ", shown.c_str(), size,
                  format, tracks, time);
    return head + midi_name + "\n";
}

// 14 bytes of header, 8 of track head and 5 of event. Without a tempo event a quarter lasts half a
// second, so 1000 ticks at 500 a quarter take one second.
const bytes one_second_file = smf(0, 500, {end_of_track(1000)});

std::string one_second_line(const std::string &shown)
{
    std::string padded = shown;
    // resize would cut a longer name.
    if (padded.size() < 14) padded.resize(14, ' ');
    return padded + "                 27 0  1  0:01 \n";
}

} // namespace midi

const char usage_text[] =
    "\nUsage:  quivern (-1234567?+*) (-t) (-di) (-h) (-v) <midifile.nam>\n\n"
    "  -1234567?: Print text fields found\n"
    "      1 = Text Event (Text)      2 = Copyright (Copy)\n"
    "      3 = Seq/Track Name (Name)  4 = Instrument Name (Inst)\n"
    "      5 = Lyric (Lyri)           6 = Marker (Mark)\n"
    "      7 = Cue Point (Cue )       ? = Other unknown text (??]\n"
    "  -+: Equivalent to -12346\n"
    "  -*: Equivalent to -1234567?\n"
    "  -d: Keep track of drums.  Only valid for General MIDI.\n"
    "  -i: Keep track of instruments.  Only valid for General MIDI.\n"
    "  -h: Don't print MIDI info header\n"
    "  -t: Print time from start of track for text events\n"
    "  -v: Only print info for valid MIDI files\n"
    "\nquivern doesn't know about .XMI or .WRK files yet.\n"
    "Info welcome at quivern@example.org\n";
