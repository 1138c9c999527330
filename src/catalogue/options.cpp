#include "catalogue/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

options_record options;

void reset_options()
{
    options = options_record();
    options.opt_header = 1;
}

void print_banner()
{
    std::fputs("Quivern v1.0 - Standard MIDI File cataloguer\n\n", stderr);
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

void set_text_types(int first, int last)
{
    for (int t = first; t <= last; ++t) options.opt_text[t] = 1;
}

// Applies one option character; false when the table does not hold it.
bool apply_option(char c)
{
    if (c >= '1' && c <= '7') {
        set_text_types(c - '0', c - '0');
        return true;
    }
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case '?': set_text_types(8, 15); return true;
    case '+': set_text_types(1, 4); set_text_types(6, 6); return true;
    case '*': set_text_types(1, 15); return true;
    case 'T': options.opt_time = 1; return true;
    case 'D': options.opt_drums = 1; return true;
    case 'I': options.opt_instruments = 1; return true;
    case 'H': options.opt_header = 0; return true;
    case 'V': options.opt_valid_only = 1; return true;
    default: return false;
    }
}

} // namespace

int scan_options(int argc, char **argv)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i)
        for (const char *c = argv[i] + 1; *c; ++c)
            if (!apply_option(*c)) print_usage();
    if (i >= argc) print_usage();
    return i;
}
