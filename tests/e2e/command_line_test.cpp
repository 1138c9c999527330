// The option scan, the usage text, the header and the listing filter.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/md5_of.h"

#include <cstring>

namespace {

using namespace midi;

// Runs the command-line program on small generated MIDI files and holds its standard output,
// standard error and exit status against text written out here. The tests fill rows with a label,
// the files to create, the arguments and the expected results, and pass them to expect_case;
// HelpAndVersion also starts the program itself, because it matches just parts of the help text.
// The byte strings below are shared and go in pairs with their listing rows, so changing one means
// changing the other. A run without a pattern expects this string: the banner and the usage text
// with no message between them.
const std::string usage = std::string(banner) + usage_text;
// The size is 14 bytes of file header, 8 of track header, 2 for the delta time 1000 and 3 for the
// End of Track event: 27. At 500 ticks per quarter note, 1000 ticks are two quarters, which last
// one second at the default tempo of 120 beats per minute.
const bytes good = smf(0, 500, {end_of_track(1000)});
const char good_line[] = "A        MID                   27 0  1  0:01 \n";
// Eight bytes that do not begin with the MThd header of a MIDI file, so the row shows a dash for
// the format, no tracks and no time.
const bytes refused = "RIFF....";
const char refused_line[] = "BAD      MID                    8 -  0  0:00 ** unknown type\n";
// The cut at 27 keeps the 22 header bytes, the two-byte delta time and the three-byte note, and
// drops the End of Track. The 1000 ticks before the note still count, hence 0:01 beside the
// message.
const bytes cut = smf(0, 500, {note_on(1000, 0x90, 60, 1) + end_of_track()}).substr(0, 27);
const char cut_line[] = "CUT      MID                   27 0  1  0:01 ** unexpected end of file\n";
// The status byte F4 follows 22 header bytes and a one-byte delta time, so it stands at offset 23.
// The message gives the offset in hexadecimal, 000017.
const bytes unknown = smf(0, 500, {event(0, {0xF4}) + end_of_track(0)});
const char unknown_line[] =
    "UNK      MID                   28 0  1  0:00 ** unknown MIDI status 000017:f4\n";

// What stands on standard error before the usage text when an option is
// wrong: the banner, then one line that names it.
std::string usage_after(const std::string &message)
{
    // The usage text follows the message even when one option is wrong, so a row needs to give
    // just the text between "quivern: " and the line end.
    return std::string(banner) + "quivern: " + message + "\n" + usage_text;
}

// Two kinds of failure, both with status 1 and nothing on standard output: a run with no pattern
// gets the plain usage text, and a wrong option gets a line naming it first.
TEST(CommandLine, UsageErrors)
{
    // A letter is named by itself, a long option as the whole argument, with its value if it has
    // one. Rows that give a bad option also create A.MID and name it, so a missing file cannot be
    // the cause of the failure. The --jobs rows stand just outside the accepted range: 0 is too
    // low and 1025 is one past the limit of 1024. With both --bad and -x wrong, the message names
    // --bad, the first from the left.
    const e2e_case cases[] = {
        {"no arguments", {}, {}, "", usage, 1},
        {"options only", {}, {"-t"}, "", usage, 1},
        {"several option groups only", {}, {"-t", "-V", "-*"}, "", usage, 1},
        {"unknown letter after valid ones", {{"A.MID", good}}, {"-tx", "A.MID"}, "",
         usage_after("unknown option 'x'"), 1},
        {"double dash and no pattern", {}, {"--"}, "", usage, 1},
        {"lone dash and no pattern", {}, {"-"}, "", usage, 1},
        {"unknown option in a later group", {{"A.MID", good}}, {"-t", "-q", "A.MID"}, "",
         usage_after("unknown option 'q'"), 1},
        {"digits 8 and 0 are no options", {{"A.MID", good}}, {"-8", "A.MID"}, "",
         usage_after("unknown option '8'"), 1},
        {"a dash as a letter", {{"A.MID", good}}, {"-t-", "A.MID"}, "",
         usage_after("unknown option '-'"), 1},
        {"an unknown letter is named whole in UTF-8", {{"A.MID", good}}, {"-t\xc3\xa9", "A.MID"},
         "", usage_after("unknown option '\xc3\xa9'"), 1},
        {"an unknown long option", {{"A.MID", good}}, {"--colour", "A.MID"}, "",
         usage_after("unknown option '--colour'"), 1},
        {"three dashes", {{"A.MID", good}}, {"---", "A.MID"}, "",
         usage_after("unknown option '---'"), 1},
        {"a flag given a value", {{"A.MID", good}}, {"--recursive=yes", "A.MID"}, "",
         usage_after("invalid value in '--recursive=yes'"), 1},
        {"--files0-from without its file", {}, {"--files0-from"}, "",
         usage_after("invalid value in '--files0-from'"), 1},
        {"--files0-from with an empty file", {}, {"--files0-from="}, "",
         usage_after("invalid value in '--files0-from='"), 1},
        {"--jobs of 0", {{"A.MID", good}}, {"--jobs=0", "A.MID"}, "",
         usage_after("invalid value in '--jobs=0'"), 1},
        {"--jobs past 1024", {{"A.MID", good}}, {"--jobs=1025", "A.MID"}, "",
         usage_after("invalid value in '--jobs=1025'"), 1},
        {"--jobs not a number", {{"A.MID", good}}, {"--jobs=2x", "A.MID"}, "",
         usage_after("invalid value in '--jobs=2x'"), 1},
        {"--jobs without a value", {{"A.MID", good}}, {"--jobs", "A.MID"}, "",
         usage_after("invalid value in '--jobs'"), 1},
        {"--files0-from with a pattern", {{"A.MID", good}}, {"--files0-from=-", "A.MID"}, "",
         usage_after("--files0-from cannot be used with patterns or --recursive"), 1},
        {"--files0-from with --recursive", {}, {"--recursive", "--files0-from=list"}, "",
         usage_after("--files0-from cannot be used with patterns or --recursive"), 1},
        {"the first wrong option is the one named", {{"A.MID", good}},
         {"--bad", "-x", "A.MID"}, "", usage_after("unknown option '--bad'"), 1},
        {"--quiet given a value", {{"A.MID", good}}, {"--quiet=yes", "A.MID"}, "",
         usage_after("invalid value in '--quiet=yes'"), 1},
        {"--total given a value", {{"A.MID", good}}, {"--total=1", "A.MID"}, "",
         usage_after("invalid value in '--total=1'"), 1},
        {"--duplicates by something else", {{"A.MID", good}}, {"--duplicates=names", "A.MID"},
         "", usage_after("invalid value in '--duplicates=names'"), 1},
        {"--duplicates with an empty value", {{"A.MID", good}}, {"--duplicates=", "A.MID"}, "",
         usage_after("invalid value in '--duplicates='"), 1},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// Options that cannot be run together: once all are read, the first
// conflict in a fixed order is told, whatever order the options came in.
TEST(CommandLine, ConflictingOptions)
{
    // The four messages stand in order of precedence: when the arguments break several rules, the
    // one declared earlier here is expected.
    const std::string files0 = "--files0-from cannot be used with patterns or --recursive";
    const std::string json_csv = "--json and --csv cannot be used together";
    const std::string duplicates = "--duplicates cannot be used with --json or --csv";
    const std::string total = "--total cannot be used with --json, --csv or --duplicates";
    struct conflict_case {
        const char *what;
        std::vector<std::string> args;
        // A reference to one of the four strings above, which live as long as the table.
        const std::string &message;
    };
    // The mixed rows fix the order of the checks. For example, --total --json --duplicates breaks
    // both the --duplicates rule and the --total rule, and the --duplicates message is expected
    // although --total came first. With --json --csv and no pattern the conflict is told, so the
    // check for a missing pattern has to come after the conflict checks.
    const conflict_case cases[] = {
        {"--json with --csv", {"--json", "--csv", "A.MID"}, json_csv},
        {"--csv with --json", {"--csv", "-h", "--json", "A.MID"}, json_csv},
        {"--duplicates with --json", {"--duplicates", "--json", "A.MID"}, duplicates},
        {"--duplicates=bytes with --csv", {"--csv", "--duplicates=bytes", "A.MID"}, duplicates},
        {"--duplicates=notes with --json", {"--duplicates=notes", "--json", "A.MID"},
         duplicates},
        {"--total with --json", {"--total", "--json", "A.MID"}, total},
        {"--total with --csv", {"--csv", "--total", "A.MID"}, total},
        {"--total with --duplicates", {"--total", "--duplicates", "A.MID"}, total},
        {"--files0-from first of all", {"--total", "--json", "--csv", "--files0-from=-", "A.MID"},
         files0},
        {"--json with --csv before --duplicates and --total",
         {"--total", "--duplicates", "--csv", "--json", "A.MID"}, json_csv},
        {"--duplicates before --total", {"--total", "--json", "--duplicates", "A.MID"},
         duplicates},
        {"a conflict is told before a missing pattern", {"--json", "--csv"}, json_csv},
        {"--files0-from with --recursive and --total --json", {"--recursive", "--total",
         "--json", "--files0-from=list"}, files0},
    };
    for (const conflict_case &c : cases) {
        // A.MID exists in every case, so empty standard output means that the conflict stopped the
        // run before a readable file was listed.
        const std::vector<e2e_file> files = {{"A.MID", good}};
        expect_case({c.what, files, c.args, "", usage_after(c.message), 1});
    }
    // A long option given twice is no conflict: the last value holds.
    const e2e_case twice[] = {
        {"--json twice", {{"A.MID", good}}, {"--json", "--json", "A.MID"},
         "{\"path\":\"A.MID\",\"path_base64\":null,\"size\":27,\"md5\":\"" + md5_of(good) +
             "\",\"fingerprint\":null,\"valid\":true,\"message\":null,\"format\":0,"
         "\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\","
         "\"duration_us\":1000000,\"encoding\":null,\"name\":null,\"tempo\":null,"
         "\"time_signature\":null,"
         "\"key_signature\":null,\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],"
         "\"drums\":[]}\n"},
        {"--total twice", {{"A.MID", good}}, {"-h", "--total", "--total", "A.MID"},
         std::string(good_line) + std::string(76, '-') + "\nTotal: 1 file, 27 bytes, 0:01\n"},
    };
    // Each row expects the file once, as if the option had been given once. In the JSON record,
    // duration_us is 1000 ticks / 500 * 500000 microseconds = 1000000, while tempo is null because
    // the file has no tempo event. The MD5 is computed from the same bytes that are written to
    // disk.
    for (const e2e_case &c : twice) expect_case(c);
}

// --quiet leaves out the banner, and nothing else: the messages and the
// usage text still come. It is looked for among the options, before the
// first pattern, like every option.
TEST(CommandLine, Quiet)
{
    // A listing without -h: the header comes first, then the row of A.MID.
    const std::string listed = std::string(listing_header) + good_line;
    // Rows that give --quiet as an option expect no banner on standard error. In the last two rows
    // it stands after a pattern or after --, so it is taken for a file name: the banner is back
    // and the missing file makes the status 1. A missing file does not stop the others, as A.MID
    // is still listed beside the message for B.MID.
    const e2e_case cases[] = {
        {"no banner", {{"A.MID", good}}, {"--quiet", "A.MID"}, listed, ""},
        {"among the option groups", {{"A.MID", good}}, {"-t", "--quiet", "-h", "A.MID"},
         good_line, ""},
        {"a message still comes", {{"A.MID", good}}, {"--quiet", "-h", "A.MID", "B.MID"},
         good_line, "quivern: B.MID: No such file or directory\n", 1},
        {"the usage text still comes", {}, {"--quiet"}, "", usage_text, 1},
        {"an unknown option is still named", {{"A.MID", good}}, {"--quiet", "-x", "A.MID"}, "",
         std::string("quivern: unknown option 'x'\n") + usage_text, 1},
        {"a conflict is still told", {{"A.MID", good}}, {"--json", "--quiet", "--csv", "A.MID"},
         "", std::string("quivern: --json and --csv cannot be used together\n") + usage_text, 1},
        {"after a pattern it is a pattern", {{"A.MID", good}}, {"-h", "A.MID", "--quiet"},
         good_line, std::string(banner) + "quivern: --quiet: No such file or directory\n", 1},
        {"after -- it is a pattern", {}, {"-h", "--", "--quiet"}, "",
         std::string(banner) + "quivern: --quiet: No such file or directory\n", 1},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// An argument holds bytes only where the system passes bytes: a byte that
// is no UTF-8 cannot be given on a system whose command line is UTF-16.
TEST(CommandLine, AnUnknownByteThatIsNoUtf8)
{
    // E9 would open a three-byte UTF-8 sequence, but the t after it is no continuation byte, so
    // the message must name E9 alone and not take in the t. In the literal, the escape ends before
    // t because t is no hexadecimal digit; a letter from a to f there would become part of the
    // escape.
    expect_case({"a byte that is no UTF-8 is named alone", {{"A.MID", good}}, {"-\xe9t", "A.MID"},
                 "", usage_after("unknown option '\xe9'"), 1});
}

// --help and --version win over every other option argument, before the
// first pattern; nothing else is done, and no banner is written.
TEST(CommandLine, HelpAndVersion)
{
    struct info_case {
        const char *what;
        std::vector<std::string> args;
        // True where the help text is expected, false where the version line is.
        bool help;
    };
    // The rows with -x, --jobs=0 and --nope put an error before --help or --version. An error
    // therefore cannot be reported as soon as it is met: the scan has to look through the
    // remaining options first.
    const info_case cases[] = {
        {"--help", {"--help"}, true},
        {"--help with a pattern", {"--help", "A.MID"}, true},
        {"--help after an unknown option", {"-x", "--help"}, true},
        {"--help after an invalid value", {"--jobs=0", "--help", "A.MID"}, true},
        {"--help wins over --version", {"--version", "--help"}, true},
        {"--version", {"--version"}, false},
        {"--version among options", {"-t", "--version", "-h", "A.MID"}, false},
        {"--version after an unknown long option", {"--nope", "--version"}, false},
    };
    for (const info_case &c : cases) {
        temp_dir dir;
        // With the file in place, a row that names A.MID would show a listing if the run went on
        // past --help or --version.
        dir.write("A.MID", good);
        run_options opts;
        opts.cwd = dir.path();
        run_result r = run_quivern(c.args, opts);
        // An empty standard error rules out both the banner and a message about a wrong option
        // earlier in the arguments.
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        if (!c.help) {
            EXPECT_EQ(r.out, "quivern 1.2\n") << c.what;
            continue;
        }
        // Only the beginning has to equal the usage text; the help may go on after it.
        EXPECT_EQ(r.out.compare(0, std::strlen(usage_text), usage_text), 0) << c.what;
        // Each option must begin a line, after two blanks, and be followed by a blank. A mention
        // inside another option's description does not count, nor does a longer name that starts
        // the same way.
        for (const char *option : {"--recursive", "--ignore-case", "--files0-from=FILE", "--json",
                                   "--jobs=N", "--total", "--quiet", "--help", "--version"})
            EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos)
                << c.what << ": " << option;
    }
    // After the first pattern, or after --, they are patterns.
    const e2e_case patterns[] = {
        {"--help after a pattern", {{"A.MID", good}}, {"-h", "A.MID", "--help"},
         good_line, std::string(banner) + "quivern: --help: No such file or directory\n", 1},
        {"--version after --", {}, {"-h", "--", "--version"},
         "", std::string(banner) + "quivern: --version: No such file or directory\n", 1},
    };
    // In the first row A.MID is listed before --help is reported as a missing file, so the status
    // is 1 although one file was read.
    for (const e2e_case &c : patterns) expect_case(c);
}

TEST(CommandLine, AcceptedOptions)
{
    const std::string listed = std::string(listing_header) + good_line;
    // A lone dash before the pattern is an option group without letters and changes nothing. The
    // long group holds h, so no header is expected, and since the file has no notes the drum
    // section says <None>. Files named -h are really created, so a listing row for them proves
    // that the argument was taken as a pattern. A pattern given twice lists its file twice.
    const e2e_case cases[] = {
        {"lone dash before the pattern", {{"A.MID", good}}, {"-", "A.MID"}, listed},
        {"every option character", {{"A.MID", good}},
         {"-1234567?+*tdihv", "A.MID"},
         std::string(good_line) + " Drums Used (General Midi):\n  \n   <None>\n\n"},
        {"lower and upper case alike", {{"A.MID", good}}, {"-tV", "-Hi", "A.MID"}, good_line},
        {"a dash after the first pattern is a pattern",
         {{"A.MID", good}, {"-h", good}}, {"A.MID", "-h"},
         listed + "-h                             27 0  1  0:01 \n"},
        {"a pattern after -- that begins with a dash", {{"-h", good}}, {"--", "-h"},
         listed.substr(0, std::strlen(listing_header)) +
             "-h                             27 0  1  0:01 \n"},
        {"long options among the groups", {{"A.MID", good}},
         {"-h", "--ignore-case", "-t", "--jobs=3", "A.MID"}, good_line},
        {"no header with -h", {{"A.MID", good}}, {"-h", "A.MID"}, good_line},
        {"a pattern given twice", {{"A.MID", good}}, {"-h", "A.MID", "A.MID"},
         std::string(good_line) + good_line},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// With -v the files that are not recognised as MIDI are left out; a MIDI file that breaks off or
// holds an unknown status keeps its row and its message.
TEST(CommandLine, ValidOnlyLeavesOutRefusedFiles)
{
    const std::vector<e2e_file> files = {
        {"A.MID", good}, {"BAD.MID", refused}, {"CUT.MID", cut}, {"UNK.MID", unknown}};
    // The pattern * is expected to give the rows in name order, whatever order the directory has.
    // When the one file named is left out, the header is still written.
    const e2e_case cases[] = {
        {"all listed", files, {"-h", "*"},
         std::string(good_line) + refused_line + cut_line + unknown_line},
        {"refused file left out", files, {"-hv", "*"},
         std::string(good_line) + cut_line + unknown_line},
        {"only a refused file", files, {"-v", "BAD.MID"}, listing_header},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(Listing, TheThreeFileExample)
{
    // JIG.MID has format 1, whose tracks play together, so the longest one counts: 65500 ticks at
    // 1000 a second are 65.5 seconds, shown as 1:05 with the fraction dropped. Adding up the
    // tracks would give 1:06. SONATA.MID lasts 754 seconds, or 12:34, and its 1,234,567 bytes are
    // shown as 999,999, the largest value in the size column.
    e2e_case c = {
        "header, rule and three files",
        {{"JIG.MID",
          sized_smf(12345, 1, 500,
                    {name(0, "Jig in G") + end_of_track(65500), end_of_track(1000),
                     end_of_track(0)})},
         {"README.TXT", std::string(2048, 'r')},
         {"SONATA.MID", sized_smf(1234567, 0, 500, {end_of_track(754000)})}},
        {"JIG.MID", "README.TXT", "SONATA.MID"},
        std::string(listing_header) +
            "JIG      MID               12,345 1  3  1:05 Jig in G\n"
            "README   TXT                2,048 -  0  0:00 ** unknown type\n"
            "SONATA   MID              999,999 0  1 12:34 \n"};
    expect_case(c);
}

TEST(Listing, DisplayNamesAndWideColumns)
{
    // Format 2 holds independent tracks, and their times are added: 100 tracks of 10 ticks make
    // 1000 ticks, or 0:01, where the longest track alone would show 0:00. The size is 14 + 100 *
    // (8 + 4) = 1,214 bytes.
    std::string hundred = header(2, 100, 500);
    for (int i = 0; i < 100; ++i) hundred += track(end_of_track(10));
    // A short name is split at its first dot into base and extension, so a.b.c becomes a and b.c.
    // A leading dot does not split the name, and a name too long for the two columns is kept whole
    // and pushes the rest of the line to the right. The track count is two characters wide, so 100
    // moves the time one place.
    const e2e_case cases[] = {
        {"eight-character base", {{"ABCDEFGH.MID", good}}, {"-h", "ABCDEFGH.MID"},
         "ABCDEFGH MID                   27 0  1  0:01 \n"},
        {"no extension", {{"NOEXT", good}}, {"-h", "NOEXT"},
         "NOEXT                          27 0  1  0:01 \n"},
        {"long name shown whole", {{"test-2-tracks-type-0.mid", good}},
         {"-h", "test-2-tracks-type-0.mid"},
         "test-2-tracks-type-0.mid                 27 0  1  0:01 \n"},
        {"leading dot", {{".hidden", good}}, {"-h", ".hidden"},
         ".hidden                        27 0  1  0:01 \n"},
        {"two dots", {{"a.b.c", good}}, {"-h", "a.b.c"},
         "a        b.c                   27 0  1  0:01 \n"},
        {"a hundred tracks widen the line", {{"H.MID", hundred}}, {"-h", "H.MID"},
         "H        MID                1,214 2 100  0:01 \n"},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// The sizes lie on both sides of 16384 bytes, so the end of the file falls exactly at that
// boundary or one byte past it. In the last case, dropping two bytes from 16387 leaves just the FF
// of the End of Track event. Its delta time has been read by then, so the row shows 0:01 together
// with the message.
TEST(Listing, WindowBoundaries)
{
    // The End of Track event is the last byte of the file: no end-of-file
    // message, whatever the window size.
    const e2e_case cases[] = {
        {"16384 bytes", {{"A.MID", sized_smf(16384, 0, 500, {end_of_track(1000)})}},
         {"-h", "A.MID"}, "A        MID               16,384 0  1  0:01 \n"},
        {"16385 bytes", {{"A.MID", sized_smf(16385, 0, 500, {end_of_track(1000)})}},
         {"-h", "A.MID"}, "A        MID               16,385 0  1  0:01 \n"},
        {"cut inside the End of Track at 16385 bytes",
         {{"A.MID", sized_smf(16387, 0, 500, {end_of_track(1000)}).substr(0, 16385)}},
         {"-h", "A.MID"}, "A        MID               16,385 0  1  0:01 ** unexpected end of file\n"},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

} // namespace
