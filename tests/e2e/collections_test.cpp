// Whole collections from one command: recursive walks and their directory
// headings, matching without regard to case, lists of paths, the exit
// status of a run, times past the old 32-bit wrap, the columns of UTF-8
// names, paths longer than PATH_MAX and patterns of many stars.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/long_chain.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace midi;

// Runs the quivern command on small trees of folders, links and FIFOs and compares its standard
// output, its messages and its exit status with expected text. A row of a table holds a title,
// files to add, arguments, the expected output and, where needed, messages, status and standard
// input. Expected listings are put together from the helpers below: a heading, then the lines of
// its files, with an empty line before a further heading. Rows that pass a temp_dir to expect_case
// share its tree; the others bring their own files.
const bytes &good = one_second_file;
// Eight bytes that do not begin as a MIDI file does. Such a file is listed with ** unknown type,
// and -v leaves it out, so it tells the two kinds of run apart.
const bytes refused = "RIFF....";

std::string line(const std::string &shown) { return one_second_line(shown); }

// The line of the 8-byte file that is no MIDI file, under a name of 14
// columns or fewer.
std::string refused_line(const std::string &shown)
{
    std::string padded = shown;
    // Fills by bytes, so the name has to be ASCII, and resize would cut a longer one. "bad
    // mid" has 12 characters and gets two blanks.
    padded.resize(14, ' ');
    return padded + "                  8 -  0  0:00 ** unknown type\n";
}

// The banner is the first thing on standard error, ahead of the messages, so the expected text
// starts with it.
std::string errors(const std::string &lines) { return std::string(banner) + lines; }

// The bytes of a --files0-from list: the paths, each ended by a NUL.
bytes nul_list(std::initializer_list<std::string> paths)
{
    bytes list;
    // Adding the character '\0' appends a byte, where adding the literal "\0" would append
    // nothing. An empty path gives a lone NUL, which is an empty entry of the list.
    for (const std::string &p : paths) list += p + '\0';
    return list;
}

// ASSERT_EQ needs a function that returns void, and it leaves only this one: after a failure the
// calling test is marked as failed but goes on.
void make_fifo(const temp_dir &dir, const std::string &name)
{
    ASSERT_EQ(mkfifo((dir.path() + "/" + name).c_str(), 0644), 0) << name;
}

// The target is stored as text, neither resolved nor checked. A relative one is therefore read
// from the folder that holds the link, and one that names nothing makes a broken link.
void make_link(const temp_dir &dir, const std::string &target, const std::string &name)
{
    ASSERT_EQ(symlink(target.c_str(), (dir.path() + "/" + name).c_str()), 0) << name;
}

