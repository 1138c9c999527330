// --total: after everything else on standard output, a rule and the total
// line of the files the run listed.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

namespace {

using namespace midi;

// The newline is part of the constant, so an expected output can put "Total:" straight after it.
const std::string rule = std::string(76, '-') + "\n";
// Eight bytes, which still count in the sum: with A.MID the total is 27 + 8 = 35 bytes.
const bytes refused = "RIFF....";
// The row shows 0:00, so a refused file adds bytes to the total but no time.
const char refused_line[] = "BAD      MID                    8 -  0  0:00 ** unknown type\n";
// An hour: 7200 ticks of half a second each.
const bytes hour = smf(0, 1, {end_of_track(7200)});
// The 27 bytes are a 14-byte header, an 8-byte track header and 5 bytes for the end of track,
// whose delta of 7200 takes two bytes.
const char hour_line[] = "HOUR     MID                   27 0  1 60:00 \n";

// Messages are expected after the banner, so a case with a message must build its text here; the
// --quiet case passes an empty string instead.
std::string errors(const std::string &lines) { return std::string(banner) + lines; }

TEST(Total, TheLineAfterTheListing)
{
    temp_dir dir;
    // BIG.MID is larger than the size column can show, yet lasts one second: 1000 ticks at 500 to
    // the quarter are two quarters of half a second.
    write_files(dir, {{"A.MID", one_second_file},
                      {"BAD.MID", refused},
                      {"HOUR.MID", hour},
                      {"BIG.MID", sized_smf(1234567, 0, 500, {end_of_track(1000)})},
                      {"sub/", ""},
                      {"sub/C.MID", one_second_file}});
    const std::string a = one_second_line("A        MID");
    // The row stops at 999,999, but the total must add the real size: 1,234,567 + 27 = 1,234,594.
    const std::string big = "BIG      MID              999,999 0  1  0:01 \n";
    // A file named twice counts twice: HOUR.MID, HOUR.MID and A.MID give 60:00 + 60:00 + 0:01 =
    // 120:01. An argument that finds no file adds nothing, and the rule and total still appear,
    // even for 0 files.
    const e2e_case cases[] = {
        {"one file", {}, {"--total", "A.MID"},
         listing_header + a + rule + "Total: 1 file, 27 bytes, 0:01\n"},
        {"-h leaves out the column header, not the rule", {}, {"-h", "--total", "A.MID"},
         a + rule + "Total: 1 file, 27 bytes, 0:01\n"},
        {"files not read as MIDI are counted and said", {}, {"-h", "--total", "A.MID", "BAD.MID"},
         a + refused_line + rule + "Total: 2 files, 35 bytes, 0:01, 1 not read as MIDI\n"},
        {"-v counts only the files it lists", {}, {"-h", "-v", "--total", "A.MID", "BAD.MID"},
         a + rule + "Total: 1 file, 27 bytes, 0:01\n"},
        {"sizes in full, where the column stops at 999,999", {},
         {"-h", "--total", "BIG.MID", "A.MID"},
         big + a + rule + "Total: 2 files, 1,234,594 bytes, 0:02\n"},
        {"times past 100 minutes with the minutes in full", {},
         {"-h", "--total", "HOUR.MID", "HOUR.MID", "A.MID"},
         std::string(hour_line) + hour_line + a + rule + "Total: 3 files, 81 bytes, 120:01\n"},
        {"no file listed", {}, {"--total", "*.KAR"},
         listing_header + rule + "Total: 0 files, 0 bytes, 0:00\n",
         errors("quivern: *.KAR: no match\n")},
        {"after the messages of the last argument", {}, {"-h", "--total", "A.MID", "GONE.MID"},
         a + rule + "Total: 1 file, 27 bytes, 0:01\n",
         errors("quivern: GONE.MID: No such file or directory\n"), 1},
        {"after the last file's annotations and drum report", {}, {"-hd", "--total", "A.MID"},
         a + " Drums Used (General Midi):\n  \n   <None>\n\n" + rule +
             "Total: 1 file, 27 bytes, 0:01\n"},
        {"over a walk with its headings", {}, {"-h", "--total", "--recursive", "C.MID", "A.MID"},
         "sub:\n" + one_second_line("C        MID") + "\n.:\n" + a + rule +
             "Total: 2 files, 54 bytes, 0:02\n"},
        {"with --quiet", {}, {"-h", "--quiet", "--total", "A.MID"},
         a + rule + "Total: 1 file, 27 bytes, 0:01\n", ""},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

} // namespace
