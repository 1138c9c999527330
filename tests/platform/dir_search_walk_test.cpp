// The walk of a search over time: what changes in the tree while it runs,
// when sizes are taken (as each file is opened), opening what it returns, and paths longer than the
// system takes in one call.
#include "platform/dir_search.h"
#include "platform/search_walk.h"
#include "support/long_chain.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

search_settings recursive_search()
{
    search_settings s;
    s.recursive = true;
    return s;
}

std::string next_described(dir_search &s, const std::string &root)
{
    search_item item;
    if (!next_item(s, item)) return "(the end)";
    if (item.dir_error) return describe_item(s, item, root, 0);
    return describe_item(s, item, root, open_item(s, item).size);
}

std::string read_all(input_handle h)
{
    unsigned char buf[64];
    size_t n = read_input(h, buf, sizeof buf);
    return std::string(reinterpret_cast<const char *>(buf), n);
}

TEST(DirSearchWalk, ASubdirectoryGoneBeforeItsTurn)
{
    temp_dir dir;
    const std::string root = dir.path() + "/";
    dir.mkdir("a");
    dir.mkdir("a/gone");
    dir.mkdir("a/kept");
    dir.write("a/1.mid", "x");
    dir.write("a/gone/x.mid", "x");
    dir.write("a/kept/2.mid", "xx");
    dir_search s;
    start_search(s, (root + "a/*.mid").c_str(), recursive_search());
    EXPECT_EQ(next_described(s, root), "a/1.mid 1");
    ASSERT_EQ(unlink((root + "a/gone/x.mid").c_str()), 0);
    ASSERT_EQ(rmdir((root + "a/gone").c_str()), 0);
    EXPECT_EQ(next_described(s, root), std::string("! a/gone/ ") + std::strerror(ENOENT));
    EXPECT_EQ(next_described(s, root), "a/kept/2.mid 2");
    EXPECT_EQ(next_described(s, root), "(the end)");
    EXPECT_EQ(outcome_text(s), "matched");
}

TEST(DirSearchWalk, SizesAreThoseOfTheFilesWhenTheyAreOpened)
{
    // A file that grew after its directory was read is read whole: the
    // size is that of the open file, not of the moment of the listing.
    temp_dir dir;
    const std::string root = dir.path() + "/";
    dir.mkdir("sub");
    dir.write("x.mid", "x");
    dir.write("y.mid", "y");
    dir.write("sub/z.mid", "z");
    dir_search s;
    start_search(s, (root + "*.mid").c_str(), recursive_search());
    EXPECT_EQ(next_described(s, root), "x.mid 1");
    dir.write("y.mid", std::string(50, 'y'));
    dir.write("sub/z.mid", std::string(70, 'z'));
    EXPECT_EQ(next_described(s, root), "y.mid 50");     // listed with x.mid, opened after the change
    EXPECT_EQ(next_described(s, root), "sub/z.mid 70");
}

// A found file is opened through its held directory, after the search
// has moved on from it or ended, as a worker thread opens it.
struct held_file {
    dir_hold *dir;
    std::string name;
    std::string path;
};

input_handle open_held(const held_file &f)
{
    return open_found(f.dir, f.name.c_str(), f.path.c_str()).handle;
}

