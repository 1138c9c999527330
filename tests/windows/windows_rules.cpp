// The rules of the Windows directory search, run against quivern.exe under
// wine: drive letters, both separators, case-insensitive names, hidden and
// system files and folders, devices, names outside the ANSI code page in
// arguments and lists, recursive walks, and bytes on standard output that
// are those of every other system.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

using namespace midi;

const bytes &good = one_second_file;

std::string line(const std::string &shown) { return one_second_line(shown); }

// Sets DOS attributes ("+h", "+s", "+r", "+a") of a file or folder through
// the system, as a user would with attrib.
void set_attributes(const temp_dir &dir, const std::string &name,
                    const std::vector<std::string> &flags)
{
    std::vector<std::string> args = flags;
    args.push_back(name);
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_program(QUIVERN_ATTRIB_PATH, args, opts);
    ASSERT_EQ(r.status, 0) << r.err;
}

// The lines of a listing in byte order: the system returns the matches of
// a wildcard in an order of its own, which the file system decides.
std::string sorted_lines(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l + "\n");
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string &l : lines) joined += l;
    return joined;
}

enum class order { as_given, any };

// What standard error holds after the banner, and the exit status.
struct said {
    std::string err;
    int status = 0;
};

void expect_run(const temp_dir &dir, const std::vector<std::string> &args,
                const std::string &out, const char *what, order o = order::as_given,
                const said &s = said())
{
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern(args, opts);
    if (o == order::any)
        EXPECT_EQ(visible(sorted_lines(r.out)), visible(sorted_lines(out))) << what;
    else
        EXPECT_EQ(visible(r.out), visible(out)) << what;
    EXPECT_EQ(visible(r.err), visible(banner + s.err)) << what;
    EXPECT_EQ(r.status, s.status) << what;
}

TEST(WindowsSearch, NamesMatchWithoutRegardToCase)
{
    temp_dir dir;
    for (const char *name : {"B.MID", "a.mid", "_.mid", "ab.mid", ".dot.mid"})
        dir.write(name, good);
    dir.write("NOTES.TXT", std::string(27, 'x'));
    const std::string notes = "NOTES    TXT                   27 -  0  0:00 ** unknown type\n";
    const std::string mids = line(".dot     mid") + line("a        mid") + line("ab       mid") +
                             line("B        MID") + line("_        mid");
    expect_run(dir, {"-h", "*"}, mids + notes, "all", order::any);
    expect_run(dir, {"-h", "*.MID"}, mids, "extension of either case", order::any);
    expect_run(dir, {"-h", "?.Mid"}, line("a        mid") + line("B        MID") + line("_        mid"),
               "question mark", order::any);
    // A leading dot is an ordinary character: such names are not hidden.
    expect_run(dir, {"-h", ".*"}, line(".dot     mid"), "a leading dot");
    expect_run(dir, {"-h", "b.mid", "notes.txt", "A.MID", "*.kar"},
               line("B        MID") + notes + line("a        mid"),
               "literal names show as stored, in argument order", order::as_given,
               {"quivern: *.kar: no match\n"});
}

TEST(WindowsSearch, DrivesAndBothSeparators)
{
    temp_dir dir;
    dir.mkdir("sub");
    dir.mkdir("sub/deeper");
    dir.write("sub/A.MID", good);
    dir.write("sub/deeper/B.MID", good);
    // wine maps the drive Z: to the Linux root, and the current directory
    // of Z: is the directory the test runs in.
    const std::string z_path = "Z:" + dir.path();
    std::string z_backslashed = z_path;
    for (char &c : z_backslashed)
        if (c == '/') c = '\\';
    const std::string a = line("A        MID"), b = line("B        MID");
    expect_run(dir, {"-h", "sub\\*.MID", "sub/deeper\\B.*", "sub\\deeper/b.mid"}, a + b + b,
               "backslash and slash, mixed");
    expect_run(dir, {"-h", "Z:sub\\A.MID", "z:sub/deeper/*"}, a + b,
               "a drive with a directory relative to its current one");
    expect_run(dir, {"-h", z_backslashed + "\\sub\\a.mid", z_path + "/sub/deeper/*"}, a + b,
               "a drive with an absolute directory");
    expect_run(dir, {"-h", "Q:*.MID", "Q:\\sub\\A.MID", "nowhere\\*", "sub\\*\\B.MID"}, "",
               "a missing drive or directory, and wildcards in the directory", order::as_given,
               {"quivern: Q:*.MID: No such file or directory\n"
                "quivern: Q:\\sub\\A.MID: No such file or directory\n"
                "quivern: nowhere\\*: No such file or directory\n"
                "quivern: sub\\*\\B.MID: No such file or directory\n",
                1});
}

