/*
 * Holds the program's fixed texts and sends each to the stream that suits it. The banner and
 * everything about a command line that cannot be run go to standard error, while help and version,
 * which were asked for, go to standard output. The error path runs one way: usage_error writes its
 * message, then hands over to print_usage, which ends the process.
 */
#include "catalogue/usage.h"

#include "output/output.h"

#include <cstdio>
#include <cstdlib>

// The project's version, as the build names it.
#ifndef QUIVERN_VERSION
#error "QUIVERN_VERSION is set by the build"
#endif

namespace {

// Shared by print_usage and print_help. The letters mirror apply_letter in options.cpp: '+' there
// sets types 1 to 4 and 6, hence "-12346" here, so the two change together.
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

// Shown by print_help alone; a usage error prints just the short text above.
const char long_options_text[] =
    "\nLong options, anywhere among the option groups:\n"
    "  --recursive         also search every folder below each pattern's folder\n"
    "  --ignore-case       match names without regard to the case of ASCII letters\n"
    "  --files0-from=FILE  catalogue the paths in FILE, separated by NUL bytes\n"
    "                      (- for standard input), in place of patterns\n"
    "  --json              one JSON record per listed file, in place of the listing\n"
    "  --csv               a CSV table, a header row and one row per listed file,\n"
    "                      in place of the listing\n"
    "  --duplicates[=KEY]  the sets of listed files that hold the same notes (KEY\n"
    "                      notes, the default) or the same bytes (KEY bytes), in\n"
    "                      place of the listing\n"
    "  --jobs=N            scan up to N files at once (1 to 1024); the output is\n"
    "                      the same\n"
    "  --total             end the listing with the number of files, their bytes\n"
    "                      and their playing time\n"
    "  --quiet             no banner, and no progress line on a terminal\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "  --                  end the options: the next argument is a pattern\n";

} // namespace

void print_banner()
{
    std::fputs("Quivern v" QUIVERN_VERSION " - Standard MIDI File cataloguer\n\n", stderr);
}

// Does not return, so callers such as scan_options need no path for going on after it.
void print_usage()
{
    std::fputs(usage_text, stderr);
    std::exit(1);
}

// Only arg goes through the terminal rule, so text from the command line belongs there and not in
// before or after. "unknown option '", "--foo" and "'" give: quivern: unknown option '--foo'. A
// message about no single argument comes whole in before, with the other two empty.
void usage_error(bool error_terminal, const char *before, const char *arg, const char *after)
{
    std::fprintf(stderr, "quivern: %s", before);
    write_error_text(arg, error_terminal);
    std::fprintf(stderr, "%s\n", after);
    print_usage();
}

void print_help()
{
    out_printf("%s%s", usage_text, long_options_text);
}

void print_version()
{
    out_printf("quivern " QUIVERN_VERSION "\n");
}