TEST(DirSearchWalk, OpeningWhatItReturns)
{
    temp_dir dir;
    const std::string root = dir.path() + "/";
    dir.mkdir("sub");
    dir.write("one.mid", "first file");
    dir.write("two.mid", "second file");
    dir.write("sub/one.mid", "the one below");
    dir_search s;
    start_search(s, (root + "*.mid").c_str(), recursive_search());
    search_item item;
    std::vector<held_file> found;
    while (next_item(s, item))
        found.push_back({hold_item_dir(s, item), item.name, item_dir(s) + item.name});
    end_search(s);
    // The same name in two directories: each opens in its own.
    std::vector<std::string> read;
    for (const held_file &f : found) {
        input_handle h = open_held(f);
        EXPECT_GE(h, 0) << f.path;
        read.push_back(f.name + ": " + read_all(h));
        close_input(h);
        release_dir(f.dir);
    }
    const std::vector<std::string> expected = {"one.mid: first file", "two.mid: second file",
                                               "one.mid: the one below"};
    EXPECT_EQ(read, expected);

    // What turned into a FIFO since the search is refused, without waiting
    // for a writer.
    start_search(s, (root + "*.mid").c_str(), search_settings());
    ASSERT_TRUE(next_item(s, item));
    held_file fifo{hold_item_dir(s, item), item.name, item_dir(s) + item.name};
    ASSERT_EQ(unlink((root + "one.mid").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "one.mid").c_str(), 0644), 0);
    EXPECT_EQ(open_held(fifo), -1);
    release_dir(fifo.dir);
    ASSERT_TRUE(next_item(s, item));
    held_file second{hold_item_dir(s, item), item.name, item_dir(s) + item.name};
    input_handle h = open_held(second);
    EXPECT_EQ(read_all(h), "second file");
    close_input(h);
    release_dir(second.dir);
}

TEST(DirSearchWalk, PathsLongerThanPathMax)
{
    temp_dir dir;
    const std::string root = dir.path() + "/";
    long_chain chain(dir.path(), "deep");
    ASSERT_GT(chain.path.size(), size_t(PATH_MAX));
    // The joined path is too long for the system in one call.
    std::string joined = root + chain.path + "/deep.mid";
    ASSERT_EQ(open(joined.c_str(), O_RDONLY), -1);
    ASSERT_EQ(errno, ENAMETOOLONG);

    const std::string deep = chain.path + "/deep.mid 4";
    const struct {
        const char *what;
        std::string arg;
        search_settings settings;
        std::vector<std::string> items;
        std::string outcome;
    } cases[] = {
        {"a wildcard", chain.path + "/*.mid", search_settings(), {deep}, "matched"},
        {"a literal name", chain.path + "/deep.mid", search_settings(), {deep}, "matched"},
        {"a recursive walk", "*.mid", recursive_search(), {deep}, "matched"},
        {"a missing name", chain.path + "/none.mid", search_settings(), {},
         std::string("system error: ") + std::strerror(ENOENT)},
        {"a missing directory", chain.path + "/none/*.mid", search_settings(), {},
         std::string("system error: ") + std::strerror(ENOENT)},
    };
    dir_search s;
    for (const auto &c : cases) {
        walk_result r = walk(s, root, c.arg, c.settings);
        EXPECT_EQ(r.items, c.items) << c.what;
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
    }
    for (const auto &c : cases) {
        if (c.items.empty()) continue;
        start_search(s, (root + c.arg).c_str(), c.settings);
        search_item item;
        ASSERT_TRUE(next_item(s, item)) << c.what;
        held_file f{hold_item_dir(s, item), item.name, item_dir(s) + item.name};
        input_handle h = open_held(f);
        EXPECT_EQ(read_all(h), "deep") << c.what;
        close_input(h);
        release_dir(f.dir);
    }
}

} // namespace

namespace {

// A read that fails is told apart from the end of the file: a descriptor
// of a directory fails every read with EISDIR, which no file's end does.
TEST(FileInput, AFailedReadIsToldApartFromTheEnd)
{
    temp_dir dir;
    dir.write("short.mid", "abc");
    dir.write("empty.mid", "");
    dir.mkdir("folder");
    struct read_case {
        const char *what;
        std::string path;
        int flags;
        std::string bytes;
        int error;
    };
    const read_case cases[] = {
        {"a file shorter than the read", dir.path() + "/short.mid", O_RDONLY, "abc", 0},
        {"an empty file", dir.path() + "/empty.mid", O_RDONLY, "", 0},
        {"a directory", dir.path() + "/folder", O_RDONLY | O_DIRECTORY, "", EISDIR},
    };
    for (const read_case &c : cases) {
        int fd = open(c.path.c_str(), c.flags);
        ASSERT_GE(fd, 0) << c.what;
        unsigned char buf[64];
        int error = 0;
        size_t n = read_input(fd, buf, sizeof buf, &error);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(buf), n), c.bytes) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        close_input(fd);
    }
}

} // namespace
