// Lists of names separated by NUL bytes, from a file, a pipe and standard
// input.
#include "platform/files0.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Drains the list from wherever it stands. A read failure would end this loop just as the end of
// the list does, so the tests also check files0_error after it.
std::vector<std::string> names_of(files0_list &list)
{
    std::vector<std::string> names;
    std::string name;
    while (next_files0_name(list, name)) names.push_back(name);
    return names;
}

// Each part gets a NUL, the last one too, so a case that needs an unended last name builds its
// text by hand.
std::string nul_separated(const std::vector<std::string> &parts)
{
    std::string text;
    for (const std::string &p : parts) text += p + '\0';
    return text;
}

TEST(Files0, NamesOfAList)
{
    using strings = std::vector<std::string>;
    // The block cases turn on 65536 bytes: this name fills one exactly, so its NUL is the first
    // byte of the next. A 65530-byte name and its NUL leave 5 bytes, which splits "0123456789"
    // after "01234".
    const std::string block_sized(65536, 'b');
    // Two full blocks and 18928 bytes of a third, so the name has to be gathered over several
    // reads.
    const std::string longer(150000, 'L');
    const struct {
        const char *what;
        // Texts with inner NULs are given with their length, since a string made from a bare
        // literal would stop at the first NUL.
        std::string list;
        strings names;
    } cases[] = {
        {"names ended by NUL", nul_separated({"a.mid", "b/c.mid"}), {"a.mid", "b/c.mid"}},
        {"the last without its NUL", std::string("a.mid\0b.mid", 11), {"a.mid", "b.mid"}},
        {"an empty list", "", {}},
        {"a lone NUL", std::string(1, '\0'), {}},
        {"empty entries are skipped", std::string("\0\0a\0\0\0b\0\0", 9), {"a", "b"}},
        {"wildcards, blanks and line feeds are bytes of the name",
         nul_separated({"q?.mid", "*.mid", "a b\nc.mid", "-x"}),
         {"q?.mid", "*.mid", "a b\nc.mid", "-x"}},
        {"bytes above 0x7F", nul_separated({"F\xc3\xbcr.mid", "\xff\xfe"}),
         {"F\xc3\xbcr.mid", "\xff\xfe"}},
        {"a name across two blocks", std::string(65530, 'x') + '\0' + "0123456789" + '\0',
         {std::string(65530, 'x'), "0123456789"}},
        {"a name that fills a block", block_sized + '\0' + "next", {block_sized, "next"}},
        {"a name longer than a block", longer + '\0' + "z", {longer, "z"}},
        {"a NUL that opens a block", block_sized + std::string("\0z", 2), {block_sized, "z"}},
    };
    temp_dir dir;
    // One list serves all the cases, so each opening must clear the end reached and any bytes kept
    // from the case before.
    files0_list list;
    for (const auto &c : cases) {
        std::string path = dir.write("list", c.list);
        int error = 0;
        ASSERT_TRUE(open_files0(list, path.c_str(), error)) << c.what;
        EXPECT_EQ(names_of(list), c.names) << c.what;
        EXPECT_EQ(files0_error(list), 0) << c.what;
        // The end has to hold: a further call must still return false rather than read again or
        // repeat the last name.
        std::string name = "left over";
        EXPECT_FALSE(next_files0_name(list, name)) << c.what << ": after the end";
    }
}

// What follows a name that could not be held: the reader passes over the
// rest of it, and the next name is the one after it.
TEST(Files0, PassingOverAName)
{
    using strings = std::vector<std::string>;
    const std::string longer(150000, 'L');
    const struct {
        const char *what;
        std::string list;
        size_t read_first;   // names taken before the one passed over
        strings after;
    } cases[] = {
        {"the first name", nul_separated({"a.mid", "b.mid"}), 0, {"b.mid"}},
        {"a name in the middle", nul_separated({"a.mid", "b.mid", "c.mid"}), 1, {"c.mid"}},
        {"a name longer than a block", longer + '\0' + "z", 0, {"z"}},
        {"a name across two blocks", std::string(65530, 'x') + '\0' + longer + '\0' + "z", 1,
         {"z"}},
        {"the last name, without its NUL", std::string("a\0b", 3), 1, {}},
        {"past the end", nul_separated({"a"}), 1, {}},
    };
    temp_dir dir;
    // Reused like the list in the test above, here also after a skip that ran into the end of the
    // file.
    files0_list list;
    for (const auto &c : cases) {
        std::string path = dir.write("list", c.list);
        int error = 0;
        ASSERT_TRUE(open_files0(list, path.c_str(), error)) << c.what;
        std::string name;
        // Puts the reader just behind a name's NUL. With the 65530-byte name taken first, the name
        // to skip has 5 bytes in the first block, fills two more and ends in the fourth.
        for (size_t i = 0; i < c.read_first; ++i) ASSERT_TRUE(next_files0_name(list, name));
        // Skipping may meet the end of the file before a NUL, or have nothing left to pass over.
        // Both leave an empty rest and no error.
        skip_files0_name(list);
        EXPECT_EQ(names_of(list), c.after) << c.what;
        EXPECT_EQ(files0_error(list), 0) << c.what;
    }
}

