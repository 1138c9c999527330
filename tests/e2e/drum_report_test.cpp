// The drum report of -d under each listed file.
#include "support/e2e.h"
#include "support/midi_builder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace midi;

// Checks the text that -d adds below a file's line in the listing. Each sample file is kept beside
// its expected listing line and report, and the cases join these pieces in the order in which the
// files are listed. The heading ends with the indent of the first row, so a report without drums
// shows that indent on a line of its own before <None>. The last test makes its own directory,
// because it has to take away a file's read permission before the run.
const std::string heading = " Drums Used (General Midi):\n  ";
const std::string none_report = heading + "\n   <None>\n\n";

const bytes quiet = smf(0, 500, {end_of_track(1000)});
const char quiet_line[] = "A        MID                   27 0  1  0:01 \n";
const bytes refused = "RIFF....";
const char refused_line[] = "BAD      MID                    8 -  0  0:00 ** unknown type\n";

// Five notes on channel 10, then a change to program 24 on channel 10 and
// two more notes. Without -i the program change selects no kit.
const bytes drums = smf(0, 96, {note_on(0, 0x99, 35, 100) + note_on(0, 0x99, 36, 100) +
                                note_on(0, 0x99, 38, 100) + note_on(0, 0x99, 42, 100) +
                                note_on(0, 0x99, 46, 100) + program(0, 0xC9, 24) +
                                note_on(0, 0x99, 36, 100) + note_on(0, 0x99, 38, 100) +
                                end_of_track()});
const char drums_line[] = "DRUMS    MID                   57 0  1  0:00 \n";
// Cells are 25 characters wide, padded with spaces, and three fill a row. Notes 36 and 38 are
// played twice but appear once, so five cells make a row of three and a row of two.
const std::string drums_report =
    " Drums Used (General Midi):\n"
    "  S35:Ac. Bass [Kick 2]    S36:Bass Drum 1 [Kick 1] S38:Ac. Snare [Snare 1]  \n"
    "  S42:Closed Hi-Hat        S46:Open Hi-Hat          \n";

// A file cut inside its track: listed, with the notes read before the end.
const bytes cut = smf(0, 96, {note_on(0, 0x99, 81, 1) + note_on(0, 0x99, 80, 1) +
                              end_of_track()}).substr(0, 30);
// The whole file has 34 bytes: 22 of headers, two notes of 4 and an End of Track of 4. Cutting at
// 30 removes just the End of Track. The notes come as 81 and 80, and the report sorts them.
const char cut_line[] = "CUT      MID                   30 0  1  0:00 ** unexpected end of file\n";
const std::string cut_report = heading + "S80:Mute Triangle        S81:Open Triangle        \n";

TEST(DrumReport, UnderEachListedFile)
{
    const std::vector<e2e_file> files = {
        {"A.MID", quiet}, {"BAD.MID", refused}, {"CUT.MID", cut}, {"DRUMS.MID", drums}};
    // With -v the refused BAD.MID loses both its line and its report, but CUT.MID keeps both
    // although its line carries a message.
    const e2e_case cases[] = {
        {"the notes of the standard kit", files, {"-hd", "DRUMS.MID"},
         drums_line + drums_report},
        {"no report without -d", files, {"-h", "DRUMS.MID"}, drums_line},
        {"a file without drums", files, {"-hd", "A.MID"}, quiet_line + none_report},
        {"a refused header", files, {"-hd", "BAD.MID"}, refused_line + none_report},
        {"a file cut short keeps the notes read", files, {"-hd", "CUT.MID"},
         cut_line + cut_report},
        {"nothing carries over to the next file", files, {"-hd", "DRUMS.MID", "A.MID"},
         drums_line + drums_report + quiet_line + none_report},
        {"every listed file in turn", files, {"-d", "*"},
         std::string(listing_header) + quiet_line + none_report + refused_line +
             none_report + cut_line + cut_report + drums_line + drums_report},
        {"with -v a failed scan prints no report", files, {"-dv", "*"},
         std::string(listing_header) + quiet_line + none_report + cut_line + cut_report +
             drums_line + drums_report},
        {"with -v only a failed scan", files, {"-dv", "BAD.MID"}, listing_header},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(DrumReport, AFileThatCannotBeOpened)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    temp_dir dir;
    std::string path = dir.write("LOCKED.MID", drums);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern({"-hd", "LOCKED.MID"}, opts);
    // The size 57 is still known, as it can be had without reading the file. The failure is told
    // in the listing line, so standard error holds only the banner and the status stays 0.
    EXPECT_EQ(visible(r.out),
              visible("LOCKED   MID                   57 -  0  0:00 ** can't open file\n" +
                      none_report));
    EXPECT_EQ(r.err, banner);
    EXPECT_EQ(r.status, 0);
}

} // namespace