TEST(Collections, RecursiveWalkInDepthFirstOrder)
{
    // Subdirectories come in byte order of their names: "B" before "a",
    // and "a" (with all that is below it) before "a-1", although a sort of
    // whole paths would put "a-1/" before "a/".
    temp_dir dir;
    // a/2.mid is written before a/1.mid, yet the listing has 1 first: the order comes from the
    // names, not from the writing. notes.txt has 27 bytes like the good files, so its name alone
    // keeps it out of the *.mid rows. The folder none holds no name that *.mid matches and gets no
    // heading there.
    write_files(dir, {{"top.mid", good},          {".top.mid", good},
                      {"notes.txt", bytes(27, 'x')},
                      {"B/", ""},                 {"B/b.mid", good},
                      {"a/", ""},                 {"a/2.mid", good},
                      {"a/1.mid", good},          {"a/bad.mid", refused},
                      {"a/deep/", ""},            {"a/deep/3.mid", good},
                      {"a/deep/top.mid", good},   {"a-1/", ""},
                      {"a-1/4.mid", good},        {"a-1/bad/", ""},
                      {"a-1/bad/x.mid", refused}, {"none/", ""},
                      {"none/notes.txt", ""},     {".hidden/", ""},
                      {".hidden/top.mid", good},  {".hidden/5.mid", good}});
    // Only top.mid is here: .top.mid begins with a dot, which a leading '*' does not match.
    const std::string top = ".:\n" + line("top      mid");
    const std::string a = "a:\n" + line("1        mid") + line("2        mid");
    const std::string deep = line("3        mid") + line("top      mid");
    // Headings follow the walk: '.', B, a, a/deep, a-1, a-1/bad. The refused lines are added here
    // and are not part of a, so the -v row can use a as it stands. That row also loses the heading
    // a-1/bad, whose only file is refused.
    const std::string whole = listing_header + top + "\nB:\n" + line("b        mid") + "\n" + a +
                              refused_line("bad      mid") + "\na/deep:\n" + deep + "\na-1:\n" +
                              line("4        mid") + "\na-1/bad:\n" + refused_line("x        mid");
    const e2e_case cases[] = {
        {"a directory's own files before its subdirectories; empty lines between headings",
         {}, {"--recursive", "*.mid"}, whole},
        {"several jobs print the same", {}, {"--jobs=4", "--recursive", "*.mid"}, whole},
        {"-v leaves out a file and its heading", {}, {"-h", "-v", "--recursive", "*.mid"},
         top + "\nB:\n" + line("b        mid") + "\n" + a + "\na/deep:\n" + deep + "\na-1:\n" +
             line("4        mid")},
        {"a literal name in every directory, hidden ones not entered", {},
         {"-h", "--recursive", "top.mid"}, top + "\na/deep:\n" + line("top      mid")},
        {"below a directory part", {}, {"-h", "--recursive", "a/*.mid"},
         a + refused_line("bad      mid") + "\na/deep:\n" + deep},
        {"a directory part that begins with ./", {}, {"-h", "--recursive", "./a/deep/*.mid"},
         "./a/deep:\n" + deep},
        {"an argument's own hidden directory is read", {}, {"-h", "--recursive", ".hidden/*"},
         ".hidden:\n" + line("5        mid") + line("top      mid")},
        {"a leading dot in the pattern finds hidden files", {}, {"-h", "--recursive", ".*"},
         ".:\n" + line(".top     mid")},
        // The heading comes where the directory changes, not with each
        // argument.
        {"headings across arguments", {},
         {"-h", "--recursive", "a/deep/3.mid", "a/deep/*.mid", "top.mid"},
         "a/deep:\n" + line("3        mid") + deep + "\n" + top + "\na/deep:\n" +
             line("top      mid")},
        {"a walk that finds nothing", {}, {"-h", "--recursive", "*.kar"}, "",
         errors("quivern: *.kar: no match\n")},
        {"a literal name found nowhere is a search that found nothing", {},
         {"-h", "--recursive", "nothing.mid"}, "", errors("quivern: nothing.mid: no match\n")},
        {"a directory that holds no MIDI file is walked all the same", {},
         {"-h", "--recursive", "none"},
         "none:\nnotes    txt                    0 -  0  0:00 ** unknown type\n"},
        {"a directory part alone is the directory", {}, {"-h", "--recursive", "none/"},
         "none:\nnotes    txt                    0 -  0  0:00 ** unknown type\n"},
        {"records have no headings", {}, {"--json", "--recursive", "3.mid"},
         "{\"path\":\"a/deep/3.mid\",\"path_base64\":null,\"size\":27,\"md5\":\"" + md5_of(good) +
             "\",\"fingerprint\":null,\"valid\":true,\"message\":null,\"format\":0,"
         "\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\","
         "\"duration_us\":1000000,\"encoding\":null,\"name\":null,\"tempo\":null,"
         "\"time_signature\":null,"
         "\"key_signature\":null,\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],"
         "\"drums\":[]}\n"},
        {"the header and no file", {}, {"--recursive", "*.kar"}, listing_header,
         errors("quivern: *.kar: no match\n")},
        {"a directory part that does not exist", {},
         {"-h", "--recursive", "nowhere/*.mid", "nowhere.mid"}, "",
         errors("quivern: nowhere/*.mid: No such file or directory\n"
                "quivern: nowhere.mid: no match\n"),
         1},
    };
    // The rows share one tree, so a row that wrote into it would change what the later ones see.
    // Here none does.
    for (const e2e_case &c : cases) expect_case(dir, c);
}

