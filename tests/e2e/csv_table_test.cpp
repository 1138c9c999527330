// The CSV table: its header row, one row per listed file, quoted cells,
// and how it goes with the options that choose the files.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/md5_of.h"
#include "support/text_files.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using namespace midi;

// Pins the exact text that --csv writes by running the program on small files and comparing whole
// outputs. The expected text is this header row plus one row per file, which comes from good_row,
// from refused_row or from a lambda in the quoting test. The first test writes one directory and
// shares it among its cases, so those cases list no files; in the other two tests each case brings
// its own. A new or moved column has to be changed in the header and in each of the row builders.
const char header[] =
    "path,path_base64,size,md5,fingerprint,valid,message,format,tracks,ticks_per_quarter,"
    "frames_per_second,ticks_per_frame,time,duration_us,encoding,name,tempo_first,tempo_min,"
    "tempo_max,tempo_count,time_signature,key_signature,notes,channels,texts,lyrics,programs,"
    "drum_notes\n";

// 1000 ticks at 500 ticks per quarter are two quarters. At the default tempo of 500000 us each
// they make the 0:01 and 1000000 of the row.
const bytes good = smf(0, 500, {end_of_track(1000)});
const bytes refused = "RIFF....";

// The row of `good` (27 bytes, one second, nothing in it) under a path
// cell and its base64.
std::string good_row(const std::string &path_cell, const std::string &base64 = "")
{
    return path_cell + "," + base64 + ",27," + md5_of(good) +
           ",,true,,0,1,500,,,0:01,1000000,,,,,,,,,0,,0,0,0,0\n";
}
// The five cells after the message, format to ticks_per_frame, are empty because no header was
// accepted. The time cell still reads 0:00 while duration_us beside it stays empty.
const std::string refused_row = "BAD.MID,,8," + md5_of(refused) +
                                ",,false,** unknown type,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n";

std::string usage_after(const std::string &message)
{
    return std::string(banner) + "quivern: " + message + "\n" + usage_text;
}

TEST(CsvTable, RowsAndOptions)
{
    temp_dir dir;
    write_files(dir, {{"A.MID", good}, {"BAD.MID", refused}, {"sub/", ""}, {"sub/C.MID", good}});
    // The list for --files0-from=- is built with its length, 16 = 9 + 1 + 5 + 1, because a plain C
    // string would end at the first NUL. Its rows come in the order of the list, so sub/C.MID is
    // before A.MID.
    const e2e_case cases[] = {
        {"the header row, then a row per file", {}, {"--csv", "A.MID", "BAD.MID"},
         header + good_row("A.MID") + refused_row},
        {"-h leaves the header row", {}, {"-h", "--csv", "A.MID"}, header + good_row("A.MID")},
        {"the letters of the listing change nothing", {}, {"-*dit", "--csv", "A.MID"},
         header + good_row("A.MID")},
        {"-v leaves out a file that is no MIDI file", {}, {"-v", "--csv", "*.MID"},
         header + good_row("A.MID")},
        {"no match: the header row alone", {}, {"--csv", "none*.mid"}, header,
         std::string(banner) + "quivern: none*.mid: no match\n"},
        // The listing would show the heading ".:" here.
        {"no directory headings under --recursive", {}, {"--csv", "--recursive", "A.MID"},
         header + good_row("A.MID")},
        {"--ignore-case", {}, {"--csv", "--ignore-case", "a.mid", "sub/c.MID"},
         header + good_row("A.MID") + good_row("sub/C.MID")},
        {"--files0-from", {}, {"--csv", "--files0-from=-"},
         header + good_row("sub/C.MID") + good_row("A.MID"), banner, 0,
         std::string("sub/C.MID\0A.MID\0", 16)},
        {"a list that cannot be read: the header row alone", {},
         {"-h", "--csv", "--files0-from=no-list"}, header,
         std::string(banner) + "quivern: no-list: " + std::strerror(ENOENT) + "\n", 1},
        {"the conflict with --json", {}, {"--json", "--csv", "A.MID"}, "",
         usage_after("--json and --csv cannot be used together"), 1},
        {"the conflict in either order", {}, {"--csv", "-h", "--json", "A.MID"}, "",
         usage_after("--json and --csv cannot be used together"), 1},
        {"--files0-from with a pattern is told first", {},
         {"--csv", "--json", "--files0-from=-", "A.MID"}, "",
         usage_after("--files0-from cannot be used with patterns or --recursive"), 1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(CsvTable, CellsThatNeedQuotes)
{
    const bytes named = file_with_texts("Bach, J. S. \"Air\"\nline two", {{1, "\x01\x7f"}});
    const bytes sjis = file_with_texts(sjis_karaoke, {{5, sjis_sakura}, {5, ","}});
    // The caller's rest fills the encoding and name cells. Six empty cells follow, tempo_first to
    // key_signature, then one note on one channel; the caller adds the last four counts, where the
    // name counts as a text too: a name and two lyrics give 3,2.
    auto row = [](const std::string &path, const bytes &file, const std::string &rest) {
        // One note, 60 at tick 0.
        return path + ",," + std::to_string(file.size()) + "," + md5_of(file) + "," +
               notes_at_tick_zero({60}) + ",true,,0,1,96,,,0:00,500000," + rest + ",,,,,,,1,1,";
    };
    const e2e_case cases[] = {
        {"a name with a comma, quotes and a line feed", {{"n.mid", named}}, {"--csv", "n.mid"},
         header + row("n.mid", named, ",\"Bach, J. S. \"\"Air\"\"\nline two\"") + "2,0,0,0\n"},
        {"a name in Shift-JIS", {{"s.mid", sjis}}, {"--csv", "s.mid"},
         header + row("s.mid", sjis, "shift_jis," + std::string(utf8_karaoke)) + "3,2,0,0\n"},
        {"a path with a comma", {{"a,b.mid", named}}, {"-h", "--csv", "a,b.mid"},
         header + row("\"a,b.mid\"", named, ",\"Bach, J. S. \"\"Air\"\"\nline two\"") +
             "2,0,0,0\n"},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(CsvTable, PathsThatAreNoUtf8)
{
    // The path cell turns each byte that is no UTF-8 into the character of that number, so E9
    // becomes C3 A9 and FF becomes C3 BF. The base64 cell holds the name's bytes as they are on
    // disk, so the real name can be recovered from it.
    const e2e_case cases[] = {
        {"a name in Latin-1", {{"Caf\xe9.mid", good}}, {"--csv", "Caf\xe9.mid"},
         header + good_row("Caf\xc3\xa9.mid", "Q2Fm6S5taWQ=")},
        {"a name with a line feed and a byte that is no UTF-8", {{"a\n\xff.mid", good}},
         {"--csv", "a\n\xff.mid"}, header + good_row("\"a\n\xc3\xbf.mid\"", "YQr/Lm1pZA==")},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

} // namespace