TEST(WindowsSearch, HiddenAndSystemFilesAreNeverReturned)
{
    temp_dir dir;
    for (const char *name : {"HIDDEN.MID", "SYSTEM.MID", "RDONLY.MID", "ARCHIVE.MID", "PLAIN.MID"})
        dir.write(name, good);
    set_attributes(dir, "HIDDEN.MID", {"+h"});
    set_attributes(dir, "SYSTEM.MID", {"+s"});
    set_attributes(dir, "RDONLY.MID", {"+r"});
    set_attributes(dir, "ARCHIVE.MID", {"+a"});
    dir.mkdir("DIR.MID");
    const std::string shown =
        line("ARCHIVE  MID") + line("PLAIN    MID") + line("RDONLY   MID");
    expect_run(dir, {"-h", "*.MID"}, shown, "by wildcard", order::any);
    // The search does not see hidden and system files, by name either.
    expect_run(dir, {"-h", "HIDDEN.MID", "SYSTEM.MID", "DIR.MID", "ARCHIVE.MID", "PLAIN.MID",
                     "RDONLY.MID"},
               shown, "by literal name", order::as_given,
               {"quivern: HIDDEN.MID: No such file or directory\n"
                "quivern: SYSTEM.MID: No such file or directory\n"
                "quivern: DIR.MID: Is a directory\n",
                1});
}

TEST(WindowsSearch, DevicesAreNoFiles)
{
    temp_dir dir;
    dir.write("A.MID", good);
    expect_run(dir, {"-h", "NUL", "nul.mid", "CON", "com1", "LPT2.MID", "sub\\AUX", "A.MID"},
               line("A        MID"), "device names", order::as_given,
               {"quivern: NUL: not a regular file\n"
                "quivern: nul.mid: not a regular file\n"
                "quivern: CON: not a regular file\n"
                "quivern: com1: not a regular file\n"
                "quivern: LPT2.MID: not a regular file\n"
                "quivern: sub\\AUX: not a regular file\n",
                1});
}

TEST(WindowsSearch, NamesOutsideTheAnsiCodePage)
{
    temp_dir dir;
    dir.write("\xe9\x9f\xb3.mid", good);            // U+97F3
    dir.write("\xc3\xa9t\xc3\xa9.MID", good);       // e-acute, t, e-acute
    // Columns, not bytes: the wide character fills two.
    const std::string wide = "\xe9\x9f\xb3       mid                   27 0  1  0:01 \n";
    const std::string accents = "\xc3\xa9t\xc3\xa9      MID                   27 0  1  0:01 \n";
    expect_run(dir, {"-h", "\xe9\x9f\xb3.mid", "?.MID", "\xc3\x89T\xc3\x89.mid", "?t?.mid"},
               wide + wide + accents + accents, "UTF-8 names and patterns");
}

TEST(WindowsSearch, RecursiveWalks)
{
    temp_dir dir;
    for (const char *folder : {"sub", "sub/deeper", "HIDDEN", "SYSTEM", "RDONLY", ".dot"})
        dir.mkdir(folder);
    for (const char *name : {"A.MID", "sub/B.MID", "sub/deeper/C.MID", "HIDDEN/D.MID",
                             "SYSTEM/E.MID", "RDONLY/G.MID", ".dot/F.MID"})
        dir.write(name, good);
    set_attributes(dir, "HIDDEN", {"+h"});
    set_attributes(dir, "SYSTEM", {"+s"});
    set_attributes(dir, "RDONLY", {"+r"});
    // One file a folder: the system returns a folder's files in its own
    // order, and the walk takes subdirectories in byte order of their names.
    const std::string a = line("A        MID"), b = line("B        MID"), c = line("C        MID");
    expect_run(dir, {"-h", "--recursive", "*.mid"},
               ".:\n" + a + "\nRDONLY:\n" + line("G        MID") + "\nsub:\n" + b +
                   "\nsub\\deeper:\n" + c,
               "hidden and system folders, and names with a leading dot, are not entered");
    expect_run(dir, {"-h", "--recursive", "c.mid"}, "sub\\deeper:\n" + c,
               "a literal name in every folder, in either case");
    expect_run(dir, {"-h", "--recursive", "sub/*"}, "sub:\n" + b + "\nsub/deeper:\n" + c,
               "subdirectories joined with the separator of the argument");
    expect_run(dir, {"-h", "--recursive", "HIDDEN\\*"}, "HIDDEN:\n" + line("D        MID"),
               "the argument's own folder is read, hidden or not");
    // A folder named as a whole is walked for every file in it, joined with
    // the separator the argument used last, else the system's own.
    expect_run(dir, {"-h", "--recursive", "sub"}, "sub:\n" + b + "\nsub\\deeper:\n" + c,
               "a folder as the argument");
    expect_run(dir, {"-h", "--recursive", "sub/"}, "sub:\n" + b + "\nsub/deeper:\n" + c,
               "a folder and its separator");
    expect_run(dir, {"-h", "--recursive", "sub/deeper"}, "sub/deeper:\n" + c,
               "a folder below another, joined with the argument's separator");
    expect_run(dir, {"-h", "--recursive", "SUB\\DEEPER"}, "SUB\\DEEPER:\n" + c,
               "a folder named in another case");
    expect_run(dir, {"-h", "--recursive", "HIDDEN"}, "HIDDEN:\n" + line("D        MID"),
               "a hidden folder named as the argument is read");
    expect_run(dir, {"-h", "sub"}, "", "without --recursive a folder is no file",
               order::as_given, {"quivern: sub: Is a directory\n", 1});
    expect_run(dir, {"-h", "--recursive", "*.kar", "nowhere\\*.mid"}, "", "nothing found",
               order::as_given,
               {"quivern: *.kar: no match\n"
                "quivern: nowhere\\*.mid: No such file or directory\n",
                1});
}

