// What a search finds in a tree the test makes: wildcards and literal
// names, ignoring case, recursive walks, and how an argument that finds
// nothing ends.
#include "platform/dir_search.h"
#include "platform/search_walk.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// root/
//   a.mid (1)  B.MID (2)  song.mid (3)  SONG.MID (4)  .hidden.mid (5)
//   q?.mid (6)  star*.mid (7)  qx.mid (8)  link.mid -> a.mid
//   broken.mid -> gone.mid  fifo.mid (a FIFO)
//   dir.mid/inner.mid (9)
//   empty/
//   sub/a.mid (10)  sub/deeper/a.mid (11)  sub/deeper/z.mid (12)
//   sub/Zeta/a.mid (13)
//   .hid/a.mid (14)  linkdir -> sub
struct tree {
    // Must stay declared before root, whose initializer calls it: members are initialized in the
    // order of their declaration.
    temp_dir dir;
    // Ends in a slash, so that a name can be appended as it is.
    std::string root = dir.path() + "/";

    // Builds the whole tree. Failures are reported with ADD_FAILURE because the ASSERT macros
    // return from the function, which a constructor does not allow.
    tree()
    {
        const struct {
            const char *name;
            size_t size;
        } files[] = {
            {"a.mid", 1},         {"B.MID", 2},        {"song.mid", 3},
            {"SONG.MID", 4},      {".hidden.mid", 5},  {"q?.mid", 6},
            {"star*.mid", 7},     {"qx.mid", 8},       {"dir.mid/inner.mid", 9},
            {"sub/a.mid", 10},    {"sub/deeper/a.mid", 11}, {"sub/deeper/z.mid", 12},
            {"sub/Zeta/a.mid", 13}, {".hid/a.mid", 14},
        };
        // A parent comes before its children in this list, as mkdir makes one level at a time.
        for (const char *d : {"dir.mid", "empty", "sub", "sub/deeper", "sub/Zeta", ".hid"})
            dir.mkdir(d);
        // No two files have the same size, so the size in a result tells which file was reached:
        // "link.mid 1" can only be a.mid through its link.
        for (const auto &f : files) dir.write(f.name, std::string(f.size, 'x'));
        // A relative target is resolved from the directory that holds the link, here the root.
        // symlink does not check that the target exists, which is how broken.mid can be made.
        link("a.mid", "link.mid");
        link("gone.mid", "broken.mid");
        link("sub", "linkdir");
        if (mkfifo((root + "fifo.mid").c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo";
    }

    // The target is stored as given, while the name is placed below the root.
    void link(const char *target, const char *name) const
    {
        if (symlink(target, (root + name).c_str()) != 0) ADD_FAILURE() << "symlink " << name;
    }
};

// Sets all three switches, so a case never depends on the defaults of search_settings.
search_settings settings_of(bool recursive, bool ignore_case, bool literal = false)
{
    search_settings s;
    s.recursive = recursive;
    s.ignore_case = ignore_case;
    s.literal = literal;
    return s;
}

// These constants are copied into tree_cases when the program starts. Objects of one source file
// are initialized from top to bottom, so they must stay above that table, and so must enoent.
const search_settings plain = settings_of(false, false);
const search_settings folded = settings_of(false, true);
const search_settings literal = settings_of(false, false, true);
// With both switches set the literal name wins: "SONG.mid" finds nothing, although SONG.MID and
// song.mid are there.
const search_settings literal_folded = settings_of(false, true, true);
const search_settings recursive = settings_of(true, false);
const search_settings recursive_folded = settings_of(true, true);

// One argument and what its walk must give. The items are "path size" in the order found, with the
// path relative to the root of the walk, or "! directory/ reason" for a directory that could not
// be read. The outcome says how the walk ended.
struct search_case {
    const char *what;
    const char *arg;
    search_settings settings;
    std::vector<std::string> items;
    std::string outcome;
};

// Taken from strerror, since the wording of the message depends on the C library.
const std::string enoent = std::string("system error: ") + std::strerror(ENOENT);

// Items are compared as whole lists, so a wrong order fails like a missing name. Byte order puts
// capitals first: B.MID before a.mid, and sub/Zeta before sub/deeper. fifo.mid, broken.mid and
// dir.mid match "*.mid" too, yet must not be listed, and no recursive walk enters linkdir.
const search_case tree_cases[] = {
    {"a pattern, in byte order", "*.mid", plain,
     {"a.mid 1", "link.mid 1", "q?.mid 6", "qx.mid 8", "song.mid 3", "star*.mid 7"}, "matched"},
    {"case counts", "*.MID", plain, {"B.MID 2", "SONG.MID 4"}, "matched"},
    {"ignoring case, in byte order of the stored names", "*.mid", folded,
     {"B.MID 2", "SONG.MID 4", "a.mid 1", "link.mid 1", "q?.mid 6", "qx.mid 8", "song.mid 3",
      "star*.mid 7"},
     "matched"},
    {"a literal name", "song.mid", plain, {"song.mid 3"}, "matched"},
    {"a literal name of another case", "Song.Mid", plain, {}, enoent},
    {"a literal name ignoring case finds both", "Song.Mid", folded, {"SONG.MID 4", "song.mid 3"},
     "matched"},
    {"'?' as a wildcard", "q?.mid", plain, {"q?.mid 6", "qx.mid 8"}, "matched"},
    {"'?' in a literal name", "q?.mid", literal, {"q?.mid 6"}, "matched"},
    {"'*' in a literal name", "star*.mid", literal, {"star*.mid 7"}, "matched"},
    {"a literal name ignores no case", "SONG.mid", literal_folded, {}, enoent},
    {"a literal name that is a symbolic link to a file", "link.mid", plain, {"link.mid 1"},
     "matched"},
    {"a hidden name, literally", ".hidden.mid", plain, {".hidden.mid 5"}, "matched"},
    {"a hidden name by a leading dot", ".*", plain, {".hidden.mid 5"}, "matched"},
    {"a wildcard that matches nothing", "*.kar", plain, {}, "no match"},
    {"a wildcard that matches only what is no file", "dir.*", plain, {}, "no match"},
    {"an empty directory", "empty/*", plain, {}, "no match"},
    {"a literal name of a directory", "dir.mid", plain, {}, "Is a directory"},
    {"a directory part alone", "sub/", plain, {}, "Is a directory"},
    {"a literal name of a FIFO", "fifo.mid", plain, {}, "not a regular file"},
    {"a broken link", "broken.mid", plain, {}, enoent},
    {"a missing name", "nothing.mid", plain, {}, enoent},
    {"a missing directory, wildcard", "nowhere/*.mid", plain, {}, enoent},
    {"a missing directory, literal", "nowhere/a.mid", plain, {}, enoent},
    {"a file as the directory part", "a.mid/x.mid", plain, {},
     std::string("system error: ") + std::strerror(ENOTDIR)},
    {"a directory part", "sub/deeper/*.mid", plain, {"sub/deeper/a.mid 11", "sub/deeper/z.mid 12"},
     "matched"},
    {"a link in the directory part is followed", "linkdir/a.mid", plain, {"linkdir/a.mid 10"},
     "matched"},
    // Ignoring case: what finds nothing ends as it would without.
    {"ignoring case, a FIFO", "fifo.mid", folded, {}, "not a regular file"},
    {"ignoring case, a directory", "dir.mid", folded, {}, "Is a directory"},
    {"ignoring case, a directory of another case", "DIR.MID", folded, {}, enoent},
    {"ignoring case, a pattern that finds nothing", "*.KAR", folded, {}, "no match"},
    // Recursive walks.
    {"recursive, depth first, subdirectories in byte order", "*.mid", recursive,
     {"a.mid 1", "link.mid 1", "q?.mid 6", "qx.mid 8", "song.mid 3", "star*.mid 7",
      "dir.mid/inner.mid 9", "sub/a.mid 10", "sub/Zeta/a.mid 13", "sub/deeper/a.mid 11",
      "sub/deeper/z.mid 12"},
     "matched"},
    {"recursive, a literal name in every directory", "a.mid", recursive,
     {"a.mid 1", "sub/a.mid 10", "sub/Zeta/a.mid 13", "sub/deeper/a.mid 11"}, "matched"},
    {"recursive, ignoring case", "A.MID", recursive_folded,
     {"a.mid 1", "sub/a.mid 10", "sub/Zeta/a.mid 13", "sub/deeper/a.mid 11"}, "matched"},
    {"recursive, below a directory part", "sub/*", recursive,
     {"sub/a.mid 10", "sub/Zeta/a.mid 13", "sub/deeper/a.mid 11", "sub/deeper/z.mid 12"},
     "matched"},
    {"recursive, hidden directories are not entered", ".*", recursive, {".hidden.mid 5"},
     "matched"},
    {"recursive, a literal name found nowhere", "nothing.mid", recursive, {}, "no match"},
    {"recursive, a literal name of a directory", "deeper", recursive, {}, "no match"},
    {"recursive, a missing directory", "nowhere/*.mid", recursive, {}, enoent},
};

TEST(DirSearch, WhatArgumentsFind)
{
    tree t;
    // One search object for every case: each start leaves nothing of the
    // search before.
    dir_search s;
    for (const search_case &c : tree_cases) {
        walk_result r = walk(s, t.root, c.arg, c.settings);
        EXPECT_EQ(r.items, c.items) << c.what << " (" << c.arg << ")";
        EXPECT_EQ(r.outcome, c.outcome) << c.what << " (" << c.arg << ")";
    }
}

// The open descriptors of this process.
size_t open_descriptors()
{
    // The count also takes in "." and ".." and the descriptor opendir itself uses. These are the
    // same in each call, so only differences between two counts mean something. Zero is left for a
    // directory that could not be opened.
    size_t n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST(DirSearch, ReleasesWhatItHolds)
{
    if (open_descriptors() == 0) GTEST_SKIP() << "no /proc/self/fd to count descriptors";
    tree t;
    // Taken after the tree is made and before a search exists, so that what is counted on top of
    // it belongs to the search.
    size_t before = open_descriptors();
    {
        // Between arguments a search keeps at most its last argument's
        // directory, for the next argument of the same directory part.
        dir_search s;
        // The results are checked in another test; here the walks only have to run to their end,
        // including those that fail.
        for (const search_case &c : tree_cases) walk(s, t.root, c.arg, c.settings);
        EXPECT_LE(open_descriptors(), before + 1) << "after walks to their end";
        // A search left in the middle holds its directories until it ends.
        start_search(s, (t.root + "*.mid").c_str(), recursive);
        search_item item;
        // Six names match in the root, the seventh item is dir.mid/inner.mid and the eighth
        // sub/a.mid. The walk then stands below the root with three items still to come, so it has
        // more than one directory open.
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(next_item(s, item));
        EXPECT_GT(open_descriptors(), before + 1);
        end_search(s);
        EXPECT_LE(open_descriptors(), before + 1) << "after end_search";
        // Arguments of one directory, one after another, share it.
        for (const char *name : {"a.mid", "song.mid", "qx.mid", "nothing.mid", "a.mid"}) {
            // No item is fetched and end_search is not called: each start has to let go of the
            // search before it, also after a name that is not found.
            start_search(s, (t.root + name).c_str(), plain);
            EXPECT_LE(open_descriptors(), before + 1) << name;
        }
        // Left unfinished on purpose, so that the destructor of the search has directories to
        // close.
        start_search(s, (t.root + "sub/*").c_str(), recursive);
        ASSERT_TRUE(next_item(s, item));
    }
    // Here even the one directory kept between arguments must be closed, so the count is exact.
    EXPECT_EQ(open_descriptors(), before) << "after the search object went";
}

// Runs in the directory given while it lives.
struct working_directory {
    int saved;
    // The old directory is opened in the initializer, before the body changes away from it.
    // Holding a descriptor instead of a path lets the destructor return with fchdir.
    explicit working_directory(const std::string &dir) : saved(open(".", O_RDONLY | O_DIRECTORY))
    {
        if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
    }
    ~working_directory()
    {
        // The descriptor is closed only after the return, which needs it.
        if (fchdir(saved) != 0) ADD_FAILURE() << "fchdir";
        close(saved);
    }
};

TEST(DirSearch, ArgumentsWithoutADirectoryPart)
{
    tree t;
    // Declared after the tree, so it is destroyed first and the process has left the directory
    // before the tree goes.
    working_directory here(t.dir.path());
    const struct {
        const char *arg;
        search_settings settings;
        std::vector<std::string> items;
        std::string outcome;
    } cases[] = {
        {"s*.mid", plain, {"song.mid 3", "star*.mid 7"}, "matched"},
        {"song.mid", plain, {"song.mid 3"}, "matched"},
        {"SONG.mid", folded, {"SONG.MID 4", "song.mid 3"}, "matched"},
        {"z.mid", recursive, {"sub/deeper/z.mid 12"}, "matched"},
        {"", plain, {}, enoent},
        {"nothing.mid", plain, {}, enoent},
    };
    dir_search s;
    for (const auto &c : cases) {
        // With an empty root the argument stands alone, and the items must come back without a
        // "./" before them.
        walk_result r = walk(s, "", c.arg, c.settings);
        EXPECT_EQ(r.items, c.items) << c.arg;
        EXPECT_EQ(r.outcome, c.outcome) << c.arg;
    }
}

TEST(DirSearch, NamesComeInByteOrderWhereverTheyDiffer)
{
    // Names that differ before, at and after their eighth byte, names that
    // end there or are a start of another, and bytes above 0x7F, which
    // come after every ASCII byte.
    const std::vector<std::string> names = {
        "b",          "a",           "abcdefgh",     "abcdefg",      "abcdefgh1",
        "abcdefgh10", "abcdefgh2",   "abcdefgi",     "abcdefgH",     "abcdefg\xc3\xa9",
        "abcdefgh\xc3", "abcdefgh~", "\xe2\x82\xac", "\x7f",       "Z",
        "abcdefghijklmnop", "abcdefghijklmnoq", "abcdefghijklmno", "a b",   "a\x01",
        "a\xff",      "b\xc3",       "\xc3" "a",     "\xff",
    };
    temp_dir dir;
    std::string root = dir.path() + "/";
    // Each file holds one byte, which is why every expected item ends in " 1".
    for (const std::string &n : names) dir.write(n.c_str(), "x");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());   // char_traits<char> compares as unsigned char
    std::vector<std::string> expected;
    for (const std::string &n : sorted) expected.push_back(n + " 1");
    dir_search s;
    // None of the names starts with a dot, so "*" has to find them all.
    walk_result r = walk(s, root, "*", plain);
    EXPECT_EQ(r.items, expected);
}

TEST(DirSearch, DirectoriesThatCannotBeRead)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads and lists whatever the permissions say";
    temp_dir dir;
    std::string root = dir.path() + "/";
    dir.write("a.mid", "x");
    dir.mkdir("locked");
    dir.write("locked/b.mid", "xx");
    dir.mkdir("open");
    dir.write("open/c.mid", "xxx");
    dir.mkdir("search-only");   // may be searched, not listed
    dir.write("search-only/d.mid", "xxxx");
    // Permissions are taken away only now, since the files inside could not have been created
    // afterwards.
    ASSERT_EQ(chmod((root + "locked").c_str(), 0), 0);
    // Execute permission alone lets a known name be opened but not the directory be listed.
    ASSERT_EQ(chmod((root + "search-only").c_str(), 0111), 0);
    const std::string eacces = std::string("system error: ") + std::strerror(EACCES);
    // The bare reason, as it stands in an item for an unreadable directory; the outcome of a whole
    // search has the prefix as well.
    const std::string denied = std::strerror(EACCES);
    // In a recursive walk an unreadable directory is an item at its place in the order, and the
    // walk goes on: locked, open, search-only. It does not count as a match, so "b.mid" ends with
    // "no match". When the directory of the argument itself cannot be listed, the search ends with
    // the error. Ignoring case needs a listing; without one the name is tried as written, so d.mid
    // is found and D.MID is not.
    const search_case cases[] = {
        {"recursive: the walk goes on", "*.mid", recursive,
         {"a.mid 1", "! locked/ " + denied, "open/c.mid 3", "! search-only/ " + denied},
         "matched"},
        {"recursive: only unreadable ones", "b.mid", recursive,
         {"! locked/ " + denied, "! search-only/ " + denied}, "no match"},
        {"recursive: its own directory", "locked/*.mid", recursive, {}, eacces},
        {"a wildcard", "locked/*.mid", plain, {}, eacces},
        {"a literal name", "locked/b.mid", plain, {}, eacces},
        {"a literal name needs no listing", "search-only/d.mid", plain, {"search-only/d.mid 4"},
         "matched"},
        {"a wildcard needs one", "search-only/*.mid", plain, {}, eacces},
        {"ignoring case falls back on the name", "search-only/d.mid", folded,
         {"search-only/d.mid 4"}, "matched"},
        {"and ends as the name would", "search-only/D.MID", folded, {}, enoent},
    };
    dir_search s;
    for (const search_case &c : cases) {
        walk_result r = walk(s, root, c.arg, c.settings);
        EXPECT_EQ(r.items, c.items) << c.what;
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
    }
}

} // namespace