// A directory can be opened for reading and only fails once it is read, yet EISDIR is expected
// from open_files0 itself, before any name is asked for.
TEST(Files0, ListsThatCannotBeRead)
{
    temp_dir dir;
    const struct {
        const char *what;
        std::string path;
        int error;
    } cases[] = {
        {"a missing file", dir.path() + "/none", ENOENT},
        {"a missing directory", dir.path() + "/none/list", ENOENT},
        {"a directory", dir.path(), EISDIR},
        {"a file as a directory", dir.write("file", "x") + "/list", ENOTDIR},
    };
    files0_list list;
    for (const auto &c : cases) {
        int error = 0;
        EXPECT_FALSE(open_files0(list, c.path.c_str(), error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": " << std::strerror(error);
        std::string name;
        // After a failed opening the list must act as an ended one, not give names or read from a
        // descriptor it never got.
        EXPECT_FALSE(next_files0_name(list, name)) << c.what;
    }
}

TEST(Files0, ReadsAPipeAsItComes)
{
    // Each name is handed on as soon as it has come: the writer is still
    // there when the first is taken, which it would not be if the list
    // were read whole first.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // The sixth byte is the NUL written out in the literal, so the first name is complete while
    // the pipe stays open.
    ASSERT_EQ(write(p[1], "first\0", 6), 6);
    files0_list list;
    int error = 0;
    std::string path = "/dev/fd/" + std::to_string(p[0]);
    ASSERT_TRUE(open_files0(list, path.c_str(), error)) << std::strerror(error);
    // The list reads through its own descriptor for the pipe, so this one can go once the opening
    // has succeeded.
    close(p[0]);
    std::string name;
    ASSERT_TRUE(next_files0_name(list, name));
    EXPECT_EQ(name, "first");
    ASSERT_EQ(write(p[1], "sec", 3), 3);
    ASSERT_EQ(write(p[1], "ond", 3), 3);
    // No NUL follows "second": closing the last write end is what ends the name, and without it
    // the next call would wait forever.
    close(p[1]);
    ASSERT_TRUE(next_files0_name(list, name));
    EXPECT_EQ(name, "second");
    EXPECT_FALSE(next_files0_name(list, name));
    EXPECT_EQ(files0_error(list), 0);
}

// Standard input comes from the file given while it lives.
struct standard_input_from {
    int saved;
    // The copy of descriptor 0 is taken in the initializer, before the body replaces it.
    explicit standard_input_from(const std::string &path) : saved(dup(0))
    {
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, 0) != 0) ADD_FAILURE() << "redirecting standard input";
        close(fd);
    }
    ~standard_input_from()
    {
        dup2(saved, 0);
        close(saved);
    }
};

TEST(Files0, StandardInput)
{
    temp_dir dir;
    std::string path = dir.write("list", nul_separated({"one.mid", "two.mid"}));
    standard_input_from in(path);
    {
        // The inner block destroys the list while the redirection still holds, so the check below
        // would also notice a destructor that closed descriptor 0.
        files0_list list;
        int error = 0;
        ASSERT_TRUE(open_files0(list, "-", error));
        EXPECT_EQ(names_of(list), (std::vector<std::string>{"one.mid", "two.mid"}));
    }
    // The list's end left standard input open.
    EXPECT_NE(fcntl(0, F_GETFD), -1);
}

} // namespace
