// The rules of the Windows directory search, run against quivern.exe under
// wine: drive letters, both separators, case-insensitive names, hidden and
// system files, devices, names outside the ANSI code page, and bytes on
// standard output that are those of every other system.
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

// Sets DOS attributes ("+h", "+s", "+r", "+a") of a file through the
// system, as a user would with attrib.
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

void expect_run(const temp_dir &dir, const std::vector<std::string> &args,
                const std::string &out, const char *what, order o = order::as_given)
{
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern(args, opts);
    if (o == order::any)
        EXPECT_EQ(visible(sorted_lines(r.out)), visible(sorted_lines(out))) << what;
    else
        EXPECT_EQ(visible(r.out), visible(out)) << what;
    EXPECT_EQ(visible(r.err), visible(banner)) << what;
    EXPECT_EQ(r.status, 0) << what;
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
               "literal names show as stored, in argument order");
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
               "a missing drive or directory, and wildcards in the directory");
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
    expect_run(dir, {"-h", "HIDDEN.MID", "SYSTEM.MID", "DIR.MID", "ARCHIVE.MID", "PLAIN.MID",
                     "RDONLY.MID"},
               shown, "by literal name");
}

TEST(WindowsSearch, DevicesAreNoFiles)
{
    temp_dir dir;
    dir.write("A.MID", good);
    expect_run(dir, {"-h", "NUL", "nul.mid", "CON", "com1", "LPT2.MID", "sub\\AUX", "A.MID"},
               line("A        MID"), "device names");
}

TEST(WindowsSearch, NamesOutsideTheAnsiCodePage)
{
    temp_dir dir;
    dir.write("\xe9\x9f\xb3.mid", good);            // U+97F3
    dir.write("\xc3\xa9t\xc3\xa9.MID", good);       // e-acute, t, e-acute
    expect_run(dir, {"-h", "\xe9\x9f\xb3.mid", "?.MID", "\xc3\x89T\xc3\x89.mid", "?t?.mid"},
               line("\xe9\x9f\xb3      mid") + line("\xe9\x9f\xb3      mid") +
                   line("\xc3\xa9t\xc3\xa9    MID") + line("\xc3\xa9t\xc3\xa9    MID"),
               "UTF-8 names and patterns");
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