TEST(WindowsSearch, ListsOfUtf8Names)
{
    temp_dir dir;
    dir.mkdir("sub");
    dir.write("\xe9\x9f\xb3.mid", good);               // U+97F3
    dir.write("sub/\xc3\xa9t\xc3\xa9.MID", good);       // e-acute, t, e-acute
    dir.write("A.MID", good);
    std::string list;
    for (const char *path : {"\xe9\x9f\xb3.mid", "sub\\\xc3\x89T\xc3\x89.mid", "A*.MID"})
        list += std::string(path) + '\0';
    dir.write("list", list);
    // Columns, not bytes; a path is taken whole, so a '*' in it names no
    // file, as no Windows name holds one.
    const std::string listed = ".:\n"
                               "\xe9\x9f\xb3       mid                   27 0  1  0:01 \n"
                               "\nsub:\n"
                               "\xc3\xa9t\xc3\xa9      MID                   27 0  1  0:01 \n";
    const said star = {"quivern: A*.MID: No such file or directory\n", 1};
    expect_run(dir, {"-h", "--files0-from=list"}, listed, "a list file", order::as_given, star);
    run_options opts;
    opts.cwd = dir.path();
    opts.in = list;
    run_result r = run_quivern({"-h", "--files0-from=-"}, opts);
    EXPECT_EQ(visible(r.out), visible(listed)) << "standard input";
    EXPECT_EQ(visible(r.err), visible(banner + star.err)) << "standard input";
    EXPECT_EQ(r.status, 1) << "standard input";
}

TEST(WindowsSearch, IgnoringCaseChangesNothing)
{
    // The system's search already matches without regard to case.
    temp_dir dir;
    for (const char *name : {"B.MID", "a.mid", "c.Mid"}) dir.write(name, good);
    const std::string all = line("B        MID") + line("a        mid") + line("c        Mid");
    expect_run(dir, {"-h", "--ignore-case", "*.mid"}, all, "a wildcard", order::any);
    expect_run(dir, {"-h", "--ignore-case", "b.mid", "A.MID"},
               line("B        MID") + line("a        mid"), "literal names show as stored");
    expect_run(dir, {"-h", "--ignore-case", "missing.mid"}, "", "a name that lists nothing",
               order::as_given, {"quivern: missing.mid: No such file or directory\n", 1});
}

TEST(WindowsOutput, LineEndsAndBytesAsStored)
{
    // A lyric holding CR, LF and the DOS end-of-file byte 0x1A: nothing is
    // translated, neither when the file is read nor when the line is written.
    const bytes lyric = "a\r\nb\x1a" "c\n";
    const bytes file = smf(0, 500, {meta(0, 0x05, lyric) + end_of_track(1000)});
    char head[64];
    std::snprintf(head, sizeof head, "A        MID              %7u 0  1  0:01 \n",
                  unsigned(file.size()));
    e2e_case c = {"binary input and output", {{"A.MID", file}}, {"-h5", "A.MID"},
                  std::string(head) + "   0 Lyri: a\r\nb\x1a" "c\n\n"};
    expect_case(c);
}

TEST(WindowsOutput, AClosedPipeIsAWriteError)
{
    // Windows has no SIGPIPE: a write to a pipe whose reader has gone fails,
    // and the run ends as for any failed write.
    temp_dir dir;
    dir.write("A.MID", good);
    run_options opts;
    opts.cwd = dir.path();
    opts.out = stdout_kind::early_close;
    run_result r = run_quivern({"A.MID"}, opts);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2);
    const std::string said = std::string(banner) + "quivern: write error: ";
    EXPECT_EQ(r.err.compare(0, said.size(), said), 0) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
}

} // namespace