// Under --recursive an argument that names a directory as a whole is
// walked for every regular file in it and below it, as grep -r, du and
// ls -R take a directory.
TEST(Collections, RecursiveDirectoryArguments)
{
    temp_dir dir;
    // songs/.h.mid and songs/.old are hidden and appear in none of the expected listings.
    // songs.mid is a folder whose name looks like a file's, and empty holds another folder but no
    // file. a.kar is listed with the rest because a folder taken as a whole has no pattern for its
    // files to match.
    write_files(dir, {{"top.mid", good},        {"songs/", ""},
                      {"songs/b.mid", good},    {"songs/a.kar", refused},
                      {"songs/.h.mid", good},   {"songs/jigs/", ""},
                      {"songs/jigs/j.mid", good}, {"songs/.old/", ""},
                      {"songs/.old/o.mid", good}, {"empty/", ""},
                      {"empty/sub/", ""},       {".hidden/", ""},
                      {".hidden/x.mid", good},  {"songs.mid/", ""},
                      {"songs.mid/in.mid", good}});
    make_link(dir, "songs", "link");
    const std::string songs = line("b        mid");
    const std::string kar = refused_line("a        kar");
    const std::string jigs = line("j        mid");
    // Hidden files and directories are left out as '*' leaves them out.
    const std::string walked = kar + songs + "\nsongs/jigs:\n" + jigs;
    // A heading keeps the argument's spelling less one closing separator: songs and songs/ give
    // songs:, while songs// gives songs/: and, for the folder below, songs//jigs:. The argument
    // '.' gives .: for its own files and ./songs: below it. A folder with no file in it gets the
    // no match message, while a folder named without --recursive is an error with status 1.
    const e2e_case cases[] = {
        {"a directory", {}, {"-h", "--recursive", "songs"}, "songs:\n" + walked},
        {"with its separator", {}, {"-h", "--recursive", "songs/"}, "songs:\n" + walked},
        {"with two separators, as spelled", {}, {"-h", "--recursive", "songs//"},
         "songs/:\n" + kar + songs + "\nsongs//jigs:\n" + jigs},
        {"the current directory: paths begin with ./", {}, {"-h", "--recursive", "."},
         ".:\n" + line("top      mid") + "\n./songs:\n" + kar + songs + "\n./songs/jigs:\n" +
             jigs + "\n./songs.mid:\n" + line("in       mid")},
        {"a subdirectory", {}, {"-h", "--recursive", "songs/jigs"}, "songs/jigs:\n" + jigs},
        {"a link to a directory named as the argument is followed", {},
         {"-h", "--recursive", "link"}, "link:\n" + kar + songs + "\nlink/jigs:\n" + jigs},
        {"a hidden directory named as the argument is walked", {},
         {"-h", "--recursive", ".hidden"}, ".hidden:\n" + line("x        mid")},
        {"a directory with no file in it or below", {}, {"-h", "--recursive", "empty"}, "",
         errors("quivern: empty: no match\n")},
        {"a directory named like a file is a directory", {}, {"-h", "--recursive", "songs.mid"},
         "songs.mid:\n" + line("in       mid")},
        {"a name part that is no directory keeps its meaning", {},
         {"-h", "--recursive", "songs/b.mid"}, "songs:\n" + songs},
        {"a wildcard is never taken for a directory", {}, {"-h", "--recursive", "song?"}, "",
         errors("quivern: song?: no match\n")},
        {"without --recursive a directory is no file", {}, {"-h", "songs"}, "",
         errors("quivern: songs: Is a directory\n"), 1},
        {"records name the paths as walked", {}, {"--json", "--recursive", "songs/jigs"},
         "{\"path\":\"songs/jigs/j.mid\",\"path_base64\":null,\"size\":27,\"md5\":\"" + md5_of(good) +
             "\",\"fingerprint\":null,\"valid\":true,\"message\":null,"
         "\"format\":0,\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\","
         "\"duration_us\":1000000,\"encoding\":null,\"name\":null,\"tempo\":null,"
         "\"time_signature\":null,"
         "\"key_signature\":null,\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],"
         "\"drums\":[]}\n"},
        {"--ignore-case changes nothing of it", {}, {"-h", "--recursive", "--ignore-case", "songs/jigs"},
         "songs/jigs:\n" + jigs},
        {"a directory that does not exist", {}, {"-h", "--recursive", "gone"}, "",
         errors("quivern: gone: no match\n")},
        {"a directory among other arguments", {}, {"-h", "--recursive", "songs/jigs", "top.mid"},
         "songs/jigs:\n" + jigs + "\n.:\n" + line("top      mid")},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, RecursiveWalkLeavesOutLinksAndWhatIsNoFile)
{
    temp_dir dir;
    write_files(dir, {{"real/", ""}, {"real/x.mid", good}, {"sub/", ""}});
    make_link(dir, "real", "link");
    // The target is read from inside sub, so it is the folder real beside it. Had the walk
    // followed the link, x.mid would be listed once more under sub/uplink.
    make_link(dir, "../real", "sub/uplink");
    make_link(dir, "real/x.mid", "file.mid");
    // The name matches *.mid but the target does not exist; the expected listing has no line for
    // it.
    make_link(dir, "gone.mid", "broken.mid");
    make_fifo(dir, "fifo.mid");
    // With only a link to a folder and a FIFO in it, sub gets no heading in the first row.
    make_fifo(dir, "sub/fifo.mid");
    // Opening a FIFO would block the run: the cases finishing at all shows
    // that none was opened.
    const e2e_case cases[] = {
        {"links to folders are not followed, a link to a file is the file", {},
         {"-h", "--recursive", "*.mid"},
         ".:\n" + line("file     mid") + "\nreal:\n" + line("x        mid")},
        {"the argument's own directory through a link", {}, {"-h", "--recursive", "link/*"},
         "link:\n" + line("x        mid")},
        {"a literal name of FIFOs only", {}, {"-h", "--recursive", "fifo.mid"}, "",
         errors("quivern: fifo.mid: no match\n")},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, RecursiveWalkOverAnUnreadableFolder)
{
    if (geteuid() == 0) GTEST_SKIP() << "root lists whatever the permissions say";
    temp_dir dir;
    write_files(dir, {{"a.mid", good},
                      {"locked/", ""},
                      {"locked/b.mid", good},
                      {"open/", ""},
                      {"open/c.mid", good},
                      {"search-only/", ""},
                      {"search-only/d.mid", good}});
    // Mode 0 takes away listing and passing through alike. It has to come after the files are
    // written, as locked/b.mid could not be created any more.
    ASSERT_EQ(chmod((dir.path() + "/locked").c_str(), 0), 0);
    // Mode 0111 allows passing through but not listing: search-only/d.mid could be reached by its
    // full path, yet a walk cannot learn its name.
    ASSERT_EQ(chmod((dir.path() + "/search-only").c_str(), 0111), 0);
    const std::string denied = "quivern: locked: Permission denied\n"
                               "quivern: search-only: Permission denied\n";
    // A folder met on the walk is named in the message by its own path, and the walk goes on. When
    // the argument's own folder cannot be listed, the message names the whole argument and no "no
    // match" line follows. b.mid lies in locked, so the search for it reports the two refused
    // folders and then no match. All five rows end with status 1.
    const e2e_case cases[] = {
        {"the walk goes on", {}, {"-h", "--recursive", "*.mid"},
         ".:\n" + line("a        mid") + "\nopen:\n" + line("c        mid"), errors(denied), 1},
        {"named as joined", {}, {"-h", "--recursive", "./*.mid"},
         ".:\n" + line("a        mid") + "\n./open:\n" + line("c        mid"),
         errors("quivern: ./locked: Permission denied\n"
                "quivern: ./search-only: Permission denied\n"),
         1},
        {"found only where nothing could be listed", {}, {"-h", "--recursive", "b.mid"}, "",
         errors(denied + "quivern: b.mid: no match\n"), 1},
        {"the argument's own directory", {}, {"-h", "--recursive", "locked/*.mid"}, "",
         errors("quivern: locked/*.mid: Permission denied\n"), 1},
        {"a path of a list in it", {{"list", nul_list({"locked/b.mid", "open/c.mid"})}},
         {"-h", "--files0-from=list"}, "open:\n" + line("c        mid"),
         errors("quivern: locked/b.mid: Permission denied\n"), 1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, HeadingsOnATerminal)
{
    // A directory's name reaches the terminal as a heading: control bytes
    // are shown as '?', as in the name column.
    temp_dir dir;
    // The folder's name holds the control bytes 1B and 7F, and the expected heading has a '?' for
    // each: a?[2J?. The path in list has no NUL after it; as the last entry it counts all the
    // same.
    write_files(dir, {{"a\x1b[2J\x7f/", ""},
                      {"a\x1b[2J\x7f/x.mid", good},
                      {"list", "a\x1b[2J\x7f/x.mid"}});
    run_options opts;
    opts.cwd = dir.path();
    // The heading is checked as a terminal receives it, so the run gets one as its standard
    // output.
    opts.out = stdout_kind::terminal;
    // Two ways lead to a heading, the walk and the list of paths, and both have to replace the
    // bytes. args[1], the option that differs, names the run in a failure message.
    const std::vector<std::string> runs[] = {{"-h", "--recursive", "*.mid"},
                                             {"-h", "--files0-from=list"}};
    for (const std::vector<std::string> &args : runs) {
        run_result r = run_quivern(args, opts);
        EXPECT_EQ(visible(r.out), visible("a?[2J?:\n" + line("x        mid"))) << args[1];
        EXPECT_EQ(r.status, 0) << args[1];
    }
}

TEST(Collections, IgnoreCase)
{
    temp_dir dir;
    // In byte order capitals come before small letters, and both before the bytes of É and é,
    // hence B, SONG, Song, a, c, É, é. SONG.MID and Song.mid differ only in case, so the tree
    // needs a file system that keeps such names apart. d.midi is found by none of the patterns, as
    // a match has to reach the end of the name.
    write_files(dir, {{"a.mid", good},
                      {"B.MID", good},
                      {"c.Mid", good},
                      {"SONG.MID", good},
                      {"Song.mid", good},
                      {"d.midi", good},
                      {".X.MID", good},
                      {"\xc3\x89.mid", good},   // E acute
                      {"\xc3\xa9.mid", good},   // e acute
                      {"sub/", ""},
                      {"sub/song.mid", good}});
    const std::string song_upper = line("SONG     MID"), song_mixed = line("Song     mid");
    // One column each, so one blank more than their bytes would leave.
    const std::string e_upper = "\xc3\x89        mid                   27 0  1  0:01 \n";
    const std::string e_lower = "\xc3\xa9        mid                   27 0  1  0:01 \n";
    const e2e_case cases[] = {
        {"in byte order of the names as stored", {}, {"-h", "--ignore-case", "*.mid"},
         line("B        MID") + song_upper + song_mixed + line("a        mid") +
             line("c        Mid") + e_upper + e_lower},
        {"case counts without it", {}, {"-h", "*.mid"},
         song_mixed + line("a        mid") + e_upper + e_lower},
        {"a literal name finds every spelling", {}, {"-h", "--ignore-case", "song.mid"},
         song_upper + song_mixed},
        {"only ASCII letters", {}, {"-h", "--ignore-case", "\xc3\x89.MID"}, e_upper},
        {"a question mark", {}, {"-h", "--ignore-case", "?.MID"},
         line("B        MID") + line("a        mid") + line("c        Mid") + e_upper + e_lower},
        {"a literal leading dot finds a hidden name", {}, {"-h", "--ignore-case", ".x.mid"},
         line(".X       MID")},
        {"a wildcard that matches nothing", {}, {"-h", "--ignore-case", "*.KAR"}, "",
         errors("quivern: *.KAR: no match\n")},
        {"a literal name that lists nothing gets its line", {},
         {"-h", "--ignore-case", "missing.mid", "SUB", "sub"}, "",
         errors("quivern: missing.mid: No such file or directory\n"
                "quivern: SUB: No such file or directory\n"
                "quivern: sub: Is a directory\n"),
         1},
        {"the directory part keeps its case", {}, {"-h", "--ignore-case", "SUB/*.mid"}, "",
         errors("quivern: SUB/*.mid: No such file or directory\n"), 1},
        {"with --recursive", {}, {"-h", "--recursive", "--ignore-case", "SONG.mid"},
         ".:\n" + song_upper + song_mixed + "\nsub:\n" + line("song     mid")},
        {"and a list of paths is not touched",
         {{"list", nul_list({"song.mid", "SUB/song.mid"})}},
         {"-h", "--ignore-case", "--files0-from=list"}, "",
         errors("quivern: song.mid: No such file or directory\n"
                "quivern: SUB/song.mid: No such file or directory\n"),
         1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, Files0FromAList)
{
    temp_dir dir;
    // sub has files of its own, a refused file and a folder below it, and .hid is hidden. A list
    // reaches all of these by naming them, with no walk or pattern in between.
    write_files(dir, {{"b.mid", good},
                      {"sub/", ""},
                      {"sub/a.mid", good},
                      {"sub/c.mid", good},
                      {"sub/bad.mid", refused},
                      {"sub/deep/", ""},
                      {"sub/deep/d.mid", good},
                      {".hid/", ""},
                      {".hid/h.mid", good}});
    const std::string b = line("b        mid"), a = line("a        mid"), c = line("c        mid"),
                      d = line("d        mid");
    // A heading comes when the directory part differs from that of the file listed before, so a
    // list that goes from sub to '.' and back prints sub: twice. The first list ends without a NUL
    // after b.mid, which is read all the same and listed a second time. Paths that fail, or that
    // -v leaves out, print no heading. Rows with standard input spell out banner and 0 because the
    // fields are filled in order and the input comes after them.
    const e2e_case cases[] = {
        {"in the order given, a heading where the directory part changes",
         {{"list", nul_list({"sub/c.mid", "b.mid", "sub/a.mid", "sub/deep/d.mid"}) + "b.mid"}},
         {"--files0-from=list"},
         listing_header + ("sub:\n" + c + "\n.:\n" + b + "\nsub:\n" + a + "\nsub/deep:\n" + d +
                           "\n.:\n" + b)},
        {"empty entries are skipped, paths that name no file say so",
         {{"list", nul_list({"", "b.mid", "", "missing.mid", "sub", "sub/", "nowhere/a.mid",
                             "sub/a.mid", ""})}},
         {"-h", "--files0-from=list"}, ".:\n" + b + "\nsub:\n" + a,
         errors("quivern: missing.mid: No such file or directory\n"
                "quivern: sub: Is a directory\n"
                "quivern: sub/: Is a directory\n"
                "quivern: nowhere/a.mid: No such file or directory\n"),
         1},
        {"-v leaves out a file and its heading",
         {{"list", nul_list({"b.mid", "sub/bad.mid", "sub/deep/d.mid"})}},
         {"-h", "-v", "--files0-from=list"}, ".:\n" + b + "\nsub/deep:\n" + d},
        {"without -v the refused file is listed", {{"list", nul_list({"b.mid", "sub/bad.mid"})}},
         {"-h", "--files0-from=list"}, ".:\n" + b + "\nsub:\n" + refused_line("bad      mid")},
        {"a folder whose name begins with a dot", {{"list", nul_list({".hid/h.mid"})}},
         {"-h", "--files0-from=list"}, ".hid:\n" + line("h        mid")},
        {"standard input", {}, {"-h", "--files0-from=-"}, "sub:\n" + a + "\n.:\n" + b,
         banner, 0, nul_list({"sub/a.mid", "b.mid"})},
        {"an empty list", {}, {"--files0-from=-"}, listing_header, banner, 0, ""},
        {"a list that cannot be read", {}, {"--files0-from=nolist"}, listing_header,
         errors("quivern: nolist: No such file or directory\n"), 1},
        {"a list that cannot be read, under -h", {}, {"-h", "--files0-from=nolist"}, "",
         errors("quivern: nolist: No such file or directory\n"), 1},
    };
    // The rows that read list give it anew under the same name, while the rest of the tree stays
    // as it was.
    for (const e2e_case &cs : cases) expect_case(dir, cs);
}

TEST(Collections, Files0FromTakesNamesLiterally)
{
    temp_dir dir;
    // qx.mid and star.mid are there to be caught: read as patterns, q?.mid would also match
    // qx.mid, and s?ar.mid would match star.mid. Only files whose names really hold the characters
    // are expected.
    write_files(dir, {{"q?.mid", good},
                      {"qx.mid", good},
                      {"st*r.mid", good},
                      {"star.mid", good},
                      {"sub/", ""},
                      {"sub/a.mid", good}});
    // A FIFO named in a list gets a message and status 1, whereas a recursive walk passes over one
    // as if it were not there.
    make_fifo(dir, "fifo.mid");
    make_link(dir, "qx.mid", "link.mid");
    // Through this link a.mid is listed under dirlink:, the spelling of the list, and not under
    // sub:.
    make_link(dir, "sub", "dirlink");
    // The tree's full path is known only at run time; the heading is this path up to its last
    // separator.
    const std::string abs = dir.path() + "/sub/a.mid";
    const e2e_case cases[] = {
        {"'?' and '*' are characters of the name",
         {{"list", nul_list({"q?.mid", "st*r.mid", "q*.mid", "s?ar.mid"})}},
         {"-h", "--files0-from=list"}, ".:\n" + line("q?       mid") + line("st*r     mid"),
         errors("quivern: q*.mid: No such file or directory\n"
                "quivern: s?ar.mid: No such file or directory\n"),
         1},
        {"links count as what they point to",
         {{"list", nul_list({"link.mid", "dirlink", "dirlink/a.mid"})}},
         {"-h", "--files0-from=list"},
         ".:\n" + line("link     mid") + "\ndirlink:\n" + line("a        mid"),
         errors("quivern: dirlink: Is a directory\n"), 1},
        {"a FIFO is not opened", {{"list", nul_list({"fifo.mid", "qx.mid"})}},
         {"-h", "--files0-from=list"}, ".:\n" + line("qx       mid"),
         errors("quivern: fifo.mid: not a regular file\n"), 1},
        {"an absolute path", {{"list", nul_list({abs})}}, {"-h", "--files0-from=list"},
         dir.path() + "/sub:\n" + line("a        mid")},
        {"a list that is a directory", {}, {"--files0-from=sub"}, listing_header,
         errors("quivern: sub: Is a directory\n"), 1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

// A wildcard that matches nothing is no error, a name that names no file
// is one; the status is the worst of the run, whatever the order of the
// arguments.
TEST(Collections, ExitStatusOfTheWorstCase)
{
    temp_dir dir;
    write_files(dir, {{"A.MID", good}, {"sub/", ""}});
    const std::string a = line("A        MID");
    const std::string none = "quivern: *.kar: no match\n";
    const std::string missing = "quivern: missing.mid: No such file or directory\n";
    // Two rows hold the same two failures in opposite orders: the status is 1 either way, and the
    // messages follow the order of the arguments. A.MID is listed even when it comes after a
    // failure, so one bad argument does not end the run.
    const e2e_case cases[] = {
        {"a listed file", {}, {"-h", "A.MID"}, a},
        {"no match and a listed file", {}, {"-h", "*.kar", "A.MID"}, a, errors(none)},
        {"no match alone", {}, {"-h", "*.kar"}, "", errors(none)},
        {"no match, then a missing name", {}, {"-h", "*.kar", "missing.mid", "A.MID"}, a,
         errors(none + missing), 1},
        {"a missing name, then no match", {}, {"-h", "missing.mid", "*.kar"}, "",
         errors(missing + none), 1},
        {"a directory", {}, {"-h", "A.MID", "sub", "*.kar"}, a,
         errors("quivern: sub: Is a directory\n" + none), 1},
        {"a missing directory part", {}, {"-h", "nowhere/*.kar", "A.MID"}, a,
         errors("quivern: nowhere/*.kar: No such file or directory\n"), 1},
        {"recursive: no match and a missing directory", {},
         {"-h", "--recursive", "*.kar", "nowhere/*.mid"}, "",
         errors(none + "quivern: nowhere/*.mid: No such file or directory\n"), 1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, AWriteErrorWinsOverOtherErrors)
{
    temp_dir dir;
    write_files(dir, {{"A.MID", good}});
    // The text the system gives for ENOSPC, the error a write to /dev/full returns.
    const std::string write_error = "quivern: write error: No space left on device\n";
    // The messages come before the first listing line, so they are written
    // whether or not a failed write ends the run.
    const struct {
        const char *what;
        std::vector<std::string> args;
        // There is no field for the expected standard output: nothing written to the full device
        // can be read back.
        std::string err;
    } cases[] = {
        {"after a missing name", {"-h", "missing.mid", "A.MID"},
         errors("quivern: missing.mid: No such file or directory\n" + write_error)},
        {"after no match", {"-h", "*.kar", "A.MID"},
         errors("quivern: *.kar: no match\n" + write_error)},
        {"after a missing directory", {"-h", "--recursive", "nowhere/*", "A.MID"},
         errors("quivern: nowhere/*: No such file or directory\n" + write_error)},
    };
    for (const auto &c : cases) {
        run_options opts;
        opts.cwd = dir.path();
        // With standard output on the full device the line of A.MID cannot be written, which is
        // the failure each row adds to the one before it.
        opts.out = stdout_kind::dev_full;
        run_result r = run_quivern(c.args, opts);
        EXPECT_EQ(visible(r.err), visible(c.err)) << c.what;
        // 2 outranks both the 1 of a missing name or folder and the 0 of a pattern that matches
        // nothing.
        EXPECT_EQ(r.status, 2) << c.what;
    }
}

// The listing line of a one-track file of format 0, with the time column
// as given.
std::string timed_line(const char *shown, const bytes &file, const char *time)
{
    // The format and the track count are fixed here, so a file passed in has to be built with
    // smf(0, ...) and a single track.
    return listing_line(shown, file, '0', 1, time, "");
}

TEST(Collections, TimesPastTheOldWrap)
{
    // 500 ticks a quarter note at the starting tempo: 1000 microseconds a
    // tick.
    const bytes two_hours = smf(0, 500, {end_of_track(7200000)});
    // 6,000,000 ticks of 1000 microseconds are 6000 seconds, exactly 100:00, where the minutes
    // take a third digit. The next file is one tick shorter, 5999.999 seconds, and is cut, not
    // rounded, to 99:59.
    const bytes hundred_minutes = smf(0, 500, {end_of_track(6000000)});
    const bytes just_under = smf(0, 500, {end_of_track(5999999)});
    // 74,045 seconds are 1234 minutes and 5 seconds.
    const bytes long_one = smf(0, 500, {end_of_track(74045000)});
    // One tick a quarter note at 16,777,215 microseconds a quarter: one
    // delta of 1000 ticks is 16,777,215,000 microseconds, past 2^32
    // (which would wrap to 64:52).
    const bytes product = smf(0, 1, {tempo(0, 0xFFFFFF) + end_of_track(1000)});
    // Each delta of 200 ticks stays below 2^32 microseconds; their sums
    // do not.
    const bytes d70 = std::string(70, 'w');
    // 200 ticks are 3,355,443,000 microseconds, below 2^32 = 4,294,967,296, but the second delta
    // brings the sum to 6,710,886,000. The two texts show the running time at 200 and 400 ticks,
    // and the end of the track gives the total at 600. The 70 characters of d70 do not fit on one
    // line; the last 11 go to a second.
    const bytes sums = smf(0, 1, {tempo(0, 0xFFFFFF) + text(200, 1, "early") +
                                  text(200, 1, d70) + end_of_track(200)});
    // 4100 deltas of 2^28 - 1 ticks: their sum passes 2^64 - 1
    // microseconds, where the time stays.
    bytes events = tempo(0, 0xFFFFFF) + event(0x0FFFFFFF, {0x80, 60, 0});
    // Starts at 1 because the first event is already in events. The events added here leave out
    // the status byte 0x80 and rely on running status from that first one. 4096 deltas of 2^28
    // ticks at 2^24 microseconds would make exactly 2^64; as both factors are one less, a few more
    // are needed, and 4100 are enough to pass it.
    for (int i = 1; i < 4100; ++i) events += event(0x0FFFFFFF, {60, 0});
    const bytes saturated = smf(0, 1, {events + end_of_track()});
    // The times follow from whole seconds: 16,777,215,000 microseconds are 16,777 seconds, or
    // 279:37, and 2^64 - 1 microseconds are 18,446,744,073,709 seconds, or 307,445,734,561 minutes
    // and 49 seconds.
    const e2e_case cases[] = {
        {"two hours", {{"TWO.MID", two_hours}}, {"-h", "TWO.MID"},
         timed_line("TWO      MID", two_hours, "120:00")},
        {"exactly 100 minutes", {{"HUN.MID", hundred_minutes}}, {"-h", "HUN.MID"},
         timed_line("HUN      MID", hundred_minutes, "100:00")},
        {"a microsecond under 100 minutes", {{"NEAR.MID", just_under}}, {"-h", "NEAR.MID"},
         timed_line("NEAR     MID", just_under, "99:59")},
        {"minutes of four digits", {{"LONG.MID", long_one}}, {"-h", "LONG.MID"},
         timed_line("LONG     MID", long_one, "1234:05")},
        {"one product past 2^32", {{"BIG.MID", product}}, {"-h", "BIG.MID"},
         timed_line("BIG      MID", product, "279:37")},
        // 200 ticks are 55:55, 400 are 111:50 and 600 are 167:46. The head
        // of 111:50 is a column wider, so the line of 75 characters holds
        // 59 data bytes.
        {"line heads past 2^32", {{"SUM.MID", sums}}, {"-h1t", "SUM.MID"},
         timed_line("SUM      MID", sums, "167:46") + "  55:55  0 Text: early\n" +
             "  111:50  0 Text: " + d70.substr(0, 59) + "\n             " + d70.substr(59) + "\n"},
        {"saturated at 2^64 - 1 microseconds", {{"SAT.MID", saturated}}, {"-h", "SAT.MID"},
         timed_line("SAT      MID", saturated, "307445734561:49")},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// A name fills columns, not bytes: a character fills one, a combining mark
// none, an East Asian wide or fullwidth character two. The blanks of the
// first '.' fill the name to 9 columns, the whole name is filled to 14, so
// on a screen every size column below starts in column 27, as it does for
// an ASCII name. (In an editor that draws wide characters two columns
// wide, the literal lines line up as they do on the screen.)
TEST(Collections, DisplayColumnsOfUtf8Names)
{
    struct column_case {
        const char *what;
        std::string name;
        std::string line;
    };
    // 音楽 is six bytes but four columns, so five blanks bring it to 9. The u and its combining mark
    // share one column, so that name takes three and six blanks follow. At nine columns no room is
    // left for a blank and the '.' is kept. The last name takes 14 + 4 = 18 columns, past the 14
    // that are filled, so its size stands four columns further right than the others.
    const column_case cases[] = {
        {"ASCII", "JIG.MID",
         "JIG      MID                   27 0  1  0:01 \n"},
        {"a composed letter", "F\xc3\xbcr.mid",
         "Für      mid                   27 0  1  0:01 \n"},
        {"a letter and a combining mark", "Fu\xcc\x88r.mid",
         "Fu\xcc\x88r      mid                   27 0  1  0:01 \n"},
        {"wide characters", "\xe9\x9f\xb3\xe6\xa5\xbd.mid",
         "音楽     mid                   27 0  1  0:01 \n"},
        {"fullwidth letters", "\xef\xbc\xa1\xef\xbc\xa2.mid",
         "ＡＢ     mid                   27 0  1  0:01 \n"},
        {"an extension of other letters", "a.f\xc3\xbcr",
         "a        für                   27 0  1  0:01 \n"},
        {"eight columns of wide characters", "音楽音楽.mid",
         "音楽音楽 mid                   27 0  1  0:01 \n"},
        // From 9 columns on, the '.' stays itself.
        {"nine columns", "音楽音楽a.mid",
         "音楽音楽a.mid                  27 0  1  0:01 \n"},
        {"wider than the column", "音楽音楽音楽音.mid",
         "音楽音楽音楽音.mid                 27 0  1  0:01 \n"},
    };
    // The runs pass no -h, so the listing header comes before the line.
    for (const column_case &c : cases)
        expect_case({c.what, {{c.name, good}}, {c.name}, listing_header + c.line});
}

TEST(Collections, DisplayColumnsOfBytesThatAreNoUtf8)
{
    // Every byte that is not part of a valid sequence fills one column.
    const e2e_case cases[] = {
        {"a Latin-1 byte", {{"F\xfcr.mid", good}}, {"-h", "F\xfcr.mid"},
         "F\xfcr      mid                   27 0  1  0:01 \n"},
        {"a sequence cut short", {{"\xe9\x9f.mid", good}}, {"-h", "\xe9\x9f.mid"},
         "\xe9\x9f       mid                   27 0  1  0:01 \n"},
        {"a lone continuation byte", {{"a\x80.mid", good}}, {"-h", "a\x80.mid"},
         "a\x80       mid                   27 0  1  0:01 \n"},
    };
    // E9 9F begins a sequence of three bytes that is never completed, so its two bytes count one
    // column each and seven blanks bring the name to 9. The bytes themselves are printed
    // unchanged.
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(Collections, PathsLongerThanPathMax)
{
    temp_dir dir;
    // chain.path is relative to dir, as the expected headings show, and deep.mid lies in its last
    // folder.
    long_chain chain(dir.path(), good);
    // Guards the test itself: with a shorter path the cases would pass without reaching the limit.
    // A single system call refuses a path this long with ENAMETOOLONG, so it cannot be opened in
    // one step.
    ASSERT_GT(chain.path.size(), size_t(PATH_MAX));
    const std::string deep = line("deep     mid");
    // Only the walk and the list print a heading; a plain argument, even one with a wildcard,
    // gives the file's line alone.
    const std::string heading = chain.path + ":\n";
    const e2e_case cases[] = {
        {"the whole path as the argument", {}, {"-h", chain.path + "/deep.mid"}, deep},
        {"a wildcard at its end", {}, {"-h", chain.path + "/*.mid"}, deep},
        {"a recursive walk down to it", {}, {"-h", "--recursive", "deep.mid"}, heading + deep},
        {"a list of paths", {{"list", nul_list({chain.path + "/deep.mid"})}},
         {"-h", "--files0-from=list"}, heading + deep},
        {"a missing name at its end", {}, {"-h", chain.path + "/none.mid"}, "",
         errors("quivern: " + chain.path + "/none.mid: No such file or directory\n"), 1},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

TEST(Collections, PatternsOfManyStars)
{
    temp_dir dir;
    std::string all;
    // Three digits with leading zeros make the order of counting the byte order of the names, so
    // the expected listing can be put together in the same loop that writes the files.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%03d.mid", i);
        dir.write(name, good);
        char shown[16];
        // The four characters of the name and five blanks fill the first 9 columns, as in the
        // listing.
        std::snprintf(shown, sizeof shown, "n%03d     mid", i);
        all += line(shown);
    }
    // Three of these match a*c*.mid. ca.mid does not begin with a, and abd.mid has no c.
    for (const char *name : {"ac.mid", "abc.mid", "a.b.c.mid", "ca.mid", "abd.mid"})
        dir.write(name, good);
    // A run of stars means the same as a single one. A matcher that tried every way to share a
    // name among 10,000 stars would not finish, so the cases ending at all is part of the check.
    const std::string stars(10000, '*');
    // In byte order '.' comes before b, and b before c. The name a.b.c.mid is split at its first
    // '.', which leaves b.c.mid for the second part.
    const std::string a_c = line("a        b.c.mid") + line("abc      mid") + line("ac       mid");
    // The last pattern asks for at least six characters before .mid; the longest name here, a.b.c,
    // has five, so nothing matches. An n followed by stars matches the 300 numbered files and none
    // of the other five.
    const e2e_case cases[] = {
        {"runs between letters", {}, {"-h", "a" + stars + "c" + stars + ".mid"}, a_c},
        {"a run and a question mark", {}, {"-h", stars + "?" + stars + "c.mid"}, a_c},
        {"a run alone", {}, {"-h", "n" + stars}, all},
        {"question marks between runs that ask too much", {},
         {"-h", stars + "?????" + stars + "?.mid"}, "",
         errors("quivern: " + stars + "?????" + stars + "?.mid: no match\n")},
    };
    for (const e2e_case &c : cases) expect_case(dir, c);
}

} // namespace
