#include "catalogue/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

void print_banner()
{
    std::fputs("Quivern v1.1 - Standard MIDI File cataloguer\n\n", stderr);
}

void print_usage()
{
    std::fputs(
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
        "Info welcome at quivern@example.org\n",
        stderr);
    std::exit(1);
}

namespace {

void set_text_types(options_record &options, int first, int last)
{
    for (int t = first; t <= last; ++t) options.opt_text[t] = 1;
}

// Applies one option character; false when the table does not hold it.
bool apply_option(options_record &options, char c)
{
    if (c >= '1' && c <= '7') {
        set_text_types(options, c - '0', c - '0');
        return true;
    }
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case '?': set_text_types(options, 8, 15); return true;
    case '+': set_text_types(options, 1, 4); set_text_types(options, 6, 6); return true;
    case '*': set_text_types(options, 1, 15); return true;
    case 'T': options.opt_time = 1; return true;
    case 'D': options.opt_drums = 1; return true;
    case 'I': options.opt_instruments = 1; return true;
    case 'H': options.opt_header = 0; return true;
    case 'V': options.opt_valid_only = 1; return true;
    default: return false;
    }
}

} // namespace

int scan_options(int argc, char **argv, options_record &options)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i)
        for (const char *c = argv[i] + 1; *c; ++c)
            if (!apply_option(options, *c)) print_usage();
    if (i >= argc) print_usage();
    return i;
}

listing_settings listing_settings_of(const options_record &options)
{
    listing_settings s;
    s.time = options.opt_time != 0;
    for (int t = 0; t < 16; ++t) s.text[t] = options.opt_text[t] != 0;
    s.instruments = options.opt_instruments != 0;
    return s;
}
