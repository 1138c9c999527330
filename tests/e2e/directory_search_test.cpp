// How patterns find files: wildcards, hidden names, what is never opened,
// the order of the matches, and directories that are missing.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace midi;

// Checks which files an argument finds, in what order they are listed and what is said about the
// rest. The table of patterns runs each case on its own set of files, while the two later tests
// build directories by hand because they need links, a FIFO or deep nesting. Nearly all files hold
// the same one-second MIDI data, so the expected lines differ only in the name that is passed to
// line().
const bytes &good = one_second_file;

std::string line(const std::string &shown) { return one_second_line(shown); }

TEST(DirectorySearch, Patterns)
{
    // Byte order puts B (0x42) before N (0x4E), _ (0x5F) and a (0x61). a.mid comes before ab.mid
    // because the dot (0x2E) is less than b (0x62).
    const std::vector<e2e_file> files = {
        {"B.MID", good}, {"a.mid", good}, {"_.mid", good}, {"ab.mid", good},
        {".hidden.mid", good}, {"NOTES.TXT", std::string(27, 'x')}};
    // The text file is 27 bytes long like the MIDI files, so only the scan's verdict sets its line
    // apart, not the size.
    const std::string notes = "NOTES    TXT                   27 -  0  0:00 ** unknown type\n";
    const e2e_case cases[] = {
        {"all in byte order", files, {"-h", "*"},
         line("B        MID") + notes + line("_        mid") + line("a        mid") +
             line("ab       mid")},
        {"star and extension", files, {"-h", "*.mid"},
         line("_        mid") + line("a        mid") + line("ab       mid")},
        {"question mark", files, {"-h", "?.mid"}, line("_        mid") + line("a        mid")},
        {"case counts", files, {"-h", "*.MID"}, line("B        MID")},
        {"hidden only with a leading dot", files, {"-h", ".*"}, line(".hidden  mid")},
        {"a literal hidden name", files, {"-h", ".hidden.mid"}, line(".hidden  mid")},
        {"a literal name of another case", files, {"-h", "b.mid"}, "",
         std::string(banner) + "quivern: b.mid: No such file or directory\n", 1},
        {"no match", files, {"-h", "*.kar"}, "", std::string(banner) + "quivern: *.kar: no match\n"},
        {"missing directory", files, {"-h", "nowhere/*", "nowhere/A.MID"}, "",
         std::string(banner) + "quivern: nowhere/*: No such file or directory\n"
                               "quivern: nowhere/A.MID: No such file or directory\n", 1},
        {"patterns in argument order", files, {"-h", "a.mid", "B.MID", "a.mid"},
         line("a        mid") + line("B        MID") + line("a        mid")},
        {"brackets are plain characters", {{"[x].mid", good}, {"x.mid", good}},
         {"-h", "[x].mid"}, line("[x]      mid")},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(DirectorySearch, SubdirectoriesAndWhatIsNeverOpened)
{
    temp_dir dir;
    dir.mkdir("sub");
    dir.mkdir("sub/dir.mid");
    dir.write("sub/A.MID", good);
    dir.write("sub/real.mid", good);
    ASSERT_EQ(mkfifo((dir.path() + "/sub/fifo.mid").c_str(), 0644), 0);
    // Link targets are relative to the directory of the link, so this one reaches sub/real.mid and
    // is listed under the link's own name. The broken link and the link to a directory must give
    // no line.
    ASSERT_EQ(symlink("real.mid", (dir.path() + "/sub/link.mid").c_str()), 0);
    ASSERT_EQ(symlink("gone.mid", (dir.path() + "/sub/broken.mid").c_str()), 0);
    ASSERT_EQ(symlink("dir.mid", (dir.path() + "/sub/dirlink.mid").c_str()), 0);
    run_options opts;
    opts.cwd = dir.path();

    // A FIFO would block the run if it were opened; the test finishing at
    // all shows it was not.
    run_result r = run_quivern({"-h", "sub/*", "sub/fifo.mid", "sub/dir.mid", "sub/"}, opts);
    EXPECT_EQ(visible(r.out), visible(line("A        MID") + line("link     mid") +
                                      line("real     mid")));
    // The wildcard passes over the FIFO and the directories without a word; only the names given
    // literally are told here, and they make the status 1 although three files were listed.
    EXPECT_EQ(r.err, std::string(banner) + "quivern: sub/fifo.mid: not a regular file\n"
                                           "quivern: sub/dir.mid: Is a directory\n"
                                           "quivern: sub/: Is a directory\n");
    EXPECT_EQ(r.status, 1);

    // The default options do not set the temporary directory as the working directory, so the
    // match has to come from the absolute path itself.
    r = run_quivern({"-h", dir.path() + "/sub/A*"}, run_options());
    EXPECT_EQ(visible(r.out), visible(line("A        MID"))) << "absolute directory";
}

TEST(DirectorySearch, LongNamesAndPathsAreHandledWhole)
{
    temp_dir dir;
    std::string deep;
    // Each level is made before the next one inside it. Twelve levels of 21 bytes give 252, and
    // the name of 204 brings the path to 456 bytes, while each single name stays below the usual
    // limit of 255.
    for (int i = 0; i < 12; ++i) {
        deep += std::string(20, char('a' + i)) + "/";
        dir.mkdir(deep);
    }
    std::string long_name = std::string(200, 'n') + ".mid";
    dir.write(deep + long_name, good);
    run_options opts;
    opts.cwd = dir.path();
    run_result r = run_quivern({"-h", deep + "*.mid", deep + long_name}, opts);
    EXPECT_EQ(visible(r.out), visible(line(long_name) + line(long_name)));
    EXPECT_EQ(r.status, 0);
}

} // namespace
